// The Sarema XT link: frames and their check byte, the split of the receive
// buffer into frames and control bytes, the answers to the register's
// frames, and the four exchanges every operation rests on (WriteFrame,
// SynchroWrite, DumpFile, WriteRecord).
#include "TSaremaOnLineDM.h"

#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/text/ticktimer.h>

#include <QCoreApplication>

namespace sarema_link {

// Times in ticks of 55 ms: 18 is about 1 second for a status frame to come, 108 about 6 seconds
// for an answer, 9 about half a second between attempts.
constexpr qint64 synchroTicks = 18;
constexpr qint64 answerTicks = 108;
constexpr double pauseAfterAttempt = 9;
constexpr int attempts = 3;

// The two strings pair up by position: Γ is sent as q, Ω as m. Accented capitals share the letter
// of the plain one, and since the plain ones stand first, reading back gives the plain letter. Any
// change must keep both strings equally long and in step.
const QString greekLetters = QStringLiteral(u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΆΈΉΊΌΎΏ");
const QString deviceLetters = QStringLiteral("ABqoEZHtIKrMNnOsPuTYpXwmAEHIOYm");

// The silence after a claim lasts one tick of 55 ms from the moment it
// starts, not to the second boundary of the tick counter.
bool oneTickSince(qint64 fromMilliseconds)
{
    return TickClock().Milliseconds() - fromMilliseconds >= TickMilliseconds;
}

bool isStatus(char code)
{
    return code == TSaremaOnLineDM::StatusInReceipt || code == TSaremaOnLineDM::StatusIdle;
}

// The code byte of a frame (its first payload byte); 0 for a frame without payload.
char frameCode(const QByteArray &frame)
{
    return frame.size() > 4 ? frame.at(3) : '\0';
}

// Length of the payload alone; the whole frame is 4 bytes longer. The top bit, which BuildFrames
// sets when more chunks follow, is masked off. Fewer than 3 bytes give 0.
qsizetype frameLength(const QByteArray &frame)
{
    if (frame.size() < 3)
        return 0;
    return ((quint8(frame.at(1)) << 8) | quint8(frame.at(2))) & 0x7FFF;
}

// Whether a good frame ends the wait for the answer a key selects.
bool answers(const QByteArray &key, char code)
{
    if (key == "K")
        return code == 'K';
    if (key == "RREC" || key == "DISC")
        return code == '&';
    if (key == "<")
        return code == '(';
    if (key == ">")
        return code == ')';
    // Any other key takes the first good frame as its answer, a status frame included.
    return true;
}

} // namespace sarema_link

using namespace sarema_link;

// Running sum that adds 1 for each byte and folds back to 7 bits when it passes 127. The bytes 2,
// 0, 1, 75 give 3, 4, 6 and 82. With a fold: 100 plus byte 50 plus 1 is 151, and 152 & 0x7F leaves
// 24.
quint8 TSaremaOnLineDM::CheckByte(const QByteArray &bytes, qsizetype count)
{
    unsigned s = 0;
    for (qsizetype i = 0; i < count && i < bytes.size(); ++i) {
        s = (s + quint8(bytes.at(i)) + 1) % 256;
        if (s > 127)
            s = (s + 1) & 0x7F;
    }
    return quint8(s);
}

// The stated length must match the real size, and the check byte must fit everything before it,
// start byte included.
bool TSaremaOnLineDM::IsFrameValid(const QByteArray &frame)
{
    if (frame.size() < 4 || quint8(frame.at(0)) != STX || frameLength(frame) + 4 != frame.size())
        return false;
    return quint8(frame.back()) == CheckByte(frame, frame.size() - 1);
}

// Cuts a payload into frames of at most MaxChunk bytes. An empty payload gives no frames, so
// WriteFrame then sends nothing and returns false.
QList<QByteArray> TSaremaOnLineDM::BuildFrames(const QByteArray &payload)
{
    QList<QByteArray> frames;
    for (qsizetype from = 0; from < payload.size(); from += MaxChunk) {
        const QByteArray chunk = payload.mid(from, MaxChunk);
        quint16 length = quint16(chunk.size());
        // The top bit of the length says that another chunk follows; the last frame goes without
        // it.
        if (from + chunk.size() < payload.size())
            length |= 0x8000;
        QByteArray frame;
        frame.reserve(chunk.size() + 4);
        frame += char(STX);
        frame += char(length >> 8);
        frame += char(length & 0xFF);
        frame += chunk;
        frame += char(CheckByte(frame, frame.size()));
        frames << frame;
    }
    return frames;
}

// Mode 1 turns host text into the register's letters, mode 0 turns them back; any other mode gives
// an empty string. Characters outside the tables pass unchanged.
QString TSaremaOnLineDM::ConvertDeviceText(const QString &text, int mode)
{
    QString converted;
    if (mode == 1) {
        // Uppercased first, because the table holds capitals only.
        converted = text.toUpper();
        for (QChar &c : converted) {
            const qsizetype at = greekLetters.indexOf(c);
            if (at >= 0)
                c = deviceLetters.at(at);
        }
    } else if (mode == 0) {
        converted = text;
        // The register's g and m both read back as Ω.
        converted.replace(u'g', u'm');
        for (QChar &c : converted) {
            const qsizetype at = deviceLetters.indexOf(c);
            if (at >= 0)
                c = greekLetters.at(at);
        }
    }
    return converted;
}

QByteArray TSaremaOnLineDM::RecordText(const QString &text)
{
    // Cut and padded once more after the conversion, since uppercasing can lengthen a text; record
    // fields rely on exactly 15 characters.
    const QString converted = ConvertDeviceText(text.left(15), 1).leftJustified(15, u' ', true);
    return ConvertCodePage(converted, CodePageWindowsGreek);
}

QString TSaremaOnLineDM::TextOfRecord(const QByteArray &bytes)
{
    QByteArray raw = bytes;
    // Zero bytes fill unused places in a record and would otherwise end up inside the text.
    raw.replace('\0', ' ');
    return ConvertDeviceText(ConvertCodePage(raw, CodePageWindowsGreek), 0).leftJustified(15, u' ', true);
}

// Two bytes, low byte first: 300 becomes 0x2C 0x01. Higher bits of the number are lost, so it must
// fit 16 bits.
QByteArray TSaremaOnLineDM::recordNumber(qint32 number)
{
    QByteArray bytes;
    bytes += char(number & 0xFF);
    bytes += char((number >> 8) & 0xFF);
    return bytes;
}

bool TSaremaOnLineDM::writeBytes(const QByteArray &bytes)
{
    const qint64 written = ComPort->Write(bytes);
    // A failed write may return a negative count, which must not reduce BytesWritten. A partial
    // write is counted but reported as failure.
    if (written > 0)
        BytesWritten += written;
    return written == bytes.size();
}

void TSaremaOnLineDM::writeControl(quint8 byte, const QString &caption, const QString &text)
{
    TraceLine(caption, text, 1);
    writeBytes(QByteArray(1, char(byte)));
}

// Empties the port into ReceiveBuffer. SynchroWrite compares BytesRead before and after to learn
// whether the register spoke.
void TSaremaOnLineDM::readAvailable()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        AppendReceived(byte);
        ++BytesRead;
    }
}

