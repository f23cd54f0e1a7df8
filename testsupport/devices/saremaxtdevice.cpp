/*
 * Bytes from the pty pass through m_line into m_input, where parse splits them into control bytes
 * and checked frames. A good frame runs as a command, or serves as the record for a pending '?' or
 * the data for a pending '('. Answers go into m_outbox, and next sends them in order, stopping
 * while an ACK, an item record or write data is outstanding. When nothing is left, wait sends a
 * status frame and the host may claim the line again; Start begins this cycle. Sales and payments
 * add up across commands until a tender covers them.
 */
#include "saremaxtdevice.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace saremaxt_device {

constexpr char STX = 0x02;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char ESC = 0x1B;
// Ticks a claimed line stays claimed without a frame before the register
// waits again (a host that saw a status frame cross its ESC claims anew).
constexpr int claimTicks = 3;

QByteArray le16(int value)
{
    QByteArray bytes;
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
    return bytes;
}

QByteArray le32(qint64 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((quint64(value) >> (8 * i)) & 0xFF);
    return bytes;
}

qint32 int32At(const QByteArray &bytes, qsizetype at)
{
    // Bytes beyond the end count as 0: from 2C 01 alone the result is 300.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (at + i < bytes.size() ? quint8(bytes.at(at + i)) : 0);
    return qint32(value);
}

// A transaction frame: type, a byte (or PLU word), quantity, amount, flags.
QByteArray transactionFrame(char type, const QByteArray &number, qint64 quantity, qint64 cents, quint8 flags)
{
    // Always 13 bytes: the number is zero-filled or cut to two, so the quantity starts at offset 4
    // and the amount at offset 8.
    return QByteArray("&") + type + number.leftJustified(2, '\0', true) + le32(quantity) + le32(cents)
        + char(flags);
}

} // namespace saremaxt_device

using namespace saremaxt_device;

TSaremaXTDevice::TSaremaXTDevice()
    : m_line(
        [this](const QByteArray &bytes) {
            m_input += bytes;
            parse();
        },
        [this](const QByteArray &bytes) {
            SentCount += bytes.size();
            Pty.Send(bytes);
        })
{
    Pty.OnData = [this](const QByteArray &chunk) { m_line.Incoming(chunk, BaudRate); };
    QObject::connect(&m_statusRepeat, &QTimer::timeout, [this] { IdleTick(); });
}

quint8 TSaremaXTDevice::CheckOf(const QByteArray &bytes)
{
    unsigned s = 0;
    for (const char b : bytes) {
        // The added one lets zero bytes change the sum too, and a sum above 127 is folded to seven
        // bits: 128 becomes 1, 255 becomes 0. The frame of ':' (02 00 01 3A) runs through 3, 4, 6
        // and ends at 65.
        s = (s + quint8(b) + 1) % 256;
        if (s > 127)
            s = (s + 1) & 0x7F;
    }
    return quint8(s);
}

QByteArray TSaremaXTDevice::Frame(const QByteArray &payload)
{
    QByteArray frame;
    frame += STX;
    // The length has 15 bits, high part first, and counts the payload alone; the check also covers
    // STX and the length.
    frame += char((payload.size() >> 8) & 0x7F);
    frame += char(payload.size() & 0xFF);
    frame += payload;
    frame += char(CheckOf(frame));
    return frame;
}

void TSaremaXTDevice::Start()
{
    // The status frame restarts this timer, but Mute suppresses that frame; starting it here keeps
    // the ticks coming until Mute is cleared.
    if (StatusRepeatMs > 0)
        m_statusRepeat.start(StatusRepeatMs);
    wait();
}

void TSaremaXTDevice::Type(const QByteArray &payload)
{
    if (payload.startsWith('?')) {
        // An item asked for at the keyboard: the one the host's record registers.
        m_itemPlu = quint16(payload.mid(1, payload.size() - 2).toUInt());
        m_itemQuantity = 1;
    }
    queue(payload);
    // On a claimed or busy line the frame stays in m_outbox until next runs after the host's frame
    // or ACK.
    if (m_waiting && !m_claimed) {
        m_waiting = false;
        next();
    }
}

void TSaremaXTDevice::SendRaw(const QByteArray &bytes)
{
    send(bytes);
}

void TSaremaXTDevice::IdleTick()
{
    if (m_claimed) {
        // The fourth tick without a good frame gives the line back.
        if (++m_claimTicks > claimTicks)
            wait();
        return;
    }
    // No status frame is added while paced bytes are under way, or they would pile up on a slow
    // line.
    if (m_waiting && !Mute && m_line.Idle())
        sendStatus();
}

void TSaremaXTDevice::sendStatus()
{
    send(Frame(QByteArray(1, ReceiptOpen ? char(0x22) : ':')));
    // The next repeat comes a whole period after this frame.
    if (StatusRepeatMs > 0)
        m_statusRepeat.start(StatusRepeatMs);
}

