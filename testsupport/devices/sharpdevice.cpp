/*
 * Input is split into single control bytes and STX...CR frames, and m_state decides what they
 * mean. In Idle the device waits for its terminal number and an ENQ; in Open it stores the records
 * the host sends or notes which one it asks for. The host's EOT then ends the exchange or starts
 * the answer, which goes out piece by piece on each ACK. Output goes through transmit, which keeps
 * it for a repeat, applies the chosen fault and can hold it back.
 */
#include "sharpdevice.h"

namespace sharpdevice {
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
constexpr char NAK = 0x15;

const QByteArray pluTable = QByteArrayLiteral("11");
const QByteArray departmentTable = QByteArrayLiteral("01");

QByteArray digits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}
} // namespace sharpdevice

using namespace sharpdevice;

TSharpER455Device::TSharpER455Device()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
    m_holdTimer.setInterval(1);
    QObject::connect(&m_holdTimer, &QTimer::timeout, [this] { releaseHeld(); });
}

QByteArray TSharpER455Device::CheckOf(const QByteArray &digitAndText)
{
    int sum = 0;
    for (const char c : digitAndText)
        sum += quint8(c);
    // The check brings the sum to a multiple of 256: "0" is 48, so its check is 208, "D0". The
    // outer remainder turns 256 into "00".
    return QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0');
}

QByteArray TSharpER455Device::Frame(int digit, const QByteArray &text)
{
    const QByteArray body = QByteArray::number(digit % 10) + text;
    return STX + body + CheckOf(body) + CR;
}

QByteArray TSharpER455Device::HeaderOf(const QByteArray &tableCode)
{
    const bool plu = tableCode == pluTable;
    const QByteArray fields = plu ? QByteArrayLiteral("01010307") : QByteArrayLiteral("01010107");
    return "/HDR1/" + tableCode + "00" + (plu ? "07D0" : "0014") + "000000" + fields + "00040C"
        + QByteArray(86, '0');
}

void TSharpER455Device::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (!m_input.isEmpty()) {
        if (m_input.at(0) != STX) {
            const char byte = m_input.at(0);
            m_input.remove(0, 1);
            control(byte);
            continue;
        }
        const qsizetype cr = m_input.indexOf(CR);
        if (cr < 0)
            return;
        const QByteArray frame = m_input.left(cr + 1);
        m_input.remove(0, cr + 1);
        handleFrame(frame);
    }
}

void TSharpER455Device::control(char byte)
{
    if (m_state == State::Idle) {
        if (byte == EOT) {
            m_opening.clear();
        } else if (byte >= '0' && byte <= '9') {
            // Only the last six digits are kept, so earlier ones drop out.
            m_opening = QByteArray(m_opening + byte).right(6);
        } else if (byte == ENQ) {
            // Terminal 1 answers to "000001"; an ENQ after another number gets no reply.
            const bool mine = m_opening == digits(Terminal, 6);
            m_opening.clear();
            if (!mine)
                return;
            ++Openings;
            // The fault counters start over with each opening, so the ACK below is transmission 1.
            m_transmissions = 0;
            m_faults = 0;
            m_table.clear();
            m_readTable.clear();
            m_state = State::Open;
            transmit(QByteArray(1, ACK), false);
        }
        return;
    }
    if (byte != ACK && byte != NAK && byte != EOT)
        return;
    Controls += byte;
    if (byte == EOT) {
        // The end of the host's part: a pending read is answered, anything else ends.
        if (m_state == State::Open && !m_readTable.isEmpty())
            startAnswer();
        else
            m_state = State::Idle;
        return;
    }
    if (m_state == State::Open)
        return;
    if (byte == NAK) {
        transmit(m_lastSent, m_lastSent.startsWith(STX));
        return;
    }
    sendNext();
}

void TSharpER455Device::handleFrame(const QByteArray &frame)
{
    if (m_state != State::Open)
        return;
    // STX, two check digits and CR are left out; the shortest frame has five bytes, with the digit
    // alone as body.
    const QByteArray body = frame.mid(1, frame.size() - 4);
    if (frame.size() < 5 || frame.mid(frame.size() - 3, 2) != CheckOf(body)) {
        ++BadFrames;
        transmit(QByteArray(1, NAK), false);
        return;
    }
    Frames << body;
    handleText(body.mid(1));
    transmit(QByteArray(1, ACK), false);
}