void TSaremaOnLineDM::pumpMessages()
{
    ComPort->ProcessEvents();
}

void TSaremaOnLineDM::waitForEvents()
{
    // Sleeps until the next event (the port's bytes among them) rather than
    // spinning; the short wake-up lets the caller look at its time-out.
    if (!m_wake.isActive())
        m_wake.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

quint32 TSaremaOnLineDM::pollOnce()
{
    readAvailable();
    const quint32 code = ParseReceiveBuffer();
    // Waits only when there is nothing to handle, so a frame or control byte already in the buffer
    // is returned without delay.
    if (code < 2)
        waitForEvents();
    return code;
}

// Takes the next item from the buffer and says what it was: 0 nothing, 1 part of a frame, 2 a bad
// frame, 3 a good frame in ReceivedFrame, 4 a control byte in LastControlChar. Both fields are
// cleared at the start of the next parse, so callers copy what they need before handling it.
quint32 TSaremaOnLineDM::ParseReceiveBuffer()
{
    // A call made while a parse is under way gets 0 and leaves the buffer and the results alone.
    if (m_parsing != 0)
        return 0;
    m_parsing = 1;
    T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    ReceivedFrame.clear();
    LastControlChar = 0;
    quint32 result = 0;
    for (;;) {
        const qsizetype stx = ReceiveBuffer.indexOf(char(STX));
        const qsizetype before = stx < 0 ? ReceiveBuffer.size() : stx;
        quint8 control = 0;
        // Control bytes count only ahead of the start byte, as a payload may hold the same values.
        // Of several, the last one wins: ACK then NAK is read as NAK.
        for (qsizetype i = 0; i < before; ++i) {
            const quint8 b = quint8(ReceiveBuffer.at(i));
            if (b == ACK || b == NAK || b == CAN)
                control = b;
        }
        if (control != 0) {
            LastControlChar = control;
            ReceiveBuffer.remove(0, before);
            TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(control))), 2);
            result = 4;
            // After a CAN the loop goes on, so a complete frame behind it is returned in the same
            // call with LastControlChar still CAN. If that frame is incomplete, the result stays
            // 4.
            if (control == CAN)
                continue;
            break;
        }
        // Five bytes make the shortest frame handled here: start, two length bytes, one payload
        // byte and the check byte.
        if (stx < 0 || ReceiveBuffer.size() - stx < 5) {
            if (stx >= 0 && result == 0)
                result = 1;
            break;
        }
        // Position of the check byte: a frame at 0 with a payload of 1 ends at 4.
        const qsizetype end = stx + frameLength(ReceiveBuffer.mid(stx, 3)) + 3;
        if (end >= ReceiveBuffer.size()) {
            if (result == 0)
                result = 1;
            break;
        }
        ReceivedFrame = ReceiveBuffer.mid(stx, end - stx + 1);
        // Also drops any stray bytes in front of the frame.
        ReceiveBuffer.remove(0, end + 1);
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(ReceivedFrame), 2);
        // One frame a call: a second frame in the buffer is taken by the
        // next call rather than dropped.
        result = IsFrameValid(ReceivedFrame) ? 3 : 2;
        break;
    }
    m_parsing = 0;
    return result;
}

