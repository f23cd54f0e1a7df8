// The letter-protocol link: frames, escaping and the XOR check, the send with
// its control byte and confirming answer, the split of the receive buffer, the
// answers to the device's frames, and the status and error decoders.
#include "LetterProtocol.h"

#include <core/numbers/NumberFormat.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

namespace letterprotocol {

bool isControlByte(quint8 byte)
{
    using L = TLetterProtocolDM;
    return byte == L::ENQ || byte == L::ACK || byte == L::BEL || byte == L::NAK || byte == L::CAN || byte == L::RS;
}

} // namespace letterprotocol

qint32 &LetterPollMilliseconds()
{
    static qint32 milliseconds = 55;
    return milliseconds;
}

TLetterProtocolDM::TLetterProtocolDM(QObject *parent) : T_AsynchPointOfSalesDM(parent)
{
    installReceiveHandler();
}

TLetterProtocolDM::~TLetterProtocolDM() = default;

QByteArray TLetterProtocolDM::EscapeFrame(const QByteArray &bytes)
{
    QByteArray escaped;
    escaped.reserve(bytes.size() + 4);
    for (const char c : bytes) {
        escaped.append(c);
        if (quint8(c) == DLE)
            escaped.append(c);
    }
    return escaped;
}

QByteArray TLetterProtocolDM::UnescapeFrame(const QByteArray &frame)
{
    if (frame.size() < 2)
        return frame;
    const qsizetype end = FindFrameEnd(frame, 0);
    if (end < 0)
        return frame;
    QByteArray plain = frame.left(2);
    qsizetype i = 2;
    while (i < end - 1) {
        plain.append(frame.at(i));
        if (quint8(frame.at(i)) == DLE && quint8(frame.at(i + 1)) == DLE)
            ++i;
        ++i;
    }
    plain += frame.mid(end - 1);
    return plain;
}

quint8 TLetterProtocolDM::FrameCheck(const QByteArray &frame)
{
    quint8 check = 0;
    bool escaping = false;
    for (qsizetype i = 2; i < frame.size(); ++i) {
        const quint8 byte = quint8(frame.at(i));
        if (byte == DLE && !escaping) {
            escaping = true;
            continue;
        }
        escaping = false;
        check ^= byte;
    }
    return check;
}

bool TLetterProtocolDM::IsFrameValid(const QByteArray &frame)
{
    return frame.size() >= 6 && FrameCheck(frame.left(frame.size() - 1)) == quint8(frame.back());
}

QByteArray TLetterProtocolDM::BuildFrame(quint8 sequence, const QByteArray &command, bool trailingAck)
{
    QByteArray body(1, char(sequence));
    body += QByteArray(3, '\0');
    body += command;
    QByteArray frame = QByteArray(1, char(DLE)) + char(STX) + EscapeFrame(body) + char(DLE) + char(ETX);
    frame.append(char(FrameCheck(frame)));
    if (trailingAck)
        frame.append(char(ACK));
    return frame;
}

qsizetype TLetterProtocolDM::FindFrameEnd(const QByteArray &buffer, qsizetype start)
{
    qsizetype i = start + 2;
    while (i + 1 < buffer.size()) {
        if (quint8(buffer.at(i)) == DLE) {
            const quint8 next = quint8(buffer.at(i + 1));
            if (next == DLE) {
                i += 2;
                continue;
            }
            if (next == ETX)
                return i + 1;
        }
        ++i;
    }
    return -1;
}

QByteArray TLetterProtocolDM::AmountKeys(double value)
{
    return TypedKeys(FloatToStrWithSeparator(value, u'.'));
}

QByteArray TLetterProtocolDM::TypedKeys(const QString &text)
{
    QByteArray keys;
    for (const QChar c : text) {
        if (c == u'0')
            keys.append(char(0x0A));
        else if (c >= u'1' && c <= u'9')
            keys.append(char(c.unicode() - u'0'));
        else if (c == u'.' || c == u',')
            keys.append(char(0x0D));
    }
    return keys;
}

QByteArray TLetterProtocolDM::IntegerKeys(qint64 value)
{
    return AmountKeys(double(value));
}

QByteArray TLetterProtocolDM::PriceToBcd(double value, int minBytes)
{
    const qint64 cents = qint64(RoundDecimals(0, value * 100));
    QString digits = QString::number(qAbs(cents));
    if (digits.size() % 2 != 0)
        digits.prepend(u'0');
    QByteArray packed;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        packed.append(char(((digits.at(i).unicode() - u'0') << 4) | (digits.at(i + 1).unicode() - u'0')));
    while (packed.size() < minBytes)
        packed.prepend('\0');
    return packed;
}

