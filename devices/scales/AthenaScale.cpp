/*
 * Sends the item list to Athena scales in blocks. SendItems first tries the line with a query,
 * then gathers PLU records and hands each full block to TransferBlock; the two models differ in
 * how they wait for an answer and which answers they accept. ReadParameters sets the address and
 * description width that shape the frames and records built afterwards. Between calls the Proline
 * model keeps its last answer and the Leon model its query text.
 */
#include "AthenaScale.h"

#include "ScaleControl.h"
#include "ScaleFormat.h"
#include "ScaleParamBlock.h"

#include <devices/serial/PosSerialPort.h>

#include <core/text/codepages.h>

namespace {
using namespace ScaleControl;
constexpr int AttemptCount = 4;
// A block goes out once it passes this size: 14 records of 62 characters make 868, and the 15th
// brings 930.
constexpr int BlockLimit = 900;
} // namespace

QByteArray T_AthenaScaleDM::Frame(const QByteArray &commandText)
{
    // The check covers STX and the text but not ETX; ValidFrame counts on the same span.
    const QByteArray body = STX + commandText;
    return body + AthenaChecksum(body) + ETX;
}

QByteArray T_AthenaScaleDM::CommandText(char command, const QByteArray &data) const
{
    return QByteArray(1, char(64 + Address)) + command + '0' + data;
}

QByteArray T_AthenaScaleDM::PluRecord(const TScaleItem &item) const
{
    if (!item.VALID || item.IT_WGTM <= 0 || item.IT_WGTM >= 1000)
        return {};
    const qint64 cents = CentsTiesToEven(item.IP_PRICE);
    if (cents > 99999)
        return {};
    const QByteArray prefix = Encode1253(item.PREFIX);
    // The field after the memory number is one character, blank when PREFIX has fewer than two, so
    // the later fields keep their positions.
    return Digits(item.IT_WGTM, 3) + (prefix.size() >= 2 ? prefix.mid(1, 1) : QByteArray(" "))
        + PadLeft(Encode1253(item.CODE), 5)
        + PadRightTake(DeviceText(item.IT_DESC2, CodePageDosGreek), DescriptionWidth, 48) + Digits(cents, 5);
}

bool T_AthenaScaleDM::ValidFrame(const QByteArray &frame)
{
    if (frame.size() < 4)
        return false;
    const qsizetype end = frame.size() - 1;
    return frame.mid(end - 2, 2) == AthenaChecksum(frame.left(end - 2));
}

void T_AthenaScaleDM::ReadParameters(const TScaleRow &row)
{
    Address = 0;
    DescriptionWidth = 0;
    if (!row.SC_TABLE.isEmpty()) {
        const TScaleParamBlock block(ScaleBlockSize::Athena, row.SC_TABLE);
        Address = block.Int32At(0);
        DescriptionWidth = block.Int32At(4);
    }
    // The cast turns a negative address into a huge number, so one test catches both ends; 0 stays
    // valid.
    if (quint32(Address) > 15)
        Address = 1;
    if (DescriptionWidth < 1 || DescriptionWidth > 39)
        DescriptionWidth = 24;
}

void T_AthenaScaleDM::WriteFrame(const QByteArray &commandText)
{
    Send(Frame(commandText));
}

bool T_AthenaScaleDM::SendItems(TScaleItemSet &items)
{
    ScaleError = NoError;
    if (!QueryExchange()) {
        ScaleError = CommunicationError;
        return false;
    }
    QByteArray block;
    items.First();
    while (!items.Eof() && ScaleError == NoError) {
        // An item that does not qualify adds an empty record and is passed over without an error.
        block += PluRecord(items.Current());
        if (block.size() > BlockLimit) {
            if (!TransferBlock(block))
                ScaleError = CommunicationError;
            block.clear();
        }
        items.Next();
    }
    // Sends the records left over after the last full block.
    if (ScaleError == NoError && !block.isEmpty() && !TransferBlock(block))
        ScaleError = CommunicationError;
    return ScaleError == NoError;
}

