/*
 * Sends items one at a time to three kinds of scale. The shared loop walks the item set and calls
 * the model's SendItem, which builds the record, runs the serial exchange and reports success; the
 * first failure ends the run with CommunicationError. An item's record is built before any of its
 * bytes are sent, so a CODE that is not a number raises its error before the exchange starts. The
 * DSP500 driver also carries a frame counter from item to item.
 */
#include "CasScales.h"

#include "ScaleControl.h"
#include "ScaleFormat.h"
#include "ScaleParamBlock.h"

#include <devices/serial/PosSerialPort.h>

#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QtEndian>

#include <exception>
#include <stdexcept>

namespace {
using namespace ScaleControl;

// The bytes come out the same on any host: 150 as a qint32 becomes 00 00 00 96.
template <typename T>
QByteArray BigEndian(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToBigEndian<T>(value, bytes.data());
    return bytes;
}

// Here the same 150 becomes 96 00 00 00.
template <typename T>
QByteArray LittleEndian(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

qint32 CodeOf(const TScaleItem &item)
{
    qint32 code = 0;
    if (!CodeNumber(item, code))
        throw std::runtime_error(
            QCoreApplication::translate("ScaleDrivers", "Μη αριθμητικός κωδικός ζυγιστικής: %1")
                .arg(item.CODE)
                .toStdString());
    return code;
}
} // namespace

// An item can fail in two ways: false from SendItem stops the run, while an exception is passed
// over when SkipUnreadableRows allows it and otherwise goes on to the caller.
bool T_ItemExchangeScaleDM::SendItems(TScaleItemSet &items)
{
    ScaleError = NoError;
    bool succeeded = true;
    items.First();
    while (!items.Eof() && succeeded) {
        TScaleItem item;
        bool readable = true;
        if (SkipUnreadableRows()) {
            try {
                item = items.Current();
            } catch (const std::exception &) {
                readable = false;
            }
        } else {
            item = items.Current();
        }
        if (readable && item.VALID) {
            try {
                succeeded = SendItem(item);
            } catch (const std::exception &) {
                if (!SkipUnreadableRows())
                    throw;
            }
            if (succeeded)
                ItemSent();
        }
        items.Next();
    }
    if (!succeeded)
        ScaleError = CommunicationError;
    return succeeded;
}

// ---------------------------------------------------------------- CAS LP-15R

bool TCAS_Scale15DM::OpenScale(const TScaleRow &row)
{
    // timedRead looks only at m_buffer, so this callback is what brings the bytes in; it is set
    // before the port opens.
    ComPort().SetDataAvailable([this](qint64) { FetchWaiting(m_buffer); });
    return OpenSerial(row);
}

// A text over 28 characters breaks after the last space within the first 28, or at 28 when there
// is none. With that space as the 21st character, line1 takes 21 characters and line2 the next 28,
// so anything from the 50th on is dropped.
void TCAS_Scale15DM::DescriptionLines(const QString &description, QString &line1, QString &line2)
{
    const QString text = description.left(56);
    qsizetype breakAt = 28;
    if (text.size() >= 29) {
        for (qsizetype position = 28; position >= 2; --position) {
            if (text.at(position - 1) == u' ') {
                breakAt = position;
                break;
            }
        }
    }
    line1 = text.left(breakAt).leftJustified(28, u' ');
    line2 = text.mid(breakAt, 28).leftJustified(28, u' ');
}

// The fields add up to 4 + 28 + 28 + 4 + 2 + 2 + 6 = 74 bytes; changing one width shifts all that
// follow.
QByteArray TCAS_Scale15DM::Record(const TScaleItem &item)
{
    QString line1;
    QString line2;
    DescriptionLines(item.IT_DESC2, line1, line2);
    QByteArray record = BigEndian<qint32>(CodeOf(item));
    record += PadRight(CasText(line1), 28);
    record += PadRight(CasText(line2), 28);
    record += BigEndian<qint32>(qint32(CentsHalfAway(item.IP_PRICE)));
    record += BigEndian<quint16>(0);
    record += BigEndian<quint16>(quint16(item.IT_SCALEDAYS & 0xFFFF));
    record += QByteArray(6, '\0');
    return record;
}

bool TCAS_Scale15DM::timedRead(int count, QByteArray &bytes)
{
    const qint64 deadline = Now() + 1000;
    for (;;) {
        // Tested before the deadline, so bytes that came during the last wait still count; a
        // failed read leaves the position where it was.
        if (m_buffer.size() - m_readPosition >= count) {
            bytes = m_buffer.mid(m_readPosition, count);
            m_readPosition += count;
            return true;
        }
        if (Now() >= deadline)
            return false;
        WaitStep();
    }
}

bool TCAS_Scale15DM::SendItem(const TScaleItem &item)
{
    const QByteArray record = Record(item);
    // Buffer and read position are reset together, or late bytes from the last item would be taken
    // as answers to this one.
    m_buffer.clear();
    m_readPosition = 0;
    QByteArray answer;
    SendByte(char(0xA5));
    if (!timedRead(1, answer) || answer.at(0) != 'w')
        return false;
    SendByte(STX);
    if (!timedRead(1, answer) || answer.at(0) != SOH)
        return false;
    Send(BigEndian<quint16>(quint16(item.IT_WGTM & 0xFFFF)));
    // An answer of 0 ends the exchange as failed before the record is sent.
    if (!timedRead(2, answer) || qFromBigEndian<quint16>(answer.constData()) == 0)
        return false;
    Send(record);
    return timedRead(1, answer);
}

// ---------------------------------------------------------------- CAS LP-1.6

QByteArray TCas16ScaleDM::Record(const TScaleItem &item)
{
    const QByteArray description = PadRight(Encode1253(item.IT_DESC2), 31);
    QByteArray record(1, '\x01');
    record += LittleEndian<qint32>(item.IT_WGTM);
    record += '\0';
    record += LittleEndian<qint32>(CodeOf(item));
    record += description + description;
    record += LittleEndian<qint32>(qint32(CentsHalfAway(item.IP_PRICE)));
    record += QByteArray(16, '\0');
    record += LittleEndian<quint16>(quint16(item.IT_SCALEDAYS & 0xFFFF));
    record += QByteArray(6, '\0');
    return record;
}

QByteArray TCas16ScaleDM::CommandLine(const QByteArray &record)
{
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end.
    QByteArray body("\0\0\0\0,", 5);
    body += '\0';
    body += char(record.size() & 0xFF);
    body += ':' + record + ':';
    // The sum leaves out "WL", and only its lowest 8 bits are sent.
    return "WL" + body + char(ByteSum(body)) + CR;
}

bool TCas16ScaleDM::SendItem(const TScaleItem &item)
{
    const QByteArray line = CommandLine(Record(item));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Old input is thrown away on each attempt, so that a late answer to the one before is not
        // counted.
        ComPort().FlushInput();
        QByteArray answer;
        const qint64 deadline = Now() + SerialTicks(5000);
        Send(line);
        while (answer.size() != 3 && Now() < deadline) {
            if (!FetchWaiting(answer))
                WaitStep();
        }
        if (answer.startsWith('G'))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- DSP500

bool TDataProcess500DM::OpenScale(const TScaleRow &row)
{
    if (!OpenSerial(row))
        return false;
    const TScaleParamBlock block(ScaleBlockSize::Dsp500, row.SC_TABLE);
    // Both fields are forced to their exact length, "5" to "05" and "21" to "2100000", so that the
    // fields after them in Record stay in place.
    DefaultLabel = Encode1253(block.StringAt(0, 2)).rightJustified(2, '0').left(2);
    BarcodePrefix = Encode1253(block.StringAt(3, 7)).leftJustified(7, '0').left(7);
    return true;
}

QByteArray TDataProcess500DM::Record(const TScaleItem &item) const
{
    QByteArray record = "V01100";
    record += PadRight(DeviceText(item.IT_DESC2, CodePageScaleDp500), 20);
    record += Digits(item.IT_WGTM, 7);
    record += Digits(CentsHalfAway(item.IP_PRICE), 6);
    record += '0';
    record += item.IT_SCALELABEL >= 1 ? Digits(item.IT_SCALELABEL, 2) : DefaultLabel;
    record += '1';
    record += BarcodePrefix.left(2);
    record += PadLeft(Encode1253(item.CODE), 5);
    record += "0101";
    record += '+' + Digits(item.IT_SCALEDAYS, 4) + '+' + Digits(0, 4);
    record += '0';
    record += QByteArray(14, '0');
    record += QByteArray(16, '0');
    record += DC3;
    record += CR;
    return record;
}

QByteArray TDataProcess500DM::Frame(int sequence, const QByteArray &record)
{
    // The number wraps after 99, so 100 is sent as "00".
    const QByteArray content = Digits(sequence % 100, 2) + record;
    return STX + content + Dsp500Check(content) + ETX;
}

bool TDataProcess500DM::SendItem(const TScaleItem &item)
{
    const QByteArray record = Record(item);
    // With ItemCounter 0 the frames are 00 and 01; success sets the counter to 1 and ItemSent
    // makes it 2 for the next item. A failed attempt leaves it alone, so a retry uses the same two
    // numbers.
    const int n = ItemCounter;
    const auto collectUntil = [this](char wanted, QByteArray &answer) {
        const qint64 deadline = Now() + SerialTicks(27);
        while (!answer.contains(wanted)) {
            if (Now() >= deadline)
                return false;
            if (!FetchWaiting(answer))
                WaitStep();
        }
        return true;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray answer;
        ComPort().FlushInput();
        Send(Frame(n, record));
        if (!collectUntil(ACK, answer))
            continue;
        // Emptied so that bytes read with the first answer do not count for the second.
        answer.clear();
        Send(Frame(n + 1, record));
        if (!collectUntil(ETX, answer))
            continue;
        // The answer is acknowledged even when it holds ERR; both frames then go out again while
        // attempts are left.
        SendByte(ACK);
        if (!answer.contains("ERR")) {
            ItemCounter = n + 1;
            return true;
        }
    }
    return false;
}