QString TLetterProtocolDM::BytesToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

qint64 TLetterProtocolDM::HexToInt(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

double TLetterProtocolDM::HexToFloat(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? double(value) : 0.0;
}

qint64 TLetterProtocolDM::HexToIntHex(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    return ok ? value : 0;
}

quint8 TLetterProtocolDM::settingsByte(int n) const
{
    return n >= 1 && n <= Settings().Params.size() ? quint8(Settings().Params.at(n - 1)) : 0;
}

QByteArray TLetterProtocolDM::DeviceBytes(const QString &text) const
{
    return ConvertCodePage(text, CodePage);
}

QString TLetterProtocolDM::DeviceText(const QString &text) const
{
    return ConvertCodePage(ConvertCodePage(text, CodePage), CodePageWindowsGreek);
}

int TLetterProtocolDM::currencyDecimals() const
{
    return ProgramNumberFormat().currencyDecimals;
}

void TLetterProtocolDM::raiseCommEvent(const QString &text)
{
    if (OnTrace)
        OnTrace(99, text, 0, 0);
}

bool TLetterProtocolDM::writeBytes(const QByteArray &bytes)
{
    const qint64 written = ComPort->Write(bytes);
    if (written > 0)
        BytesWritten += written;
    return written == bytes.size();
}

void TLetterProtocolDM::readAvailable()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        AppendReceived(byte);
        ++BytesRead;
    }
}

void TLetterProtocolDM::waitForInput()
{
    if (Rules.PumpMessages)
        ComPort->ProcessEvents();
    if (ComPort->BytesAvailable() <= 0)
        ComPort->WaitForInput(LetterPollMilliseconds());
}

void TLetterProtocolDM::installReceiveHandler()
{
    ComPort->SetDataAvailable([this](qint64 count) {
        const qsizetype before = ReceiveBuffer.size();
        ComPortTriggerAvail(count);
        BytesRead += ReceiveBuffer.size() - before;
    });
}

bool TLetterProtocolDM::RecreatePort()
{
    const bool reopened = T_AsynchPointOfSalesDM::RecreatePort();
    installReceiveHandler();
    return reopened;
}

bool TLetterProtocolDM::SendCommand(const QByteArray &command)
{
    if (command.isEmpty())
        return false;
    // The port's reception off and the process timer kept out for the command.
    const TExchangeScope scope(*this, TExchangeScope::Detach, {Busy});
    const quint8 letter = quint8(command.at(0));
    const quint8 second = command.size() > 1 ? quint8(command.at(1)) : 0;
    const quint8 lastKey = quint8(command.back());
    const QByteArray frame = BuildFrame(SequenceValue, command, Rules.TrailingAck);
    LastError = TPointOfSalesError();
    if (EnqFirst != 0 && !SendOK(QByteArray(1, char(ENQ))))
        return false;
    if (!SendOK(frame))
        return false;
    if (ReceivedFrame.size() >= 3)
        SequenceValue = quint8(quint8(ReceivedFrame.at(2)) + 1);
    if (letter == 'A' && (second == 0xF0 || second == 0xF1))
        return true;
    if (LastError.Failed != 0)
        return true;
    return ECR_Response(letter, lastKey);
}

bool TLetterProtocolDM::SendOK(const QByteArray &frame)
{
    bool succeeded = false;
    for (int send = 0; send < Rules.Sends && !succeeded; ++send) {
        qint32 wait = send == 0 ? Rules.FirstWaitTicks : Rules.RepeatWaitTicks;
        if (LongWait != 0 && Rules.LongWaitTicks > 0 && (send == 0 || Rules.LongWaitEverySend))
            wait = Rules.LongWaitTicks;
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, wait);
        writeBytes(frame);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);
        for (;;) {
            readAvailable();
            const quint32 code = ParseReceiveBuffer();
            if (code >= 2)
                HandleReceiveCode(code, 1);
            if (code == 4 && (LastControlChar == ACK || LastControlChar == BEL)) {
                succeeded = true;
                break;
            }
            if (code == 4 && LastControlChar == NAK)
                break;
            if (code >= 2)
                continue;
            if (TimerExpired(timer)) {
                TraceLine(QStringLiteral("SendOK(*)"),
                          QStringLiteral("REPEAT (Timer Out)") + EscapeForTrace(ReceiveBuffer), 0);
                raiseCommEvent(QStringLiteral("SKIP"));
                ++TimeoutCount();
                if (Rules.PumpMessages)
                    ComPort->ProcessEvents();
                break;
            }
            waitForInput();
        }
    }
    return succeeded;
}

