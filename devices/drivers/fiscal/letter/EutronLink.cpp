// The Eutron link: frames and their check, the send with its acknowledgement,
// the wait for the answer a command needs, the split of the receive buffer and
// the handling of what it yields.
#include "EutronDM.h"
#include "LetterProtocol.h"

#include <core/text/ticktimer.h>

#include <QCoreApplication>

#include <cmath>

namespace eutronlink {
// A repeat waits a fifth as long as the first attempt, so a frame that gets no reply at all is
// given up after 45 + 9 + 9 = 63 ticks.
constexpr qint64 firstAttemptTicks = 45;
constexpr qint64 laterAttemptTicks = 9;
constexpr int attempts = 3;
constexpr qint64 answerTicks = 45;
constexpr qint64 variantProbeTicks = 9;

bool isControl(quint8 byte)
{
    return byte == TEutronCRDM::ENQ || byte == TEutronCRDM::ACK || byte == TEutronCRDM::BEL
        || byte == TEutronCRDM::NAK || byte == TEutronCRDM::CAN || byte == TEutronCRDM::RS;
}

// The position of the ETX that ends the frame starting at start (DLE STX):
// the first ETX after an odd run of DLEs; -1 while none has come.
qsizetype frameEnd(const QByteArray &buffer, qsizetype start)
{
    int dles = 0;
    for (qsizetype i = start + 2; i < buffer.size(); ++i) {
        const auto byte = quint8(buffer.at(i));
        // An even run of DLEs is doubled data, an odd one leaves a DLE that belongs to the ETX: 10
        // 10 03 goes on, while 10 03 and 10 10 10 03 end the frame.
        if (byte == TEutronCRDM::ETX && dles % 2 == 1)
            return i;
        dles = byte == TEutronCRDM::DLE ? dles + 1 : 0;
    }
    return -1;
}

// The frame with each doubled DLE between DLE STX and DLE ETX reduced to one.
QByteArray reduced(const QByteArray &frame)
{
    QByteArray result = frame.left(2);
    // The closing three bytes are copied untouched, so a check byte that happens to equal DLE is
    // neither dropped nor paired with another byte.
    const qsizetype end = frame.size() - 3; // DLE ETX check
    for (qsizetype i = 2; i < end; ++i) {
        result.append(frame.at(i));
        if (quint8(frame.at(i)) == TEutronCRDM::DLE && i + 1 < end && quint8(frame.at(i + 1)) == TEutronCRDM::DLE)
            ++i;
    }
    result += frame.right(3);
    return result;
}
} // namespace eutronlink

// Lays the frame out as DLE STX, sequence, three zero bytes, payload, DLE ETX, check. The payload
// therefore starts at index 6, the same place where received frames carry their answer code.
QByteArray TEutronCRDM::BuildFrame(quint8 sequence, const QByteArray &payload)
{
    QByteArray raw;
    raw.append(char(DLE));
    raw.append(char(STX));
    raw.append(char(sequence));
    raw.append(3, '\0');
    raw += payload;
    QByteArray frame;
    // DLE STX and the last three bytes of raw go out as they are; a DLE between them is doubled.
    // With a two-byte payload raw has 8 bytes, so indexes 2 to 4 qualify, and a sequence of 0x10
    // is sent as 10 10.
    const qsizetype lastDoubled = raw.size() - 3;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (i >= 2 && i < lastDoubled && quint8(raw.at(i)) == DLE)
            frame.append(char(DLE));
        frame.append(raw.at(i));
    }
    frame.append(char(DLE));
    frame.append(char(ETX));
    // The check covers everything before it as sent, doubled DLEs and DLE ETX included, so it has
    // to be worked out after the doubling.
    frame.append(char(FrameCheck(frame)));
    return frame;
}

quint8 TEutronCRDM::FrameCheck(const QByteArray &bytes)
{
    // The letter link's check: only which DLEs are doubled differs between the two.
    return TLetterProtocolDM::FrameCheck(bytes);
}

QByteArray TEutronCRDM::PriceToBcd(double price)
{
    // Rounding is needed because the product can fall just short of the cent: 0.29 * 100 is
    // 28.999..., which a plain cast would turn into 28.
    const auto cents = qint64(std::llround(std::abs(price) * 100.0));
    QByteArray digits = QByteArray::number(cents);
    if (digits.size() % 2 == 1)
        digits.prepend('0');
    QByteArray bcd;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bcd.append(char(((digits.at(i) - '0') << 4) | (digits.at(i + 1) - '0')));
    while (bcd.size() < 4)
        bcd.prepend('\0');
    return bcd;
}