void TSaremaXTDevice::wait()
{
    m_waiting = true;
    m_claimed = false;
    m_claimTicks = 0;
    if (!Mute)
        sendStatus();
}

void TSaremaXTDevice::queue(const QByteArray &payload)
{
    // The host answers neither status frames nor '(' and '?' with an ACK.
    const char code = payload.isEmpty() ? '\0' : payload.at(0);
    // For '?' and '(' it is the host's next frame, not an ACK, that lets the queue go on.
    m_outbox.push_back({ payload, code != 0x22 && code != ':' && code != '(' && code != '?' });
}

void TSaremaXTDevice::next()
{
    // The first frame that needs an ACK, an item or write data ends the loop; parse or handleFrame
    // calls again once it has come.
    while (m_inFlight.isEmpty() && !m_awaitItem && !m_awaitWrite && !m_outbox.empty()) {
        const Outgoing out = m_outbox.front();
        m_outbox.pop_front();
        const QByteArray frame = Frame(out.Payload);
        send(frame);
        if (out.AwaitsAck)
            m_inFlight = frame;
        else if (out.Payload.startsWith('?'))
            m_awaitItem = true;
        else if (out.Payload.startsWith('('))
            m_awaitWrite = true;
    }
    // Waiting resumes only with nothing outstanding, so a status frame does not cut in between the
    // frames of an answer.
    if (m_inFlight.isEmpty() && !m_awaitItem && !m_awaitWrite && m_outbox.empty() && !m_waiting && !m_claimed)
        wait();
}

void TSaremaXTDevice::send(const QByteArray &bytes)
{
    m_line.Outgoing(bytes, BaudRate);
}

void TSaremaXTDevice::parse()
{
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first != STX) {
            m_input.remove(0, 1);
            if (first == ESC) {
                Controls += first;
                // An ESC outside the wait is recorded but claims nothing.
                if (m_waiting) {
                    m_waiting = false;
                    m_claimed = true;
                    m_claimTicks = 0;
                }
            } else if (first == ACK) {
                Controls += first;
                if (!m_inFlight.isEmpty()) {
                    m_inFlight.clear();
                    next();
                } else if (m_awaitItem) {
                    // A bare ACK: the host does not know the item.
                    m_awaitItem = false;
                    next();
                }
            } else if (first == NAK) {
                Controls += first;
                if (!m_inFlight.isEmpty())
                    send(m_inFlight);
            }
            continue;
        }
        if (m_input.size() < 3)
            return;
        const int length = ((quint8(m_input.at(1)) << 8) | quint8(m_input.at(2))) & 0x7FFF;
        // STX, two length bytes and the check make four bytes beyond the payload, so a one-byte
        // payload needs five.
        if (m_input.size() < length + 4)
            return;
        const QByteArray frame = m_input.left(length + 4);
        m_input.remove(0, length + 4);
        if (quint8(frame.back()) != CheckOf(frame.left(frame.size() - 1))) {
            send(QByteArray(1, NAK));
            continue;
        }
        if (NakFrames > 0) {
            --NakFrames;
            send(QByteArray(1, NAK));
            continue;
        }
        // The ACK goes out before the frame is run, so that it precedes whatever the command
        // sends.
        send(QByteArray(1, ACK));
        handleFrame(frame.mid(3, length));
    }
}

void TSaremaXTDevice::handleFrame(const QByteArray &payload)
{
    Commands << payload;
    // Only a good frame ends the claim here; after a NAK the line stays claimed for the repeat,
    // within claimTicks.
    m_waiting = false;
    m_claimed = false;
    if (m_awaitItem) {
        m_awaitItem = false;
        LastItemRecord = payload;
        if (ItemError != 0)
            queue("!" + QByteArray::number(ItemError));
        else
            registerItem(payload);
    } else if (m_awaitWrite) {
        m_awaitWrite = false;
        Records[m_writeKey] = payload;
    } else {
        runCommand(payload);
    }
    next();
}