bool TLetterProtocolDM::isConfirmed(quint8 letter, quint8 lastKey) const
{
    const auto status = [this](char first, int second) {
        return AnswerStatus.size() == 2 && AnswerStatus.at(0) == first && quint8(AnswerStatus.at(1)) == second;
    };
    const bool answered = AnswerStatus != QByteArray(2, '\0');
    const bool statusAnswer = !AnswerStatus.isEmpty() && AnswerStatus.at(0) == 'S';
    if (!AnswerStatus.isEmpty() && AnswerStatus.at(0) == 'E')
        return true;
    switch (letter) {
    case 'A':
        switch (lastKey) {
        case 0x0E:
            return statusAnswer;
        case 0x19:
            return HeaderUpload != 0 || StatusAckMode != 0 ? statusAnswer : status('Y', 0x03);
        case 0x21:
            return HeaderUpload != 0 || StatusAckMode != 0 ? statusAnswer : status('Y', 0x8B);
        case 0x31:
            return StatusAckMode != 0 ? statusAnswer : status('Y', 0x07);
        default:
            return answered;
        }
    case 'B':
        return true;
    case 'F':
        return StatusAckMode != 0 ? statusAnswer : status('Y', 0x03);
    case 'S':
    case 'T':
        return !AnswerStatus.isEmpty() && quint8(AnswerStatus.at(0)) == letter;
    default:
        return answered;
    }
}

bool TLetterProtocolDM::ECR_Response(quint8 letter, quint8 lastKey)
{
    TraceLine(QStringLiteral("ECR_Response(+)"), QString(), 0);
    AnswerStatus = QByteArray(2, '\0');
    TTickTimer timer;
    NewTimer(timer, Rules.AnswerWaitTicks);
    bool confirmed = false;
    for (;;) {
        readAvailable();
        const quint32 code = ParseReceiveBuffer();
        if (code >= 2)
            HandleReceiveCode(code, 1);
        if (code == 3 && isConfirmed(letter, lastKey)) {
            confirmed = true;
            break;
        }
        if (code >= 2)
            continue;
        if (TimerExpired(timer))
            break;
        waitForInput();
    }
    if (confirmed && letter == 'F' && StatusAckProbeDone == 0) {
        // Some devices confirm an item answer with a status frame as well:
        // seen once, they are taken to do so from then on.
        TTickTimer probe;
        NewTimer(probe, Rules.ProbeWaitTicks);
        while (!TimerExpired(probe)) {
            readAvailable();
            waitForInput();
        }
        readAvailable();
        const quint32 code = ParseReceiveBuffer();
        if (code == 3 && ReceivedFrame.size() > 6 && ReceivedFrame.at(6) == 'S')
            StatusAckMode = 1;
        HandleReceiveCode(code, 1);
        StatusAckProbeDone = 1;
    }
    TraceLine(QStringLiteral("ECR_Response(-)"), confirmed ? QStringLiteral("ok") : QStringLiteral("timeout"), 0);
    return confirmed;
}

quint32 TLetterProtocolDM::ParseReceiveBuffer()
{
    if (ParseBusy != 0)
        return 0;
    T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    ParseBusy = 1;
    ReceivedFrame.clear();
    LastControlChar = 0;
    quint32 result = 0;
    for (;;) {
        quint32 code = 0;
        const qsizetype start = ReceiveBuffer.indexOf(QByteArray("\x10\x02", 2));
        qsizetype prefixLength = start < 0 ? ReceiveBuffer.size() : start;
        // A DLE at the end of the prefix may start the next frame.
        if (prefixLength > 0 && quint8(ReceiveBuffer.at(prefixLength - 1)) == DLE)
            --prefixLength;
        qsizetype lastControl = -1;
        for (qsizetype i = 0; i < prefixLength; ++i) {
            if (letterprotocol::isControlByte(quint8(ReceiveBuffer.at(i))))
                lastControl = i;
        }
        if (lastControl >= 0) {
            LastControlChar = quint8(ReceiveBuffer.at(lastControl));
            ReceiveBuffer.remove(0, prefixLength);
            code = 4;
        } else if (start >= 0) {
            const qsizetype end = FindFrameEnd(ReceiveBuffer, start);
            if (end >= 0 && end + 1 < ReceiveBuffer.size()) {
                const QByteArray frame = ReceiveBuffer.mid(start, end + 2 - start);
                ReceiveBuffer.remove(0, end + 2);
                if (IsFrameValid(frame)) {
                    ReceivedFrame = UnescapeFrame(frame);
                    code = 3;
                } else {
                    ReceivedFrame = frame;
                    code = 2;
                }
            } else {
                code = 1;
            }
        }
        if (code >= 2 || result < 2)
            result = code;
        if (code != 2 && code != 3)
            break;
    }
    ParseBusy = 0;
    if (result == 2 || result == 3)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(ReceivedFrame), 2);
    else if (result == 4)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(LastControlChar))), 2);
    if (result == 3)
        SequenceValue = quint8(ReceivedFrame.at(2));
    return result;
}

void TLetterProtocolDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    switch (code) {
    case 2:
        writeBytes(QByteArray(1, char(NAK)));
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("NACK"), 1);
        raiseCommEvent(QStringLiteral("NACK"));
        ++NakCount();
        if (Rules.PumpMessages)
            ComPort->ProcessEvents();
        break;
    case 3: {
        const QByteArray frame = ReceivedFrame;
        AnswerStatus = frame.mid(6, 2);
        writeBytes(QByteArray(1, char(ACK)));
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"), 1);
        if (Rules.PumpMessages)
            ComPort->ProcessEvents();
        const qint16 sequence = qint16(quint8(frame.at(2)));
        if (sequence != LastDispatchedSequence) {
            // Noted before the frame is handled: an answer sent from inside
            // the handler takes in frames of its own, and a repeat of one of
            // them must not be handled twice.
            LastDispatchedSequence = sequence;
            DispatchAnswer(frame);
        }
        break;
    }
    case 4:
        AnswerStatus = QByteArray(1, '\0');
        switch (LastControlChar) {
        case ENQ:
            writeBytes(QByteArray(1, char(ACK)));
            TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"), 1);
            if (Rules.PumpMessages)
                ComPort->ProcessEvents();
            break;
        case BEL:
            raiseCommEvent(QStringLiteral("ERR"));
            ++ErrorCount();
            LastError.Failed = 1;
            break;
        case NAK:
            raiseCommEvent(QStringLiteral("NACK"));
            ++NakCount();
            break;
        case CAN:
            raiseCommEvent(QStringLiteral("SKIP"));
            ++CancelCount();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TLetterProtocolDM::DispatchAnswer(const QByteArray &frame)
{
    if (frame.size() < 7)
        return;
    switch (frame.at(6)) {
    case 'B':
        HandleKeyEvent(frame);
        break;
    case 'E':
        DecodeError(frame);
        break;
    case 'F':
        AnswerItemRequest(frame);
        break;
    case 'S':
        DecodeStatus(frame);
        break;
    case 'T':
        DecodeDeviceData(frame);
        break;
    case 'U':
        if (Rules.DecodeCounters)
            DecodeCounters(frame);
        break;
    case 'Y':
        HandleJournalRecord(frame);
        break;
    default:
        break;
    }
}

void TLetterProtocolDM::DecodeStatus(const QByteArray &frame)
{
    if (frame.size() < 12)
        return;
    LastError.Failed = (quint8(frame.at(7)) >> 3) & 1;
    LastError.Code = quint8(frame.at(8));
    ReceiptOpen = quint8(frame.at(9)) & 1;
    DocumentOpen = ReceiptOpen;
    TillByte = quint8(frame.at(11));
    TillOpen = TillByte == 1 ? 1 : 0;
}

void TLetterProtocolDM::DecodeError(const QByteArray &frame)
{
    const int code = frame.size() >= 8 ? quint8(frame.at(7)) : 0;
    if (Rules.KeyboardLock)
        KeyboardLocked = (code >> 2) & 1;
    raiseCommEvent(QStringLiteral("Error-") + QString::number(code));
    ++ErrorCount();
    LastError.Failed = 1;
    LastError.Code = code;
}

bool TLetterProtocolDM::ResetKeyboard()
{
    if (KeyboardLocked != 0)
        writeBytes(QByteArray(5, char(UnlockByte)));
    return SendCommand(QByteArray(1, 'A') + '\0') && LastError.Failed == 0;
}

void TLetterProtocolDM::ResetAfterError()
{
    const TPointOfSalesError saved = LastError;
    ResetKeyboard();
    LastError = saved;
}

bool TLetterProtocolDM::keys(const QByteArray &keyBytes)
{
    if (!SendCommand('A' + keyBytes))
        return false;
    if (LastError.Failed == 0)
        return true;
    if (Rules.ResetAfterErrors)
        ResetAfterError();
    return false;
}

bool TLetterProtocolDM::reportStep(const QByteArray &keyBytes, bool &refused)
{
    const bool sent = SendCommand('A' + keyBytes);
    if (sent && LastError.Failed != 0)
        refused = true;
    return sent && LastError.Failed == 0;
}
