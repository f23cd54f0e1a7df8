/*
 * Sends PLU items to a serial scale in a dialogue that the scale's answers drive. SendItems resets
 * the transfer state, sends the greeting and waits in a loop; received() runs on arriving bytes,
 * lets classify() and frameCheck() name what came, then sends the next frame, repeats one or ends
 * the transfer. The two sides meet in State and m_lastActivity, so the loop stops once State falls
 * to zero or below. OpenScale must have hooked received() to the port before SendItems is called.
 */
#include "DigiRM40Scale.h"

#include "ScaleControl.h"
#include "ScaleFormat.h"

#include <devices/serial/PosSerialPort.h>

#include <core/data/AppInfo.h>

#include <cstdlib>
#include <exception>

namespace {
using namespace ScaleControl;
constexpr int MaxRetries = 3;
constexpr qint64 IdleLimit = 2000;
} // namespace

TDIGIRM40DM::TDIGIRM40DM()
{
    FontSize = [] { return GetAppInfoInt(QStringLiteral("DIGIRM40_FONTSIZE"), 8); };
}

bool TDIGIRM40DM::OpenScale(const TScaleRow &row)
{
    ComPort().SetDataAvailable([this](qint64) { received(); });
    return OpenSerial(row);
}

bool TDIGIRM40DM::FillRecord(const TScaleItem &item, TPluRecord &record) const
{
    qint32 code = 0;
    if (!CodeNumber(item, code))
        return false;
    record.Plu = item.IT_WGTM;
    record.UnitPrice = CentsHalfAway(item.IP_PRICE);
    record.Name = Encode1253(item.IT_DESC2.left(22));
    record.FontSize = FontSize ? FontSize() : 8;
    record.Code = code;
    record.ShelfLife = item.IT_SCALEDAYS;
    // Prefix "21" gives format 21 and kind 3; any other prefix, an empty one too, gives 29 and 2.
    const bool weighed = item.PREFIX == QLatin1String("21");
    record.BarcodeFormat = weighed ? 21 : 29;
    record.BarcodeKind = weighed ? 3 : 2;
    return true;
}

QByteArray TDIGIRM40DM::MasterMessage(const TPluRecord &r)
{
    const auto field = [](char letter, const QByteArray &value) -> QByteArray { return letter + value + '\t'; };
    QByteArray m = "WCAA" + Digits(r.Plu, 8) + '\t';
    m += field('C', Digits(0, 4));
    m += field('X', Digits(r.UnitPrice, 8));
    m += "l01\t";
    m += field('n', r.Name);
    m += "l01\t";
    m += field('m', HexDigits(r.FontSize, 2));
    m += field('B', Digits(r.Code, 10) + Digits(0, 4));
    m += field('N', Digits(0, 2));
    for (char letter : { 'O', 'P', 'Q', 'R' })
        m += field(letter, Digits(0, 8));
    m += field('S', PadLeft("000000", 8));
    m += field('T', "0000");
    m += field('U', PadLeft("0000", 8));
    m += field('Y', "0000");
    m += field('c', Digits(0, 4));
    m += field('W', Digits(2, 2));
    m += field('V', Digits(0, 4));
    m += field('g', Digits(0, 2));
    m += field('x', Digits(0, 2));
    m += field('h', HexDigits(2, 2));
    m += field('a', Digits(0, 4));
    m += field('d', "0000");
    m += field('b', Digits(r.ShelfLife, 4));
    m += field('e', Digits(0, 4));
    m += field('f', Digits(0, 4));
    for (char letter : { 'Z', 'i', 'j' })
        m += field(letter, Digits(0, 2));
    m += field('L', HexDigits(0x700F, 4));
    return m;
}

QByteArray TDIGIRM40DM::BarcodeMessage(const TPluRecord &r)
{
    return "WJAA" + Digits(r.Plu, 8) + "\tB" + Digits(0, 4) + "\tC" + Digits(r.BarcodeFormat, 4) + "\tD"
        + Digits(r.BarcodeKind, 4) + "\tE0000\tL" + Digits(3, 4) + '\t';
}

QByteArray TDIGIRM40DM::Frame(int sequence, const QByteArray &message)
{
    // The sequence wraps to two digits, so number 100 is sent as "00" again. The CRC covers "b`"
    // up to and including ETB; STX stays outside it.
    const QByteArray body = "b`" + Digits(sequence % 100, 2) + message + ETB;
    const quint16 crc = Crc16Arc(body);
    return STX + body + char(crc & 0xFF) + char(crc >> 8);
}

bool TDIGIRM40DM::SendItems(TScaleItemSet &items)
{
    m_line = -1;
    m_items = &items;
    items.First();
    m_sequence = -1;
    m_retries = 0;
    m_buffer.clear();
    m_lastFrame.clear();
    ScaleText.clear();
    State = Running;
    // The literal is split because "\x04b" would be read as one hex escape, 0x4B.
    Send(QByteArray("\x04" "b`" "\x05"));
    m_lastActivity = Now();
    while (State > 0) {
        if (std::llabs(Now() - m_lastActivity) > IdleLimit)
            State = TimedOut;
        WaitStep();
    }
    m_items = nullptr;
    if (State != Ended)
        ScaleError = CommunicationError;
    return State == Ended;
}