void TSaremaXTDevice::runCommand(const QByteArray &payload)
{
    // ErrorOnNext wins over Reply and is spent by one command.
    if (ErrorOnNext != 0) {
        queue("!" + QByteArray::number(ErrorOnNext));
        ErrorOnNext = 0;
        return;
    }
    if (Reply) {
        // An empty list is an answer too: nothing is queued and the default is skipped.
        if (const auto frames = Reply(payload)) {
            for (const QByteArray &frame : *frames)
                queue(frame);
            return;
        }
    }
    static const QRegularExpression reportRun(QStringLiteral("^\\d+F$"));
    const char code = payload.at(0);
    if ((code == '>' || code == '<') && payload.size() >= 4) {
        // The number comes low byte first: 2C 01 is record 300.
        const QPair<char, int> key { payload.at(1), quint8(payload.at(2)) | (quint8(payload.at(3)) << 8) };
        if (code == '<') {
            m_writeKey = key;
            queue("(");
        } else {
            if (Records.contains(key)) {
                queue(")");
                queue(Records.value(key));
            } else {
                queue("!12");
            }
        }
    } else if (code == '%') {
        // A display text: nothing to answer.
    } else if (payload.size() == 1 && code != 'K') {
        // 'z' arms the report lines for the next "nF"; another single letter disarms them.
        m_zReport = code == 'z';
    } else if (reportRun.match(QString::fromLatin1(payload)).hasMatch()) {
        queue(payload);
        if (m_zReport) {
            for (const QByteArray &line : std::as_const(ReportLines))
                queue(line);
        }
        m_zReport = false;
    } else {
        // The echo is queued before the keys run, so it goes ahead of the frames they cause.
        queue(payload);
        runKeys(payload.startsWith('K') ? payload.mid(1) : payload);
    }
}

void TSaremaXTDevice::runKeys(const QByteArray &keys)
{
    static const QRegularExpression modifier(QStringLiteral("^(\\d*)\\|(\\d)m$"));
    static const QRegularExpression tenderKeys(QStringLiteral("^(\\d*)\\|(\\d)t$"));
    static const QRegularExpression item(QStringLiteral("^(?:([\\d.]+)\\*)?(\\d+)P$"));
    const QString text = QString::fromLatin1(keys);
    if (const auto m = modifier.match(text); m.hasMatch()) {
        // The digits 9 and 0 only mark the next item; with another digit the amount is taken off
        // at once: "150|3m" lowers the sales by 150 cents.
        const int kind = m.captured(2).toInt();
        if (kind == 9) {
            m_nextFlags = 0x08;
        } else if (kind == 0) {
            m_nextFlags = 0x04;
        } else {
            const qint64 cents = m.captured(1).toLongLong();
            m_salesCents -= cents;
            queue(transactionFrame('M', QByteArray(1, char(kind)), 1, cents, 0));
        }
    } else if (const auto t = tenderKeys.match(text); t.hasMatch()) {
        // -1 stands for a tender key without an amount, which pays what is still due.
        tender(t.captured(2).toInt(), t.captured(1).isEmpty() ? -1 : t.captured(1).toLongLong());
    } else if (const auto i = item.match(text); i.hasMatch()) {
        // "1.5*12P" sets PLU 12 and quantity 1.5; nothing is registered until the host's record
        // comes.
        m_itemPlu = quint16(i.captured(2).toUInt());
        m_itemQuantity = i.captured(1).isEmpty() ? 1.0 : i.captured(1).toDouble();
        queue("?" + i.captured(2).toLatin1() + "P");
    }
}

void TSaremaXTDevice::registerItem(const QByteArray &record)
{
    const qint64 price = int32At(record, 2);
    // The mark is cleared only here, so an item the host does not know leaves it for the next one.
    quint8 flags = std::exchange(m_nextFlags, 0);
    qint64 quantity = qint64(m_itemQuantity);
    if (std::floor(m_itemQuantity) != m_itemQuantity) {
        // A fractional quantity is sent in thousandths with flag 0x01: 1.5 goes as 1500, while 2
        // goes as 2.
        quantity = std::llround(m_itemQuantity * 1000);
        flags |= 0x01;
    }
    const int sign = (flags & 0x0C) != 0 ? -1 : 1;
    // The sum uses the unscaled quantity: 0.5 at 199 is 99.5, rounded to 100, and is subtracted
    // for a refund or void.
    m_salesCents += sign * std::llround(m_itemQuantity * price);
    ReceiptOpen = true;
    queue(transactionFrame('P', le16(m_itemPlu), quantity, price, flags));
}

void TSaremaXTDevice::tender(int number, qint64 cents)
{
    if (cents < 0)
        cents = std::max<qint64>(0, m_salesCents - m_paidCents);
    m_paidCents += cents;
    queue(transactionFrame('T', QByteArray(1, char(number)), 1, cents, 0));
    // With 1000 due, "400|1t" leaves the receipt open; "|1t" then pays the other 600 and closes
    // it.
    if (m_paidCents < m_salesCents)
        return;
    // The two receipt-end lines: the time at frame bytes 13-17; the date at
    // 5-12 and the number at 25-28.
    queue("/" + QByteArray("RECEIPT ") + "12:34" + QByteArray(10, ' '));
    queue("/" + QByteArray("14/12/26") + QByteArray(12, ' ')
        + QByteArray::number(ReceiptNumber).rightJustified(4, '0') + QByteArray(4, ' '));
    ++ReceiptNumber;
    ReceiptOpen = false;
    m_salesCents = 0;
    m_paidCents = 0;
}