void TSharpER455Device::handleText(const QByteArray &text)
{
    if (text.startsWith("/10-00/"))
        return;
    if (text.startsWith("/HDR1/")) {
        m_table = text.mid(6, 2);
        return;
    }
    if (text.startsWith("/20-00/")) {
        m_readTable = text.mid(7, 2);
        // The number runs from offset 11 to the next slash: in "/20-00/110042/" the table is "11"
        // and the number 42.
        const qsizetype from = 11;
        m_readNumber = text.mid(from, text.indexOf('/', from) - from).toInt();
        return;
    }
    if (!m_table.isEmpty())
        storeBlock(text);
}

void TSharpER455Device::storeBlock(const QByteArray &block)
{
    const bool plu = m_table == pluTable;
    const int length = plu ? 52 : 48;
    // The count is hexadecimal: "0A" is ten records. They start at offset 8, so the second PLU
    // record is at 60.
    const int count = block.mid(4, 2).toInt(nullptr, 16);
    for (int i = 0; i < count; ++i) {
        const QByteArray record = block.mid(8 + i * length, length);
        // A record cut short ends the block; those before it stay stored.
        if (record.size() < length)
            return;
        if (plu)
            Plus[record.left(6).toInt()] = record;
        else
            Departments[record.left(2).toInt()] = record;
    }
}

void TSharpER455Device::startAnswer()
{
    const bool plu = m_readTable == pluTable;
    const QByteArray record = plu ? Plus.value(m_readNumber) : Departments.value(m_readNumber);
    const QByteArray table = m_readTable;
    m_readTable.clear();
    // A number with no stored record gets a lone EOT instead of an answer.
    if (record.isEmpty()) {
        m_state = State::Idle;
        transmit(QByteArray(1, EOT), false);
        return;
    }
    QByteArray totals;
    if (plu) {
        const TPluTotals sums = PluTotals.value(m_readNumber);
        totals = digits(sums.Amount, 12) + digits(sums.Quantity, 8);
    } else {
        const TDepartmentTotals sums = DepartmentTotals.value(m_readNumber);
        totals = digits(sums.Amount, 12) + digits(sums.Quantity, 8) + digits(sums.Amount2, 8)
            + digits(sums.Quantity2, 8);
    }
    // The data frame has the layout storeBlock reads, with the count at offset 4 and the record at
    // offset 8; the totals after it take 20 digits for a PLU and 36 for a department.
    m_answer = {Frame(0, HeaderOf(table)), Frame(1, "0000" "01" "01" + record + totals), QByteArray(1, EOT)};
    m_state = State::Answering;
    transmit(QByteArray(1, ENQ), false);
}

void TSharpER455Device::sendNext()
{
    if (m_answer.isEmpty()) {
        m_state = State::Idle;
        return;
    }
    const QByteArray next = m_answer.takeFirst();
    // Idle is set before the closing EOT goes out, so the host's ACK to it changes nothing.
    if (m_answer.isEmpty())
        m_state = State::Idle;
    transmit(next, next.startsWith(STX));
}

bool TSharpER455Device::faultDue()
{
    // A FaultCount of 0 sets no limit. With FaultFrom 3 and FaultCount 2, faults start at the
    // third transmission and stop after two.
    return FaultKind != Fault::None && FaultFrom > 0 && m_transmissions >= FaultFrom
        && (FaultCount == 0 || m_faults < FaultCount);
}

void TSharpER455Device::transmit(QByteArray bytes, bool isFrame)
{
    ++m_transmissions;
    // Kept before a fault alters the bytes, so a NAK fetches the good ones.
    m_lastSent = bytes;
    if (faultDue()) {
        if (FaultKind == Fault::Silent) {
            ++m_faults;
            return;
        }
        // A transmission the kind does not fit goes out unchanged and uses up no fault: BadCheck
        // waits for a frame, Nak for an ACK.
        if (FaultKind == Fault::Nak && bytes == QByteArray(1, ACK)) {
            ++m_faults;
            bytes = QByteArray(1, NAK);
        } else if (FaultKind == Fault::BadCheck && isFrame) {
            ++m_faults;
            const qsizetype last = bytes.size() - 2;
            bytes[last] = bytes.at(last) == '0' ? '1' : '0';
        }
    }
    if (HoldMilliseconds > 0 && Clock) {
        m_held.push_back({Clock() + HoldMilliseconds, bytes});
        m_holdTimer.start();
        return;
    }
    Line.Reply(bytes);
}

void TSharpER455Device::releaseHeld()
{
    // Held bytes leave in the order they were queued; one not yet due holds back those behind it.
    while (!m_held.empty() && Clock() >= m_held.front().Due) {
        Line.Reply(m_held.front().Bytes);
        m_held.pop_front();
    }
    if (m_held.empty())
        m_holdTimer.stop();
}