void TDIGIRM40DM::received()
{
    m_lastActivity = Now();
    QByteArray arrived;
    // Waiting bytes are fetched even when no transfer runs, so leftovers are dropped here instead
    // of entering the next one.
    FetchWaiting(arrived);
    if (State <= 0)
        return;
    m_buffer += arrived;
    switch (classify()) {
    case Nothing:
        break;
    case GoodFrame:
        SendByte(ACK);
        m_retries = 0;
        break;
    case BadFrame:
        reject(false);
        break;
    case GotNak:
        reject(true);
        break;
    case GotEot:
        State = Ended;
        break;
    case GotAck: {
        QByteArray message;
        if (nextMessage(message)) {
            ++m_sequence;
            m_lastFrame = Frame(m_sequence, message);
            Send(m_lastFrame);
            m_retries = 0;
            m_lastActivity = Now();
        } else {
            SendByte(EOT);
            State = Ended;
        }
        break;
    }
    }
}

void TDIGIRM40DM::reject(bool repeatFrame)
{
    // The counter covers both kinds of rejection since the last good frame or newly sent one:
    // three are answered by a repeat or a NAK, the fourth by EOT and Rejected.
    if (m_retries == MaxRetries) {
        SendByte(EOT);
        State = Rejected;
        return;
    }
    if (repeatFrame)
        Send(m_lastFrame);
    else
        SendByte(NAK);
    ++m_retries;
}

TDIGIRM40DM::TClass TDIGIRM40DM::classify()
{
    if (m_buffer.isEmpty())
        return Nothing;
    if (m_buffer.at(0) == ACK) {
        m_buffer.remove(0, 1);
        return GotAck;
    }
    if (m_buffer.at(0) == NAK) {
        m_buffer.remove(0, 1);
        return GotNak;
    }
    qsizetype lead = 0;
    while (lead < m_buffer.size() && m_buffer.at(lead) != STX && m_buffer.at(lead) != EOT)
        ++lead;
    m_buffer.remove(0, lead);
    if (m_buffer.isEmpty())
        return Nothing;
    const qsizetype eot = m_buffer.indexOf(EOT);
    if (eot >= 0) {
        // An EOT value can also be a CRC byte. In STX 'A' ETX c1 c2 EOT the ETX stands three
        // before the EOT, so the transfer ends and ScaleText takes the five bytes before it; were
        // c1 itself 0x04, the byte three before it would be STX, and frameCheck() takes over.
        if (m_buffer.size() > 3 && (eot < 3 || m_buffer.at(eot - 3) != ETX))
            return frameCheck();
        ScaleText = m_buffer.left(eot);
        m_buffer.remove(0, eot + 1);
        return GotEot;
    }
    if (m_buffer.size() > 2) {
        const char third = m_buffer.at(m_buffer.size() - 3);
        if (third == ETX || third == ETB)
            return frameCheck();
    }
    return Nothing;
}

TDIGIRM40DM::TClass TDIGIRM40DM::frameCheck()
{
    // The search starts before the two CRC bytes, so one of them with the value of STX is not
    // taken for the start.
    qsizetype start = m_buffer.size() - 3;
    while (start >= 0 && m_buffer.at(start) != STX)
        --start;
    if (start < 0)
        return Nothing;
    const QByteArray candidate = m_buffer.mid(start + 1);
    // The frame is taken out of the buffer whether its check holds or not.
    m_buffer.truncate(start);
    if (candidate.size() < 2)
        return BadFrame;
    const quint16 crc = Crc16Arc(candidate.left(candidate.size() - 2));
    const bool good = quint8(candidate.at(candidate.size() - 2)) == (crc & 0xFF)
        && quint8(candidate.at(candidate.size() - 1)) == (crc >> 8);
    return good ? GoodFrame : BadFrame;
}

bool TDIGIRM40DM::nextMessage(QByteArray &message)
{
    // Even lines fetch the next usable item and odd lines send the barcode message of that same
    // record: 0 is the master of item 1, 1 its barcode, 2 the master of item 2. Skipped items do
    // not advance m_line, so the pairs stay together.
    ++m_line;
    if (m_line % 2 == 1) {
        message = BarcodeMessage(m_record);
        return true;
    }
    if (!m_items)
        return false;
    while (!m_items->Eof()) {
        bool filled = false;
        try {
            const TScaleItem item = m_items->Current();
            filled = item.VALID && FillRecord(item, m_record);
        } catch (const std::exception &) {
            filled = false;
        }
        // Next() stands outside the try, so a row whose reading threw is passed over and not read
        // again.
        m_items->Next();
        if (filled) {
            message = MasterMessage(m_record);
            return true;
        }
    }
    return false;
}