// Acts on a result of ParseReceiveBuffer: a bad frame gets a NAK; a good one gets ESC, is
// dispatched and then gets an ACK; a control byte is remembered. Status frames are dispatched
// without ESC or ACK.
void TSaremaOnLineDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    if (code == 2) {
        writeControl(NAK, QStringLiteral("RBufProc(*)"), QStringLiteral("NACK"));
        if (OnTrace)
            OnTrace(99, QStringLiteral("NACK"), 0, 0);
        ++NakCount();
    } else if (code == 3) {
        // Copied, along with the CAN state below, because pumping messages or dispatching can
        // start a nested parse that overwrites both.
        const QByteArray frame = ReceivedFrame;
        const quint8 canBefore = LastControlChar == CAN ? CAN : m_lastControlHandled;
        const char c = frameCode(frame);
        LastEvent = quint8(c);
        if (!isStatus(c)) {
            writeControl(ESC, QStringLiteral("RBufProc(*)"), QStringLiteral("WAIT"));
            TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("Application.ProcessMessages"), 0);
            pumpMessages();
        }
        // A CAN asks for the frame before it again: a repeat of the frame
        // just handled is acknowledged, not handled twice. The CAN applies to
        // the next frame only, so that two equal events later on both count.
        if (!(canBefore == CAN && frame == PreviousFrame))
            DispatchEvent(frame);
        m_lastControlHandled = 0;
        // Set after the dispatch, so that frames handled by a nested exchange do not remain as the
        // previous one.
        PreviousFrame = frame;
        // '(' is followed by the data WriteRecord sends, and '?' by the reply from doAnswer, so
        // neither gets an ACK here.
        if (!isStatus(c) && c != '(' && c != '?')
            writeControl(ACK, QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"));
    } else if (code == 4) {
        m_lastControlHandled = LastControlChar;
        LastEvent = 0;
        if (LastControlChar == NAK) {
            if (OnTrace)
                OnTrace(99, QStringLiteral("NACK"), 0, 0);
            ++NakCount();
        }
    }
}