bool TProlineScaleDM::QueryExchange()
{
    const QByteArray query = CommandText('?');
    QByteArray buffer;
    bool etx = false;
    for (int attempt = 0; attempt < AttemptCount && !etx; ++attempt) {
        buffer.clear();
        WriteFrame(query);
        const qint64 deadline = Now() + SerialTicks(90);
        for (;;) {
            const bool fetched = FetchWaiting(buffer);
            etx = buffer.contains(ETX);
            // Reading goes on after ETX until nothing more arrives, and bytes still coming in also
            // put off the deadline.
            if (!fetched && (etx || Now() >= deadline))
                break;
            WaitStep();
        }
    }
    m_lastAnswer.clear();
    if (!etx)
        return false;
    const qsizetype start = buffer.indexOf(STX);
    // The search starts at STX, so a stray ETX before it is not taken as the end.
    const qsizetype end = buffer.indexOf(ETX, std::max<qsizetype>(start, 0));
    if (start < 0 || end < 0)
        return false;
    m_lastAnswer = buffer.mid(start, end - start + 1);
    return ValidFrame(m_lastAnswer);
}

bool TProlineScaleDM::TransferBlock(const QByteArray &block)
{
    for (int attempt = 0; attempt < AttemptCount; ++attempt) {
        WriteFrame(CommandText('P', block + '#'));
        // The six bytes are STX, one byte, ACK, two check characters and ETX; any other answer
        // sends the whole block again while attempts are left.
        if (QueryExchange() && m_lastAnswer.size() == 6 && m_lastAnswer.at(2) == ACK)
            return true;
    }
    return false;
}

void TLeonScaleDM::WriteFrame(const QByteArray &commandText)
{
    T_AthenaScaleDM::WriteFrame(commandText);
    PauseTicks(2);
}

bool TLeonScaleDM::SendItems(TScaleItemSet &items)
{
    // The base class queries first, so the query text must be set before it runs; this also drops
    // NAKs left by an earlier run.
    m_commandText = CommandText('?');
    return T_AthenaScaleDM::SendItems(items);
}

bool TLeonScaleDM::QueryExchange()
{
    for (int attempt = 0; attempt < AttemptCount; ++attempt) {
        WriteFrame(m_commandText);
        QByteArray buffer;
        bool stx = false;
        const qint64 stxDeadline = Now() + SerialTicks(4);
        while (!stx && Now() < stxDeadline) {
            FetchWaiting(buffer);
            const qsizetype at = buffer.indexOf(STX);
            if (at >= 0) {
                stx = true;
                buffer.remove(0, at + 1);
            } else {
                buffer.clear();
                WaitStep();
            }
        }
        if (!stx) {
            PauseTicks(12);
            continue;
        }
        // From here on the limit is two ticks of silence, not a total time.
        qint64 lastArrival = Now();
        while (!buffer.contains(ETX)) {
            if (FetchWaiting(buffer))
                lastArrival = Now();
            else if (Now() - lastArrival >= SerialTicks(2))
                break;
            else
                WaitStep();
        }
        const qsizetype etx = buffer.indexOf(ETX);
        if (etx >= 0)
            buffer.truncate(etx + 1);
        // STX was cut off above and is put back because the check covers it.
        if (ValidFrame(STX + buffer))
            return true;
        // The NAK stays in the text, so the next attempt's query carries it too.
        m_commandText += NAK;
        WriteFrame(m_commandText);
    }
    return false;
}

bool TLeonScaleDM::TransferBlock(const QByteArray &block)
{
    for (int attempt = 0; attempt < AttemptCount; ++attempt) {
        WriteFrame(CommandText('P', block + '#'));
        // Set anew for each attempt, as a failed query may have left NAKs in it.
        m_commandText = CommandText('?');
        if (QueryExchange())
            return true;
    }
    return false;
}
