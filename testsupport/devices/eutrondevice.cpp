/*
 * Simulates a cash register that exchanges DLE-framed messages with the host. take splits the
 * input into control bytes and frames, applies one Script step to each complete frame and passes a
 * good payload to handle, which picks the answer by its first byte. answer then sends it, plain,
 * repeated or garbled as m_action says. A sale takes two host frames: the key sequence leaves its
 * quantity in m_quantity, and the item data that follows is booked with it.
 */
#include "eutrondevice.h"

#include <cmath>
#include <utility>

namespace eutrondevice {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char BEL = 0x07;
constexpr char DLE = 0x10;
constexpr char NAK = 0x15;

// XOR of the bytes after the leading DLE STX. The first DLE of a pair is left out, so a doubled
// DLE counts once, and the DLE before the closing ETX does not count while the ETX does. Sequence
// 0x20, three zeros and "S" give 0x20 ^ 0x53 ^ 0x03 = 0x70.
quint8 checkOf(const QByteArray &bytes)
{
    quint8 check = 0;
    bool leftOut = false;
    for (qsizetype i = 2; i < bytes.size(); ++i) {
        if (bytes.at(i) == DLE && !leftOut) {
            leftOut = true;
            continue;
        }
        check ^= quint8(bytes.at(i));
        leftOut = false;
    }
    return check;
}

// Index of the closing ETX, or -1 while it has not come. An ETX closes the frame only after an odd
// run of DLEs: DLE DLE ETX is a data DLE followed by a data byte 0x03.
qsizetype frameEnd(const QByteArray &buffer)
{
    int dles = 0;
    for (qsizetype i = 2; i < buffer.size(); ++i) {
        if (buffer.at(i) == ETX && dles % 2 == 1)
            return i;
        dles = buffer.at(i) == DLE ? dles + 1 : 0;
    }
    return -1;
}

// The number as BCD bytes, two digits a byte, most significant first.
QByteArray bcd(qint64 number, int bytes)
{
    // Short numbers get leading zeros and long ones lose their top digits, so the width is fixed:
    // 150 in 5 bytes is 00 00 00 01 50.
    const QByteArray digits = QByteArray::number(number).rightJustified(bytes * 2, '0').right(bytes * 2);
    QByteArray result;
    for (int i = 0; i < bytes * 2; i += 2)
        result.append(char(((digits.at(i) - '0') << 4) | (digits.at(i + 1) - '0')));
    return result;
}

// The number typed by key codes (1-9, 0x0A for 0, 0x0D for the point).
double keyedNumber(const QByteArray &keys)
{
    // Other codes are skipped: 01 0A 0D 05 reads "10.5". No keys at all give 0.
    QByteArray text;
    for (const char k : keys) {
        if (k >= 1 && k <= 9)
            text.append(char('0' + k));
        else if (k == 0x0A)
            text.append('0');
        else if (k == 0x0D)
            text.append('.');
    }
    return text.toDouble();
}
} // namespace eutrondevice

TEutronDevice::TEutronDevice()
{
    Pty.OnData = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TEutronDevice::Frame(quint8 sequence, const QByteArray &payload)
{
    QByteArray raw = QByteArray(1, eutrondevice::DLE) + eutrondevice::STX + char(sequence) + QByteArray(3, '\0')
        + payload;
    QByteArray frame;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (i >= 2 && i < raw.size() - 3 && raw.at(i) == eutrondevice::DLE)
            frame.append(eutrondevice::DLE);
        frame.append(raw.at(i));
    }
    frame.append(eutrondevice::DLE);
    frame.append(eutrondevice::ETX);
    // checkOf steps over DLE STX itself, so it gets the whole frame with the closing DLE ETX.
    frame.append(char(eutrondevice::checkOf(frame)));
    return frame;
}

void TEutronDevice::Send(const QByteArray &bytes)
{
    SentCount += bytes.size();
    Pty.Send(bytes);
}

void TEutronDevice::SendFrame(const QByteArray &payload)
{
    // Kept without Noise and with its sequence byte, so a repeat after a NAK is the bare frame
    // under the same number.
    m_lastFrame = Frame(m_sequence++, payload);
    Send(Noise + m_lastFrame);
}

QByteArray TEutronDevice::StatusPayload() const
{
    QByteArray payload("S");
    payload.append(char(StatusError != 0 ? 0x08 : 0x00));
    payload.append(char(StatusError));
    payload.append(char(ReceiptOpen ? 0x01 : 0x00));
    payload.append('\0');
    payload.append(char(0x01));
    return payload;
}

QByteArray TEutronDevice::DepartmentSalePayload(double quantity, double value)
{
    // Quantity goes out in thousandths and value in hundredths: 2.5 pieces for 3.00 become 2500
    // and 300.
    return QByteArray("Y\x03", 2) + eutrondevice::bcd(1, 6) + '\0'
        + eutrondevice::bcd(std::llround(quantity * 1000), 5) + eutrondevice::bcd(std::llround(value * 100), 5);
}

void TEutronDevice::answer(const QByteArray &payload)
{
    // The action is used up here, so it spoils one answer only.
    const Action action = std::exchange(m_action, Action::Answer);
    if (action == Action::Repeat) {
        SendFrame(payload);
        Send(m_lastFrame);
        return;
    }
    if (action == Action::Garble) {
        // Built without SendFrame: the good frame must be in m_lastFrame for the host's NAK, while
        // the copy sent is wrong.
        m_lastFrame = Frame(m_sequence++, payload);
        QByteArray garbled = m_lastFrame;
        garbled[garbled.size() - 1] = char(garbled.back() ^ 0x5A);
        Send(Noise + garbled);
        return;
    }
    SendFrame(payload);
}

void TEutronDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first != eutrondevice::DLE) {
            m_input.remove(0, 1);
            if (first == eutrondevice::ENQ) {
                ++EnqCount;
                Send(QByteArray(1, eutrondevice::ACK));
            } else {
                Controls.append(first);
                if (first == eutrondevice::NAK && !m_lastFrame.isEmpty())
                    Send(m_lastFrame);
            }
            continue;
        }
        if (m_input.size() < 2)
            return;
        if (m_input.at(1) != eutrondevice::STX) {
            // Only the DLE goes; the byte after it is looked at again as a control byte or the
            // start of a frame.
            m_input.remove(0, 1);
            continue;
        }
        const qsizetype etx = eutrondevice::frameEnd(m_input);
        if (etx < 0 || etx + 1 >= m_input.size())
            return;
        const QByteArray frame = m_input.left(etx + 2);
        m_input.remove(0, etx + 2);
        Frames.append(frame);
        Action step = Action::Answer;
        // A step is used up by each complete frame, even one whose check then turns out bad.
        if (!Script.empty()) {
            step = Script.front();
            Script.pop_front();
        }
        if (step == Action::Silent)
            continue;
        if (quint8(frame.back()) != eutrondevice::checkOf(frame.left(frame.size() - 1))) {
            Send(QByteArray(1, eutrondevice::NAK));
            continue;
        }
        QByteArray payload;
        // The payload lies between the six header bytes (DLE STX, sequence, three zeros) and the
        // last three (DLE ETX, check). Of a doubled DLE one is kept.
        for (qsizetype i = 6; i < frame.size() - 3; ++i) {
            payload.append(frame.at(i));
            if (frame.at(i) == eutrondevice::DLE && i + 1 < frame.size() - 3 && frame.at(i + 1) == eutrondevice::DLE)
                ++i;
        }
        Payloads.append(payload);
        if (step == Action::Nak) {
            Send(QByteArray(1, eutrondevice::NAK));
            continue;
        }
        if (step == Action::Bel) {
            Send(QByteArray(1, eutrondevice::BEL));
            continue;
        }
        Send(QByteArray(1, eutrondevice::ACK));
        m_action = step;
        if (step == Action::Error) {
            // handle is not called, so a refused command changes neither ReceiptOpen nor
            // m_quantity.
            m_action = Action::Answer;
            SendFrame("E" + QByteArray(1, char(ErrorNumber)));
            continue;
        }
        handle(payload);
    }
}

void TEutronDevice::handle(const QByteArray &payload)
{
    // The payload must hold at least one byte.
    switch (payload.at(0)) {
    case 'T': {
        QByteArray identification("T");
        identification += QByteArray("SN00012345");
        identification += QByteArray("EUTRON SIM").leftJustified(20, ' ');
        identification += eutrondevice::bcd(241226143510, 6);
        identification += QByteArray(30, '\0');
        identification += QByteArray("\x34\x12", 2);
        answer(identification);
        return;
    }
    case 'A': {
        const auto last = quint8(payload.back());
        // These two get no answer frame, only the ACK that take has already sent.
        if (payload.size() == 2 && (last == 0xF0 || last == 0xF1))
            return;
        if ((last == 0x19 || last == 0x1C) && payload.size() >= 3 && payload.at(payload.size() - 2) == 0x01) {
            // Keys before 0x1B are the quantity: "A" 02 1B 01 19 gives 2. Without 0x1B it is 1.
            // The value waits in m_quantity for the item data.
            const qsizetype times = payload.indexOf(char(0x1B));
            m_quantity = times > 0 ? eutrondevice::keyedNumber(payload.mid(1, times - 1)) : 1.0;
            answer(QByteArray("F") + eutrondevice::bcd(1, 6));
            return;
        }
        if (last == 0x21 && !NewVariant) {
            const double value = eutrondevice::keyedNumber(payload.mid(1, payload.size() - 2));
            answer(QByteArray("Y\x8B", 2) + eutrondevice::bcd(std::llround(value * 100), 5));
            return;
        }
        if (last == 0x31 && !NewVariant) {
            const double paid = eutrondevice::keyedNumber(payload.mid(1, payload.size() - 2));
            ReceiptOpen = false;
            // The keyed amount is sent unscaled, unlike the discount above: keys 05 0A 0A go out
            // as 500.
            answer(QByteArray("Y\x07", 2) + char(1) + eutrondevice::bcd(std::llround(paid), 5));
            return;
        }
        answer(StatusPayload());
        return;
    }
    case 'F':
        if (!NewVariant && payload.size() >= 16) {
            // F, code (6), 04 00, department, price (4 BCD), text
            QByteArray priceDigits;
            for (const char c : payload.mid(10, 4))
                priceDigits += QByteArray::number((quint8(c) >> 4) & 0x0F) + QByteArray::number(quint8(c) & 0x0F);
            // The price bytes 00 00 01 50 unpack to the digits 00000150, which is 1.50; with a
            // quantity of 2 the sale is booked at 3.00.
            const double price = priceDigits.toLongLong() / 100.0;
            ReceiptOpen = true;
            answer(DepartmentSalePayload(m_quantity, std::round(m_quantity * price * 100) / 100));
            return;
        }
        answer(StatusPayload());
        return;
    default:
        answer(StatusPayload());
        return;
    }
}