// Sends a frame up to three times until an ACK comes. A NAK leads to the next attempt at once,
// silence only after the time-out. Other frames arriving meanwhile are handled as usual and do not
// end the wait.
bool TSaremaOnLineDM::SendOK(const QByteArray &frame)
{
    TraceLine(QStringLiteral("SendOK(+)"), EscapeForTrace(QByteArray(1, frameCode(frame))), 0);
    bool acknowledged = false;
    for (int write = 0; write < attempts && !acknowledged; ++write) {
        // Removes what came earlier, so that an old ACK is not taken for the answer to this write.
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, answerTicks);
        writeBytes(frame);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);
        bool answered = false;
        while (!answered) {
            const quint32 code = pollOnce();
            if (code >= 2 && code <= 4)
                HandleReceiveCode(code, 1);
            if (code == 4 && (LastControlChar == ACK || LastControlChar == NAK)) {
                answered = true;
                acknowledged = LastControlChar == ACK;
            } else if (TimerExpired(timer)) {
                break;
            }
        }
        if (!answered) {
            TraceLine(QStringLiteral("SendOK(*)"),
                QStringLiteral("REPEAT (Timer Out)") + EscapeForTrace(ReceiveBuffer), 0);
            if (OnTrace)
                OnTrace(99, QStringLiteral("SKIP"), 0, 0);
            ++TimeoutCount();
        }
    }
    TraceLine(QStringLiteral("SendOK(-)"),
        acknowledged ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return acknowledged;
}

// Waits for the frame that answers the key, handling whatever else arrives on the way. An error
// frame ends the wait too and also returns true; the caller finds the refusal in LastError. Frames
// that do not fit the key do not extend the time limit.
bool TSaremaOnLineDM::ECR_Response(const QByteArray &key)
{
    TraceLine(QStringLiteral("ECR_Response(+)"), QString::fromLatin1(key), 0);
    TTickTimer timer;
    NewTimer(timer, answerTicks);
    bool answered = false;
    for (;;) {
        const quint32 code = pollOnce();
        if (code >= 2 && code <= 4) {
            const QByteArray frame = ReceivedFrame;
            HandleReceiveCode(code, 1);
            if (code == 3 && (frameCode(frame) == '!' || answers(key, frameCode(frame)))) {
                answered = true;
                break;
            }
        }
        if (TimerExpired(timer))
            break;
    }
    if (!answered) {
        if (OnTrace)
            OnTrace(99, QStringLiteral("SKIP"), 0, 0);
        ++TimeoutCount();
    }
    TraceLine(
        QStringLiteral("ECR_Response(-)"), answered ? QStringLiteral("ok") : QStringLiteral("*** ERROR"), 0);
    return answered;
}