QByteArray TEutronCRDM::NumberKeys(const QString &number)
{
    return TLetterProtocolDM::TypedKeys(number);
}

QByteArray TEutronCRDM::AmountKeys(double amount)
{
    return NumberKeys(QString::asprintf("%.2f", amount));
}

// Up to 15 significant digits keep binary noise out of the keys, and no trailing zeros are sent: 2
// gives "2" and 1.5 gives "1.5", where AmountKeys would give "2.00" and "1.50".
QByteArray TEutronCRDM::QuantityKeys(double quantity)
{
    return NumberKeys(QString::number(quantity, 'g', 15));
}

QString TEutronCRDM::BcdDigits(const QByteArray &bytes)
{
    QString digits;
    for (const char c : bytes) {
        digits.append(QChar(u'0' + ((quint8(c) >> 4) & 0x0F)));
        digits.append(QChar(u'0' + (quint8(c) & 0x0F)));
    }
    return digits;
}

// Half bytes above 9 are ruled out first because BcdDigits would turn them into characters past
// '9', such as 0x1A into "1:". Such input gives 0, as does empty input, so a caller cannot tell it
// from a true zero.
qint64 TEutronCRDM::BcdNumber(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (((quint8(c) >> 4) & 0x0F) > 9 || (quint8(c) & 0x0F) > 9)
            return 0;
    }
    return BcdDigits(bytes).toLongLong();
}

// Counts from 1 and gives 0 outside the frame, so callers need no length check. Byte 7 is the
// first one after DLE STX, the sequence and the three bytes that follow it.
quint8 TEutronCRDM::FrameByte(int n) const
{
    return n >= 1 && n <= ReceivedFrame.size() ? quint8(ReceivedFrame.at(n - 1)) : 0;
}

void TEutronCRDM::writeBytes(const QByteArray &bytes)
{
    const qint64 written = ComPort->Write(bytes);
    if (written > 0)
        BytesWritten += written;
}

void TEutronCRDM::readPort()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        AppendReceived(byte);
        ++BytesRead;
    }
}

// Sends one command and waits for its answer. True means that the exchange ran to its end, not
// that the register accepted the command: a refusal is left in LastError.Failed, which is why
// commandOk tests both.
bool TEutronCRDM::ExecuteCommand(const QByteArray &payload)
{
    // The port's handler off and the process timer kept out for the command.
    const TExchangeScope scope(*this, TExchangeScope::Detach, {Busy});
    const QByteArray frame = BuildFrame(Sequence, payload);
    // Cleared before anything is sent, so that a failure found further down belongs to this
    // command.
    LastError = TPointOfSalesError();
    if (EnqFirst && !SendFrame(QByteArray(1, char(ENQ))))
        return false;
    if (!SendFrame(frame))
        return false;
    // The next command continues from the last frame held from the register; the cast wraps 255
    // round to 0.
    if (ReceivedFrame.size() >= 3)
        Sequence = quint8(quint8(ReceivedFrame.at(2)) + 1);
    const bool feed = payload.size() == 2 && payload.at(0) == 'A'
        && (quint8(payload.at(1)) == 0xF0 || quint8(payload.at(1)) == 0xF1);
    // The two feed keys are finished once acknowledged. After a BEL there is no answer to wait for
    // either, and the caller finds the failure in LastError.
    if (feed || LastError.Failed != 0)
        return true;
    return WaitResponse(payload);
}

bool TEutronCRDM::commandOk(const QByteArray &payload)
{
    return ExecuteCommand(payload) && LastError.Failed == 0;
}

