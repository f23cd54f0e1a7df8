/*
 * Converts a terminal's settings between their stored bytes and structs, for the serial, the
 * network and the price-checker layout. Each decoder checks the size first and gives nothing for
 * data that is too short, because the byte readers below it do no check of their own. Longer data
 * is accepted and the surplus ignored. The encoders write the full fixed size of their layout, so
 * that their result can be decoded again.
 */
#include "TerminalDeviceData.h"

#include <core/numbers/TextHelpers.h>

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int PortTextLength = 5;

// The cast keeps values from 128 up positive where char is signed.
quint8 ByteAt(const QByteArray &data, int index)
{
    return static_cast<quint8>(data.at(index));
}

void AppendInt32(QByteArray &data, qint32 value)
{
    // Goes through a byte buffer so that the stored order is little-endian on every processor.
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

qint32 Int32At(const QByteArray &data, int index)
{
    return qFromLittleEndian<qint32>(data.constData() + index);
}

} // namespace

std::optional<TTerminalSerialData> DecodeTerminalSerialData(const QByteArray &data)
{
    if (data.size() < TerminalSerialDataSize)
        return std::nullopt;
    return TTerminalSerialData{ByteAt(data, 0), ByteAt(data, 1), ByteAt(data, 2), ByteAt(data, 3), ByteAt(data, 4)};
}

QByteArray EncodeTerminalSerialData(const TTerminalSerialData &settings)
{
    // The zero fill also supplies the reserved bytes 5 to 12, which the decoder does not read.
    QByteArray data(TerminalSerialDataSize, '\0');
    data[0] = static_cast<char>(settings.Port);
    data[1] = static_cast<char>(settings.BaudIndex);
    data[2] = static_cast<char>(settings.Parity);
    data[3] = static_cast<char>(settings.DataBits);
    data[4] = static_cast<char>(settings.StopBits);
    return data;
}

QByteArray DefaultTerminalSerialData(qint32 modelCode)
{
    switch (modelCode) {
    case 1110: // COM1, 9600, even, 8 bits, setting 2
        return EncodeTerminalSerialData({0, 6, 2, 1, 2});
    case 1011: // COM1, 115200, none, 8 bits, setting 1
        return EncodeTerminalSerialData({0, 10, 0, 1, 1});
    default:
        return QByteArray();
    }
}

std::optional<TTerminalNetworkData> DecodeTerminalNetworkData(const QByteArray &data)
{
    if (data.size() < TerminalNetworkDataSize)
        return std::nullopt;
    return TTerminalNetworkData{IntToIPAddress(Int32At(data, 0)), Int32At(data, 4)};
}

QByteArray EncodeTerminalNetworkData(const TTerminalNetworkData &settings)
{
    QByteArray data;
    AppendInt32(data, IPAddressToInt(settings.Address));
    AppendInt32(data, settings.Port);
    return data;
}

TTerminalNetworkData DefaultTerminalNetworkData()
{
    return {QStringLiteral("127.0.0.1"), 5088};
}

std::optional<TPriceCheckerData> DecodePriceCheckerData(const QByteArray &data)
{
    if (data.size() < PriceCheckerDataSize)
        return std::nullopt;
    TPriceCheckerData settings;
    for (int line = 0; line < 3; ++line) {
        settings.LineSize[static_cast<size_t>(line)] = ByteAt(data, 1 + line);
        settings.LineAlignment[static_cast<size_t>(line)] = ByteAt(data, 4 + line);
    }
    // Any byte other than "T" reads as no message line.
    settings.ShowMessageLine = data.at(7) == 'T';
    // With the limit of 5 the text ends at byte 13 at the latest, the last of the 14.
    const int length = std::min<int>(ByteAt(data, 8), PortTextLength);
    settings.Port = QString::fromLatin1(data.mid(9, length));
    return settings;
}

QByteArray EncodePriceCheckerData(const TPriceCheckerData &settings)
{
    QByteArray data(PriceCheckerDataSize, '\0');
    for (int line = 0; line < 3; ++line) {
        data[1 + line] = static_cast<char>(settings.LineSize[static_cast<size_t>(line)]);
        data[4 + line] = static_cast<char>(settings.LineAlignment[static_cast<size_t>(line)]);
    }
    data[7] = settings.ShowMessageLine ? 'T' : 'F';
    // Latin-1 gives one byte per character, so cutting to five characters first also limits the
    // bytes to five.
    const QByteArray port = settings.Port.left(PortTextLength).toLatin1();
    data[8] = static_cast<char>(port.size());
    // Replaces as many bytes as it writes, so the size stays 14: "9101" fills bytes 9 to 12 and
    // byte 13 stays zero.
    data.replace(9, port.size(), port);
    return data;
}

QByteArray DefaultPriceCheckerData()
{
    return EncodePriceCheckerData({{0, 1, 0}, {0, 2, 1}, false, QStringLiteral("9101")});
}