// Sends a payload chunk by chunk and waits for the answer to each. Without a key, the first
// payload byte selects the answer. A true result means the frames were acknowledged and answered,
// not that the register accepted them: LastError has to be tested as well.
bool TSaremaOnLineDM::WriteFrame(const QByteArray &payload, const QByteArray &key)
{
    const QByteArray awaited = key.isEmpty() ? payload.left(1) : key;
    // Cleared first, so an error found afterwards belongs to this exchange.
    LastError = TPointOfSalesError();
    const TExchangeScope scope(*this, TExchangeScope::Detach, {LinkBusy, Busy});
    bool result = false;
    for (const QByteArray &frame : BuildFrames(payload)) {
        result = SendOK(frame);
        // The key "%" expects no answer, and an error frame that already came during SendOK makes
        // waiting pointless.
        if (result && awaited != "%" && LastError.Failed == 0)
            result = ECR_Response(awaited);
        // The rest of a payload whose chunk failed is not sent.
        if (!result)
            break;
    }
    return result;
}

// Sends a command at a moment when the register is ready: waits for a status frame, holds the
// register with ESC, checks for one tick of silence and then writes. Up to three attempts are
// made. A blank command sends nothing and succeeds as soon as a status frame arrives.
bool TSaremaOnLineDM::SynchroWrite(const QByteArray &command, bool detach, const QByteArray &key)
{
    TraceLine(QStringLiteral("SynchroWrite(+)"), EscapeForTrace(command), 0);
    const TExchangeScope scope(*this, detach ? TExchangeScope::Detach : TExchangeScope::Keep, {LinkBusy, Busy});
    const bool speaks = !command.trimmed().isEmpty();
    bool result = false;
    for (int attempt = 1; attempt <= attempts && !result; ++attempt) {
        TTickTimer timer;
        NewTimer(timer, synchroTicks);
        bool claimed = false;
        while (!claimed) {
            const quint32 code = pollOnce();
            if (code >= 2 && code <= 4) {
                const QByteArray frame = ReceivedFrame;
                HandleReceiveCode(code, 1);
                if (code == 3 && isStatus(frameCode(frame))) {
                    TraceLine(QStringLiteral("SynchroWrite(*)"), EscapeForTrace(frame), 2);
                    claimed = true;
                    if (speaks) {
                        writeControl(ESC, QStringLiteral("SynchroWrite(*)"), QStringLiteral("WAIT"));
                        TraceLine(QStringLiteral("ProcessMessages-1 "), EscapeForTrace(frame), 0);
                        pumpMessages();
                        // The line is ours only when the register stays silent for a tick.
                        const qint64 silenceFrom = TickClock().Milliseconds();
                        quint32 last = 0;
                        while (!oneTickSince(silenceFrom)) {
                            waitForEvents();
                            const qsizetype before = BytesRead;
                            readAvailable();
                            // Any byte during the tick loses the claim. It is still parsed and
                            // handled, and the loop waits for the next status frame within the
                            // same time limit.
                            if (BytesRead != before)
                                claimed = false;
                            const quint32 found = ParseReceiveBuffer();
                            if (found != 0)
                                last = found;
                            if (found >= 2)
                                HandleReceiveCode(found, 1);
                        }
                        TraceLine(QStringLiteral("sync"),
                            (claimed ? QStringLiteral("claimed") : QStringLiteral("busy"))
                                + QString::asprintf(" %d ", int(last)) + EscapeForTrace(frame),
                            0);
                    }
                }
            }
            if (!claimed && TimerExpired(timer))
                break;
        }
        if (claimed) {
            TraceLine(QStringLiteral("ProcessMessages-3 "), EscapeForTrace(ReceiveBuffer), 0);
            pumpMessages();
            if (!speaks) {
                result = true;
                break;
            }
            // A repeated attempt first sends 'K' and takes the register again, then reads for one
            // tick and discards what arrives, so that leftovers of the failed attempt do not mix
            // with the new command.
            if (attempt > 1) {
                WriteFrame(QByteArrayLiteral("K"));
                writeControl(ESC, QStringLiteral("SynchroWrite(*)"), QStringLiteral("WAIT"));
                TraceLine(QStringLiteral("ProcessMessages-4 "), QString(), 0);
                pumpMessages();
                const qint64 drainFrom = TickClock().Milliseconds();
                while (!oneTickSince(drainFrom)) {
                    waitForEvents();
                    readAvailable();
                    ParseReceiveBuffer();
                }
            }
            // Both tests are needed, as WriteFrame can return true for a command the register
            // refused.
            if (WriteFrame(command, key) && LastError.Failed == 0) {
                result = true;
                break;
            }
        }
        // Reached when no claim was won as well as when the command failed; both count as a
        // time-out and lead to another attempt after a pause.
        TraceLine(QStringLiteral("SynchroWrite(*)"), QStringLiteral("*** REPEAT (Timer Expired)"), 0);
        if (OnTrace)
            OnTrace(99, QStringLiteral("SKIP"), 0, 0);
        ++TimeoutCount();
        if (attempt < attempts)
            DelayTicks(pauseAfterAttempt);
    }
    TraceLine(QStringLiteral("SynchroWrite(-)"),
        result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return result;
}

// Reads one record: '>' with letter and number is sent and answered by ')', then the record
// follows in a frame of its own. On failure the buffer keeps its old content.
bool TSaremaOnLineDM::DumpFile(qint32 number, char letter, qsizetype size, QByteArray &buffer)
{
    TraceLine(QStringLiteral("DumpFile(+)"), QString(QLatin1Char(letter)), 0);
    const TExchangeScope scope(*this, TExchangeScope::Detach, {LinkBusy, Busy});
    bool result = false;
    // No detaching here, since the scope above has already done it for the whole exchange.
    if (succeeded(SynchroWrite(QByteArray(1, '>') + letter + recordNumber(number), false))) {
        TTickTimer timer;
        NewTimer(timer, answerTicks);
        QByteArray record;
        bool found = false;
        while (!found && !TimerExpired(timer)) {
            const quint32 code = pollOnce();
            if (code == 2 || code == 4) {
                HandleReceiveCode(code, 1);
            } else if (code == 3) {
                // A payload of one byte is an ordinary event such as a status, not the record, and
                // goes the usual way.
                if (frameLength(ReceivedFrame) == 1) {
                    HandleReceiveCode(code, 1);
                } else {
                    // Kept away from HandleReceiveCode, which would dispatch the record as an
                    // event; the ESC and ACK are therefore written here.
                    record = ReceivedFrame;
                    writeControl(ESC, QStringLiteral("DumpFile(*)"), QStringLiteral("WAIT"));
                    pumpMessages();
                    found = true;
                }
            }
        }
        if (found) {
            const qsizetype length = frameLength(record);
            // A record longer than the buffer leaves it zero-filled and still
            // counts as read, as the register's protocol has it.
            buffer = QByteArray(size, '\0');
            // Copies the payload without the frame bytes; a record of 30 bytes in a buffer of 40
            // leaves ten zeros at the end.
            if (size >= length)
                buffer.replace(0, length, record.mid(3, length));
            writeControl(ACK, QStringLiteral("DumpFile(*)"), QStringLiteral("ACK"));
            result = true;
        }
    }
    TraceLine(QStringLiteral("DumpFile(-)"),
        (result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** ")) + QLatin1Char(letter), 0);
    return result;
}

// Writes one record in two steps: '<' with letter and number, answered by '(', then the data as a
// payload of its own. If the first step fails, no data is sent.
bool TSaremaOnLineDM::WriteRecord(qint32 number, char letter, const QByteArray &data)
{
    const TExchangeScope scope(*this, TExchangeScope::Detach, {LinkBusy, Busy});
    if (!succeeded(SynchroWrite(QByteArray(1, '<') + letter + recordNumber(number), false)))
        return false;
    // The first data byte serves as the key; one that answers() does not list accepts any good
    // frame.
    return succeeded(WriteFrame(data, data.left(1)));
}