// Sends the bytes up to three times until the register replies with ACK or BEL. BEL also counts as
// delivered, since repeating would not help; HandleReceiveCode has by then marked the failure. A
// NAK leads straight to the next attempt, and silence does so when the timer runs out.
bool TEutronCRDM::SendFrame(const QByteArray &bytes)
{
    for (int attempt = 1; attempt <= eutronlink::attempts; ++attempt) {
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, attempt == 1 ? eutronlink::firstAttemptTicks : eutronlink::laterAttemptTicks);
        writeBytes(bytes);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(bytes), 1);
        quint8 control = 0;
        while (!TimerExpired(timer)) {
            readPort();
            const quint32 code = ParseReceiveBuffer();
            if (code >= 2)
                HandleReceiveCode(code, 1);
            // Other control characters, such as ENQ or CAN, are handled above but do not end the
            // wait for this attempt.
            if (code == 4 && (LastControlChar == ACK || LastControlChar == BEL || LastControlChar == NAK)) {
                control = LastControlChar;
                break;
            }
            if (code < 2)
                ComPort->ProcessEvents();
        }
        if (control == ACK || control == BEL)
            return true;
        // Only silence is counted here; a NAK was already counted when it was handled.
        if (control == 0) {
            TraceLine(QStringLiteral("REPEAT (Timer Out)"), EscapeForTrace(ReceiveBuffer), 0);
            if (OnTrace)
                OnTrace(99, QStringLiteral("SKIP"), 0, 0);
            ++CommCounters[4];
        }
    }
    return false;
}

// Decides whether the frame just handled is the one the command was waiting for. An 'E' answer
// ends any wait; otherwise the first payload byte, and for 'A' the last key, chooses the answer.
// Key 0x19, for example, needs an 'S' frame in text mode or on the new variant, and 'Y' 0x03
// otherwise.
bool TEutronCRDM::responseCompletes(const QByteArray &payload) const
{
    const char first = ResponseCode.isEmpty() ? '\0' : ResponseCode.at(0);
    if (first == 'E')
        return true;
    const auto confirmedBy = [this, first](bool byStatus, char yType) {
        return byStatus ? first == 'S' : ResponseCode == QByteArray(1, 'Y') + yType;
    };
    switch (payload.isEmpty() ? '\0' : payload.at(0)) {
    case 'A':
        switch (quint8(payload.back())) {
        case 0x0E:
            return first == 'S';
        case 0x19:
            return confirmedBy(TextMode || NewVariant, 0x03);
        case 0x21:
            return confirmedBy(TextMode || NewVariant, char(0x8B));
        case 0x31:
            return confirmedBy(NewVariant, 0x07);
        default:
            return true;
        }
    case 'F':
        return confirmedBy(NewVariant, 0x03);
    case 'S':
    case 'T':
        return first == payload.at(0);
    default:
        return true;
    }
}

bool TEutronCRDM::WaitResponse(const QByteArray &payload)
{
    TraceLine(QStringLiteral("ECR_Response(+)"), QString(), 0);
    ResponseCode = QByteArray(2, '\0');
    TTickTimer timer;
    NewTimer(timer, eutronlink::answerTicks);
    bool complete = false;
    while (!complete && !TimerExpired(timer)) {
        readPort();
        const quint32 code = ParseReceiveBuffer();
        if (code >= 2)
            HandleReceiveCode(code, 1);
        // HandleReceiveCode must have run first, as it fills the ResponseCode that is tested here.
        // A frame that does not match has been acknowledged and dispatched all the same, and the
        // wait goes on.
        if (code == 3)
            complete = responseCompletes(payload);
        else if (code < 2)
            ComPort->ProcessEvents();
    }
    if (complete && payload.startsWith('F') && !VariantProbed) {
        // A register of the new kind confirms the item data by a status frame.
        TTickTimer probe;
        NewTimer(probe, eutronlink::variantProbeTicks);
        // Bytes are only collected during the probe and parsed once afterwards. The loop has no
        // early exit, so the first completed 'F' command takes the full probe time longer;
        // VariantProbed spares the later ones.
        while (!TimerExpired(probe)) {
            ComPort->ProcessEvents();
            readPort();
        }
        const quint32 code = ParseReceiveBuffer();
        if (code == 3 && FrameByte(7) == 'S')
            NewVariant = true;
        if (code >= 2)
            HandleReceiveCode(code, 1);
        VariantProbed = true;
    }
    TraceLine(QStringLiteral("ECR_Response(-)"), complete ? QStringLiteral("ok") : QStringLiteral("*** ERROR"), 0);
    return complete;
}

