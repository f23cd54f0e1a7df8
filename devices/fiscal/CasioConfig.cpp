/*
 * Reads and writes two fixed-layout configuration records, each field at its own byte offset. The
 * same offsets appear in a record's Decode and Encode and have to change together, or stored
 * settings would be read from the wrong place. FromSettings first pads or cuts a string to the
 * full size, so the fields missing from a short one come out as zero, false or empty.
 */
#include "CasioConfig.h"

#include <core/text/codepages.h>

#include <QtEndian>

namespace {

qint32 Int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

void PutInt32(QByteArray &bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

// A short string of at most maxLength characters at offset.
QString ShortStringAt(const QByteArray &bytes, int offset, int maxLength)
{
    // A stored length above the field's size is held to maxLength: 200 in a 127-character field
    // reads 127, so the bytes of the next field stay out of the text.
    const int length = qMin(int(quint8(bytes.at(offset))), maxLength);
    return ConvertCodePage(bytes.mid(offset + 1, length), CodePageNone);
}

void PutShortString(QByteArray &bytes, int offset, const QString &text, int maxLength)
{
    // The second cut counts bytes, in case the converted text is longer than its characters. The
    // replace below swaps equal lengths, so later fields keep their offsets.
    const QByteArray chars = ConvertCodePage(text.left(maxLength), CodePageNone).left(maxLength);
    bytes[offset] = char(chars.size());
    bytes.replace(offset + 1, chars.size(), chars);
}

// The first size bytes, zeros where the string is shorter.
QByteArray ZeroPadded(const QByteArray &bytes, int size)
{
    QByteArray record(size, '\0');
    record.replace(0, qMin(int(bytes.size()), size), bytes.left(size));
    return record;
}

} // namespace

bool TCasio300TConfig::Decode(const QByteArray &bytes, TCasio300TConfig &config)
{
    if (bytes.size() < Size)
        return false;
    config.ScanMax = Int32At(bytes, 8);
    config.DriverFolder = ShortStringAt(bytes, 12, 127);
    config.ShowTransfer = bytes.at(140) != 0;
    config.MachineNo = quint8(bytes.at(141));
    return true;
}

TCasio300TConfig TCasio300TConfig::FromSettings(const QByteArray &bytes)
{
    TCasio300TConfig config;
    // The padded string has the full Size, so Decode succeeds and its result needs no check.
    Decode(ZeroPadded(bytes, Size), config);
    return config;
}

QByteArray TCasio300TConfig::Encode() const
{
    QByteArray bytes(Size, '\0');
    PutInt32(bytes, 8, ScanMax);
    PutShortString(bytes, 12, DriverFolder, 127);
    bytes[140] = char(ShowTransfer ? 1 : 0);
    bytes[141] = char(MachineNo);
    return bytes;
}

TCasio300TConfig TCasio300TConfig::Defaults()
{
    TCasio300TConfig config;
    config.DriverFolder = QStringLiteral(".\\");
    config.ScanMax = 4800;
    config.MachineNo = 1;
    return config;
}

TCasio3000Config TCasio3000Config::Decode(const QByteArray &bytes)
{
    TCasio3000Config config;
    if (bytes.size() != Size && bytes.size() != ShortSize)
        return config;
    config.Phone = ShortStringAt(bytes, 0, 12);
    config.Modem = quint8(bytes.at(13));
    config.ProfileFile = ShortStringAt(bytes, 14, 127);
    config.ScanMax = Int32At(bytes, 144);
    config.ShowTransfer = bytes.at(148) != 0;
    config.PluMax = Int32At(bytes, 152);
    config.RegisterNo = Int32At(bytes, 156);
    config.Flags = Int32At(bytes, 160);
    // A 164-byte string ends where the times begin, so Timers stay zero for it. In the long form
    // the ninth time lies at 164 + 4 * 8 = 196.
    if (bytes.size() == Size) {
        for (int i = 0; i < 9; ++i)
            config.Timers[size_t(i)] = Int32At(bytes, 164 + 4 * i);
    }
    return config;
}

TCasio3000Config TCasio3000Config::FromSettings(const QByteArray &bytes)
{
    return Decode(ZeroPadded(bytes, Size));
}

QByteArray TCasio3000Config::Encode() const
{
    // Bytes that belong to no field, such as 142, 143 and 149 to 151, stay zero.
    QByteArray bytes(Size, '\0');
    PutShortString(bytes, 0, Phone, 12);
    bytes[13] = char(Modem);
    PutShortString(bytes, 14, ProfileFile, 127);
    PutInt32(bytes, 144, ScanMax);
    bytes[148] = char(ShowTransfer ? 1 : 0);
    PutInt32(bytes, 152, PluMax);
    PutInt32(bytes, 156, RegisterNo);
    PutInt32(bytes, 160, Flags);
    for (int i = 0; i < 9; ++i)
        PutInt32(bytes, 164 + 4 * i, Timers[size_t(i)]);
    return bytes;
}

TCasio3000Config TCasio3000Config::Defaults()
{
    TCasio3000Config config;
    config.ProfileFile = QStringLiteral("FE3000ALL.INI");
    config.ScanMax = 1500;
    config.PluMax = 1000;
    return config;
}