// Takes what is complete out of the buffer and tells what it was: 0 nothing usable, 1 a frame
// still arriving, 2 a frame with a wrong check, 3 a good frame now in ReceivedFrame, 4 a control
// character now in LastControlChar.
quint32 TEutronCRDM::ParseReceiveBuffer()
{
    const quint32 baseResult = T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    // A call made while another is parsing must not cut the same buffer, so it returns before the
    // loop.
    if (m_parsing != 0)
        return baseResult;
    const TExchangeScope parsing(*this, TExchangeScope::Keep, {m_parsing});

    const QByteArray frameStart("\x10\x02", 2);
    quint32 result = 0;
    for (;;) {
        const qsizetype start = ReceiveBuffer.indexOf(frameStart);
        qsizetype lead = start < 0 ? ReceiveBuffer.size() : start;
        // A DLE at the end may be the first half of a DLE STX still arriving. With 06 10 in the
        // buffer only the 06 is taken; removing the 10 as well would lose the start of the frame
        // when its 02 comes.
        if (lead > 0 && quint8(ReceiveBuffer.at(lead - 1)) == DLE)
            --lead;
        quint8 control = 0;
        // Only the bytes ahead of a frame are searched, since the same values inside a frame are
        // data. Of several control characters the last one counts.
        for (qsizetype i = 0; i < lead; ++i) {
            if (eutronlink::isControl(quint8(ReceiveBuffer.at(i))))
                control = quint8(ReceiveBuffer.at(i));
        }
        if (control != 0) {
            LastControlChar = control;
            ReceiveBuffer.remove(0, lead);
            TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(control))), 2);
            return 4;
        }
        if (start < 0)
            return result == 2 || result == 3 ? result : 0;
        const qsizetype etx = eutronlink::frameEnd(ReceiveBuffer, start);
        // The check byte follows the ETX, so the frame is not complete until that byte is there
        // too.
        if (etx < 0 || etx + 1 >= ReceiveBuffer.size())
            return result == 2 || result == 3 ? result : 1;
        const QByteArray frame = ReceiveBuffer.mid(start, etx + 2 - start);
        ReceiveBuffer.remove(0, etx + 2);
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(frame), 2);
        // The check is tested on the bytes as received; reducing the doubled DLEs first would
        // change what it covers.
        if (quint8(frame.back()) == FrameCheck(frame.left(frame.size() - 1))) {
            ReceivedFrame = eutronlink::reduced(frame);
            // Index 2 always exists: the shortest frame that gets here is DLE STX DLE ETX and the
            // check, five bytes.
            Sequence = quint8(ReceivedFrame.at(2));
            result = 3;
        } else {
            result = 2;
        }
    }
}

// Answers what ParseReceiveBuffer found and updates the state that SendFrame and WaitResponse test
// afterwards. Codes 0 and 1 need no reply and do nothing.
void TEutronCRDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    switch (code) {
    case 2:
        writeBytes(QByteArray(1, char(NAK)));
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("NACK"), 1);
        if (OnTrace)
            OnTrace(99, QStringLiteral("NACK"), 0, 0);
        ++CommCounters[0];
        ComPort->ProcessEvents();
        break;
    case 3: {
        ResponseCode = ReceivedFrame.mid(6, 2);
        writeBytes(QByteArray(1, char(ACK)));
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"), 1);
        ComPort->ProcessEvents();
        const int sequence = Sequence;
        // A register that missed the ACK sends the same frame again. It is acknowledged each time
        // but dispatched once, so its effects are not repeated; LastSequence is set before the
        // dispatch for the same reason.
        if (sequence != LastSequence) {
            LastSequence = sequence;
            DispatchFrame();
        }
        break;
    }
    case 4:
        ResponseCode = QByteArray(2, '\0');
        switch (LastControlChar) {
        case ENQ:
            writeBytes(QByteArray(1, char(ACK)));
            ComPort->ProcessEvents();
            break;
        case BEL:
            if (OnTrace)
                OnTrace(99, QStringLiteral("ERR"), 0, 0);
            ++CommCounters[2];
            // This mark makes ExecuteCommand skip the wait for an answer and commandOk return
            // false.
            LastError.Failed = 1;
            break;
        case NAK:
            if (OnTrace)
                OnTrace(99, QStringLiteral("NACK"), 0, 0);
            ++CommCounters[0];
            break;
        case CAN:
            if (OnTrace)
                OnTrace(99, QStringLiteral("SKIP"), 0, 0);
            ++CommCounters[1];
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Chooses the reader by the first answer byte. Frames with other letters were already acknowledged
// and are dropped here.
void TEutronCRDM::DispatchFrame()
{
    switch (FrameByte(7)) {
    case 'S':
        ReadStatusFrame();
        break;
    case 'T':
        ReadIdentification();
        break;
    case 'E':
        ReportEcrError();
        break;
    case 'F':
        AnswerItemRequest();
        break;
    case 'B':
        HandleKeyEvent();
        break;
    case 'Y':
        HandleTransactionEvent();
        break;
    default:
        break;
    }
}
