// The Micrelec link: frames and check digits, the send with its
// acknowledgement, answer, time-outs, retries and busy repeats, the split of
// the receive buffer, and the frames an on-line cash register sends.
#include "TMicrelecDM.h"

#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/text/ticktimer.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <utility>

namespace {

// Cuts the first '/'-ended field off the text; false, and nothing cut, when
// the text has no '/'.
bool takeField(QString &text, QString &field)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return false;
    // The '/' itself is dropped with the field: "00/12/A" gives "00" and leaves "12/A". Text
    // behind the last '/' stays uncut, which is how the check digits remain at the end of an
    // answer.
    field = text.left(slash);
    text.remove(0, slash + 1);
    return true;
}

// The single-byte signals that ParseReceiveBuffer looks for ahead of an STX. STX and ETX are left
// out because they delimit frames and are searched for separately.
bool isControlByte(quint8 byte)
{
    return byte == TMicrelecDM::ENQ || byte == TMicrelecDM::ACK || byte == TMicrelecDM::NAK
        || byte == TMicrelecDM::CAN;
}

// Compared with the whole command in PosWrite and exchange, so a longer command that merely begins
// this way gets no status-query treatment.
const QString statusQuery = QStringLiteral("?/");

} // namespace

// One object, created at the first call and handed out by reference: a change reaches every driver
// the next time it reads a setting.
TMicrelecLinkSettings &MicrelecLinkSettings()
{
    static TMicrelecLinkSettings settings;
    return settings;
}

QString MicrelecBusyText()
{
    return QCoreApplication::translate("TMicrelecDM",
                                       "Η συσκευή παραμένει απασχολημένη και δεν δέχεται την εντολή");
}

QString TMicrelecDM::FormatAmount(double value)
{
    return FloatToStrWithSeparator(value, u'.');
}

// A leading '$' selects hexadecimal: "$1F" and "31" both give 31. Empty, malformed or out-of-range
// text gives 0 after the message, so a caller cannot tell a failure from a real zero by the
// result.
qint32 TMicrelecDM::ParseNumber(const QString &text)
{
    bool ok = false;
    qint32 value = 0;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'$'))
        value = trimmed.mid(1).toInt(&ok, 16);
    else
        value = trimmed.toInt(&ok, 10);
    if (ok)
        return value;
    ShowTransientMessage(QCoreApplication::translate("TMicrelecDM", "Σφάλμα στη μετατροπή του αριθμού : (")
                             + Settings().Description + u')',
                         QString(), MessageIcon::Warning);
    return 0;
}

// '/' ends a field on this protocol, so a slash inside a text would shift all the fields behind
// it. "A/B" becomes "A-B", which keeps the length.
QString TMicrelecDM::EscapeField(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'/', u'-');
}

// The byte sum modulo 256, then modulo 100, as two decimal digits. "S/11/" sums to 83+47+49+49+47
// = 275, which gives 19 and so "19"; a sum of 104 gives "04". It runs over the code page bytes, so
// the text must be converted first.
QString TMicrelecDM::CheckDigits(const QByteArray &text, qsizetype count)
{
    unsigned sum = 0;
    for (qsizetype i = 0; i < count && i < text.size(); ++i)
        sum += quint8(text.at(i));
    return QString::asprintf("%02u", (sum % 256) % 100);
}

bool TMicrelecDM::CheckFrame(const QByteArray &data)
{
    // The frame comes without STX and ETX, its last two bytes being the check digits; anything
    // shorter cannot hold them.
    if (data.size() < 2)
        return false;
    return data.right(2) == CheckDigits(data, data.size() - 2).toLatin1();
}

// Fields count from 1 and start behind the three status fields that ParseAnswer removed. With
// "A/B/12", 1 gives "A" and 2 gives "B"; 3 also gives "B", because "12" has no closing '/' and the
// loop stops with the last field found. 0 gives an empty text.
QString TMicrelecDM::AnswerField(int n) const
{
    QString text = AnswerText;
    QString result;
    for (int i = 0; i < n; ++i) {
        QString field;
        if (!takeField(text, field))
            break;
        result = field;
    }
    return result;
}

void TMicrelecDM::Delay(double ticks)
{
    DelayTicks(ticks);
    TraceLine(QStringLiteral("DelayTicks"), QString::number(ticks), 0);
}

// Trims the ends, then takes one blank at a time from the leftmost double blank and stops as soon
// as the text fits: "A   B" at width 4 becomes "A  B". Single blanks are kept, so the result can
// still be longer than the width.
QString TMicrelecDM::SqueezeBlanks(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    QString squeezed = text.trimmed();
    while (squeezed.size() > width) {
        const qsizetype doubleBlank = squeezed.indexOf(QStringLiteral("  "));
        if (doubleBlank < 0)
            break;
        squeezed.remove(doubleBlank, 1);
    }
    return squeezed;
}

// Keeps the character itself: "S/1/23" up to '/' gives "S/1/". ProcessEcrFrame uses it to compare
// frames without the check digits behind the last '/'.
QString TMicrelecDM::UpToLastChar(QChar c, const QString &text)
{
    const qsizetype last = text.lastIndexOf(c);
    return last < 0 ? QString() : text.left(last + 1);
}

// Position and result count from 1, with 0 for "no ETX", while the buffer's own search counts from
// 0; hence the -1 and +1.
qsizetype TMicrelecDM::FindEtx(qsizetype position) const
{
    if (position < 1)
        position = 1;
    const qsizetype found = ReceiveBuffer.indexOf(char(ETX), position - 1);
    return found < 0 ? 0 : found + 1;
}

bool TMicrelecDM::writeBytes(const QByteArray &bytes)
{
    // A partial write still counts its bytes in BytesWritten but returns false.
    const qint64 written = ComPort->Write(bytes);
    if (written > 0)
        BytesWritten += written;
    return written == bytes.size();
}

void TMicrelecDM::writeControl(quint8 byte)
{
    writeBytes(QByteArray(1, char(byte)));
}

// Used by the wait loops of SendOK and ECR_Response, which pull the bytes themselves instead of
// relying on the receive handler.
void TMicrelecDM::readAvailable()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        AppendReceived(byte);
        ++BytesRead;
    }
}

void TMicrelecDM::installReceiveHandler()
{
    ComPort->SetDataAvailable([this](qint64 count) {
        // ComPortTriggerAvail reports no count of its own here, so the bytes are counted by how
        // much the buffer has grown.
        const qsizetype before = ReceiveBuffer.size();
        ComPortTriggerAvail(count);
        BytesRead += ReceiveBuffer.size() - before;
    });
}

// The receive handler is set on the port object, so a new port needs it installed again. SendOK
// takes it off once more when it calls this in the middle of an exchange.
bool TMicrelecDM::RecreatePort()
{
    const bool reopened = T_AsynchPointOfSalesDM::RecreatePort();
    installReceiveHandler();
    return reopened;
}

// Builds the frame, STX, text, check digits, ETX, and lets exchange carry it through; "?/" goes
// out as STX "?/10" ETX. True needs both a completed exchange and no error in the answer. The
// conversion comes first because the check digits are taken over the bytes that are sent.
bool TMicrelecDM::PosWrite(const QString &command)
{
    const QByteArray text = ConvertCodePage(command, CodePageWindowsGreek);
    TraceLine(QStringLiteral("PosWrite(+)"), command, 0);
    bool succeeded = false;
    {
        const TExchangeScope scope(*this, TExchangeScope::Detach, {CommandInProgress, Busy});
        const QByteArray frame = char(STX) + text + CheckDigits(text, text.size()).toLatin1() + char(ETX);
        // Cleared before sending, so that an error seen below belongs to this command and not to
        // an earlier one.
        LastError = TPointOfSalesError();
        exchange(command, frame, succeeded);
        if ((command.startsWith(u'3') || command.startsWith(u'4')) && Settings().Mode == 2)
            DelayTicks(1);
    }
    // ParseAnswer marks code 6 as a failure like other error codes, but for the status query it
    // still counts as a good answer.
    const bool result = succeeded && (LastError.Failed == 0 || (command == statusQuery && StatusCode == 6));
    TraceLine(QStringLiteral("PosWrite(-)"), command, 0);
    return result;
}

// One turn of the loop is a complete try: optional ENQ, optional status poll, then the command. A
// turn that ends with BusyCode is repeated until the busy limit; any other code leaves the loop.
// The codes are reset in each turn so that an old busy state cannot cause another one. PosWrite
// reads the outcome from succeeded.
bool TMicrelecDM::exchange(const QString &command, const QByteArray &frame, bool &succeeded)
{
    const QByteArray enq(1, char(ENQ));
    // The check digits are written out: '?' is 63 and '/' is 47, together 110, which modulo 100
    // gives 10.
    const QByteArray statusFrame = QByteArray(1, char(STX)) + "?/10" + char(ETX);
    TTickTimer busyTimer;
    bool busyBefore = false;
    for (;;) {
        StatusCode = 0;
        BusyFlag = 0;
        succeeded = false;
        const bool enqDone = SendEnqFirst == 0 || SendOK(enq);
        if (enqDone) {
            // With the poll on, the command goes out only after a status answer with code 0 and no
            // busy flag. Another error code ends the turn with the command unsent.
            if (PollStatusFirst != 0 && Settings().Mode == 2) {
                if (ask(statusFrame)) {
                    if (BusyFlag != 0 || StatusCode == BusyCode) {
                        StatusCode = quint8(BusyCode);
                    } else if (StatusCode == 0) {
                        // The poll was already the status query, so its answer serves and nothing
                        // more is sent. For other commands the poll was an exchange of its own, so
                        // the ENQ is repeated before the frame when SendEnqFirst is set.
                        if (command == statusQuery) {
                            succeeded = true;
                        } else if ((SendEnqFirst == 0 || SendOK(enq)) && ask(frame)) {
                            succeeded = true;
                        }
                    }
                }
            } else if (!command.isEmpty() && answerless(command.at(0))) {
                // The acknowledgement is all these commands get; waiting for an answer would run
                // into the time-out.
                succeeded = SendOK(frame);
            } else {
                succeeded = ask(frame);
            }
        }
        // ParseAnswer marks no failure for 158, so without this a status query answered that way
        // would pass as good instead of being asked again.
        if (command == statusQuery && StatusCode == 158)
            StatusCode = quint8(BusyCode);
        // Remembered before the code is overwritten with BusyCode, because the expired limit below
        // has to put the paper-end code back.
        const bool paperEnd = SendRules.PaperEndRepeatsCommand && StatusCode == TMicrelecSendRules::PaperEndStatus;
        if (paperEnd)
            StatusCode = quint8(BusyCode);
        if (StatusCode != BusyCode)
            return succeeded;
        // A device that stays busy is asked again every half second, but not
        // for ever: past the limit the command fails.
        if (!busyBefore) {
            // The limit runs from the first busy turn, not from the start of the command, and is
            // checked only after a further busy turn. The command is therefore tried at least
            // twice, however small the limit is.
            NewTimer(busyTimer, MicrelecLinkSettings().BusyLimitTicks);
            busyBefore = true;
        } else if (TimerExpired(busyTimer)) {
            succeeded = false;
            // Out of paper all along: the device's own paper-end error stands.
            if (paperEnd)
                StatusCode = TMicrelecSendRules::PaperEndStatus;
            else
                LastError = TPointOfSalesError{1, -1, MicrelecBusyText()};
            TraceLine(QStringLiteral("PosWrite(*)"), LastError.Text, 0);
            if (OnErrorShown)
                OnErrorShown();
            return false;
        }
        Delay(9);
    }
}

// False means that no acknowledgement or no answer came. True says only that an answer was taken:
// it may carry an error, which is then in StatusCode and LastError.
bool TMicrelecDM::ask(const QByteArray &frame)
{
    if (!SendOK(frame))
        return false;
    // SendOK has already taken the answer in this case; waiting for a second one would end in a
    // time-out.
    if (m_answeredInPlaceOfAck)
        return true;
    if (!ECR_Response())
        return false;
    takeAnswer();
    return true;
}

// Parses the received frame and remembers it, so that a later copy can be recognised as the device
// repeating itself.
void TMicrelecDM::takeAnswer()
{
    const QByteArray frame = ReceivedFrame;
    ParseAnswer();
    const bool busy = StatusCode == 158 || StatusCode == BusyCode || BusyFlag != 0;
    // A busy answer is not remembered. The command is sent again after it and may rightly get the
    // same frame, which must not be doubted as a repeat.
    m_lastAnswer = busy ? QByteArray() : frame;
    m_repeatShown = false;
}

void TMicrelecDM::acknowledgeFrame()
{
    writeControl(ACK);
    TraceLine(QStringLiteral("RBufProc(3*)"), QStringLiteral("ACK"), 1);
}

// A repeated answer is acknowledged too, since the device sends it again for want of our ACK. The
// flag set here makes ECR_Response hold back a frame equal to that answer; takeAnswer clears it.
bool TMicrelecDM::acknowledgeReceived()
{
    acknowledgeFrame();
    const bool repeated = !m_lastAnswer.isEmpty() && ReceivedFrame == m_lastAnswer;
    if (repeated)
        m_repeatShown = true;
    return repeated;
}

bool TMicrelecDM::answerless(QChar first) const
{
    return Settings().Mode == 1 && (first == u'0' || first == u'1');
}

// Tells a register's own message from an answer by its shape alone. "00/00/00/00/S/12" splits into
// six parts with marker "00" and event "S", so it passes; fewer than five '/' cannot.
bool TMicrelecDM::isRegisterEvent(const QByteArray &frame) const
{
    if (Settings().Mode != 1)
        return false;
    // s1, s2, s3, the repeat marker and the event letter, each ended by '/'.
    const QList<QByteArray> fields = frame.split('/');
    if (fields.size() < 6)
        return false;
    const QByteArray &marker = fields.at(3);
    const QByteArray &event = fields.at(4);
    // These letters are the cases of the switch in ProcessEcrFrame. A new event has to be added in
    // both places, or its frame would be taken for an answer here.
    return !marker.isEmpty() && marker.size() <= 2 && event.size() == 1
        && QByteArrayLiteral("012?CIOPDMRSV").contains(event.at(0));
}

// A value of 0 or less means that the driver has no wait of its own. ECR_Response builds its
// longer wait on the same figure.
qint32 TMicrelecDM::ackWaitTicks() const
{
    return SendRules.AckWaitTicks > 0 ? SendRules.AckWaitTicks : MicrelecLinkSettings().WaitTicks;
}

// Sends one frame until it is acknowledged, answered, refused or out of attempts. NAK, time-out
// and status 158 lead to another attempt; CAN and other error codes stop at once. On success
// m_answeredInPlaceOfAck tells ask whether the answer is already in.
bool TMicrelecDM::SendOK(const QByteArray &frame)
{
    TraceLine(QStringLiteral("SendOK(+)"), QString(), 0);
    const TMicrelecLinkSettings &settings = MicrelecLinkSettings();
    const bool isEnq = frame.size() == 1 && quint8(frame.at(0)) == ENQ;
    // Byte 0 of a command frame is STX, so byte 1 is the command's first character, the one
    // answerless judges by.
    const bool awaitsAnswer = !isEnq && frame.size() > 1 && !answerless(QChar::fromLatin1(frame.at(1)));
    qint64 wait = 9;
    int limit = SendRules.Attempts > 0 ? SendRules.Attempts : settings.Retries;
    if (State == PosDriverState::Communicating) {
        wait = ackWaitTicks();
        if (EnqWaitBySlowCommand != 0 && isEnq)
            wait = SlowCommand != 0 ? 18 : 9;
    }

    int attempt = 0;
    int timeouts = 0;
    bool succeeded = false;
    m_answeredInPlaceOfAck = false;
    bool stop = false;
    do {
        // Leftovers of an earlier attempt must not pass for the reply to this one.
        ClearReceived();
        if (timeouts > 0) {
            // Done in every attempt once one has timed out. After a NAK alone the frame is
            // repeated without this ENQ and pause.
            writeControl(ENQ);
            DelayTicks(9);
        }
        TTickTimer timer;
        NewTimer(timer, wait);
        writeBytes(frame);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);

        bool acknowledged = false;
        bool answered = false;
        // A frame equal to the last answer, come in place of the ACK: the
        // device sending that answer again, or this command's own equal
        // answer whose ACK was lost. It is the answer when neither an ACK
        // nor another frame follows within the settle time. Either way the
        // device has shown that it may have missed our ACK of that answer.
        QByteArray repeat;
        TTickTimer settle;
        for (;;) {
            ComPort->ProcessEvents();
            readAvailable();
            const quint32 code = ParseReceiveBuffer();
            // AwaitingAnswer is 0 while SendOK waits, so HandleReceiveCode passes the frame to
            // ProcessEcrFrame, which also sends the ACK.
            if (code == 3 && isRegisterEvent(ReceivedFrame)) {
                // An on-line register's own frame crossed the command: it is
                // reported and acknowledged, and the wait for the ACK goes on.
                HandleReceiveCode(code, 1);
            } else if (code == 3) {
                // Before the command frame has gone out no frame can answer
                // it; after it, a frame in place of the ACK shows that the
                // device has the command and ran it: its answer, the ACK lost
                // on the line. The command is not sent again. A command that
                // gets no answer takes only an error in place of its ACK.
                const bool repeated = acknowledgeReceived();
                // An answer beginning with "00" carries no error code, so it cannot be a refusal.
                const bool refused = !isEnq && !repeated && !ReceivedFrame.startsWith("00");
                if (awaitsAnswer && repeated) {
                    // Started at the first repeat only; further copies do not prolong the settle
                    // time.
                    if (repeat.isEmpty())
                        NewTimer(settle, settings.RepeatSettleTicks);
                    repeat = ReceivedFrame;
                } else if (awaitsAnswer || refused) {
                    takeAnswer();
                    answered = true;
                    break;
                }
            } else if (code >= 2) {
                HandleReceiveCode(code, 1);
            }
            if (code == 4 && LastControlChar == NAK && !SendRules.NakEndsAttempt) {
                // Counted, but the attempt waits on for an ACK or its time-out.
            } else if (code == 4) {
                // A frame ahead of the acknowledgement came before the device
                // took this frame: it answers nothing here. A register's own
                // frame is reported; any other is only acknowledged.
                if (ReceivedFrame.size() > 2 && CheckFrame(ReceivedFrame)) {
                    // One parse can read a frame and the control byte behind it. The code is then
                    // 4 while ReceivedFrame still holds the frame, which would go unacknowledged
                    // without this step.
                    if (isRegisterEvent(ReceivedFrame))
                        ProcessEcrFrame(ReceivedFrame);
                    else
                        acknowledgeReceived();
                }
                acknowledged = true;
                break;
            }
            if (!repeat.isEmpty() && (TimerExpired(settle) || TimerExpired(timer))) {
                // Each parse clears ReceivedFrame, so the kept copy has to be put back before
                // takeAnswer reads it.
                ReceivedFrame = repeat;
                takeAnswer();
                answered = true;
                break;
            }
            if (TimerExpired(timer))
                break;
        }

        if (answered) {
            if (StatusCode == 158
                || (SendRules.PaperEndRepeatsFrame && StatusCode == TMicrelecSendRules::PaperEndStatus)) {
                // The device could not take the command yet: the same frame goes out again after a
                // short pause, and the try counts as an attempt.
                DelayTicks(4);
            } else if (StatusCode != 0) {
                // The device has decided, so sending the frame again is pointless. BusyCode comes
                // here too; exchange then repeats the whole command.
                stop = true;
            } else {
                succeeded = true;
                m_answeredInPlaceOfAck = true;
            }
        } else if (acknowledged) {
            // NAK and ENQ set neither flag, so the loop goes on to the next attempt if the limit
            // allows.
            if (LastControlChar == ACK)
                succeeded = true;
            else if (LastControlChar == CAN)
                stop = true;
        } else {
            TraceLine(QStringLiteral("SendOK(*)"), QStringLiteral("REPEAT (Time Out)") + EscapeForTrace(frame)
                          + QStringLiteral(" *** ") + EscapeForTrace(ReceiveBuffer),
                      0);
            if (OnTrace)
                OnTrace(99, QStringLiteral("TimeOut"), 0, 0);
            ++TimeoutCount();
            ++timeouts;
            // Raised only by a time-out: with 3 attempts and 370 after a time-out, three NAKs give
            // up at 3, while a silent device is tried up to 370 times.
            if (SendRules.AttemptsAfterTimeout > 0)
                limit = SendRules.AttemptsAfterTimeout;
        }
        ++attempt;
        // A slow command gets more time after each of the first three attempts: a wait of 100
        // ticks grows to 118, 154 and 244, then stays.
        if (SlowCommand != 0)
            wait += attempt == 1 ? 18 : attempt == 2 ? 36 : attempt == 3 ? 90 : 0;
    } while (!succeeded && !stop && attempt < limit);

    if (succeeded) {
        TraceLine(QStringLiteral("SendOK(-)"), QStringLiteral("ok"), 0);
    } else if (timeouts == limit) {
        // Reached only when every attempt timed out. A single NAK or answer among them shows that
        // the line works, and the port is kept.
        RecreatePort();
        // Still inside the exchange: the new port's bytes are read here.
        CommandInProgress = 1;
        // RecreatePort has just installed the receive handler again; it would compete with
        // readAvailable for the bytes.
        ComPort->SetDataAvailable(nullptr);
        TraceLine(QStringLiteral("SendOK(-)"), QStringLiteral("*** ERROR - ReInit COMPort "), 0);
    } else {
        TraceLine(QStringLiteral("SendOK(-)"), QStringLiteral("*** ERROR "), 0);
    }
    return succeeded;
}

// Waits for the answer to a command that SendOK got acknowledged. The frame is acknowledged here
// and left in ReceivedFrame for takeAnswer. A damaged frame is answered with NAK and the wait goes
// on within the same time limit.
bool TMicrelecDM::ECR_Response()
{
    TraceLine(QStringLiteral("ECR_Response(+)"), QString(), 0);
    // Clears the flag on each way out. Left set, it would make HandleReceiveCode acknowledge a
    // register's own frame without processing it.
    struct TAwaiting
    {
        quint8 &flag;
        ~TAwaiting() { flag = 0; }
    } awaiting{AwaitingAnswer};
    AwaitingAnswer = 1;

    const TMicrelecLinkSettings &settings = MicrelecLinkSettings();
    TTickTimer timer;
    // The answer may take 72 ticks longer than the acknowledgement: an ACK wait of 108 gives 180.
    // LongAnswerWait replaces the sum altogether.
    NewTimer(timer, LongAnswerWait != 0 ? LongAnswerTicks : ackWaitTicks() + 72);
    // Once the device has acknowledged the command it has ended the exchange
    // before, so the first valid frame is the answer, even when it equals the
    // last one (every sale line of a receipt answers alike). Only a device
    // that has sent its last answer again since it was taken, having missed
    // our ACK of it, is doubted: a frame equal to that answer waits the
    // settle time for the command's own answer to follow.
    QByteArray repeat;
    TTickTimer settle;
    for (;;) {
        ComPort->ProcessEvents();
        readAvailable();
        const quint32 code = ParseReceiveBuffer();
        if (code >= 2)
            HandleReceiveCode(code, 1);
        if (code == 3 && m_repeatShown && !m_lastAnswer.isEmpty() && ReceivedFrame == m_lastAnswer) {
            if (repeat.isEmpty())
                NewTimer(settle, settings.RepeatSettleTicks);
            repeat = ReceivedFrame;
        } else if (code == 3 || (!repeat.isEmpty() && (TimerExpired(settle) || TimerExpired(timer)))) {
            // Without a new frame in this turn the settle time or the whole wait has run out, and
            // the held-back copy is the answer. A different valid frame gets here with code 3 and
            // wins at once.
            if (code != 3)
                ReceivedFrame = repeat;
            TraceLine(QStringLiteral("ECR_Response(-)"), QStringLiteral("ok"), 0);
            return true;
        }
        if (TimerExpired(timer))
            break;
    }
    if (OnTrace)
        OnTrace(99, QStringLiteral("SKIP"), 0, 0);
    ++TimeoutCount();
    TraceLine(QStringLiteral("ECR_Response(-)"), QStringLiteral("*** ERROR"), 0);
    return false;
}

// Splits the buffer and returns what it found: 0 nothing, 1 a frame still without ETX, 2 a frame
// with wrong check digits, 3 a valid frame, 4 a control byte. Complete frames are taken out in a
// row, the last one staying in ReceivedFrame; an unfinished one waits in the buffer for more
// bytes.
quint32 TMicrelecDM::ParseReceiveBuffer()
{
    const quint32 baseResult = T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    // A nested call must not touch the buffer or ReceivedFrame while the outer one works on them;
    // it gets the base result only.
    if (Parsing != 0)
        return baseResult;
    struct TParsing
    {
        quint8 &flag;
        ~TParsing() { flag = 0; }
    } parsing{Parsing};
    Parsing = 1;

    ReceivedFrame.clear();
    LastControlChar = 0;
    quint32 result = baseResult;
    quint32 state = 0;
    do {
        state = 0;
        const qsizetype stx = ReceiveBuffer.indexOf(char(STX));
        // Control bytes count only ahead of the STX; the same values inside a frame are part of
        // its text. When several stand there, the last one is reported.
        const qsizetype leading = stx < 0 ? ReceiveBuffer.size() : stx;
        for (qsizetype i = 0; i < leading; ++i) {
            const quint8 byte = quint8(ReceiveBuffer.at(i));
            if (isControlByte(byte)) {
                LastControlChar = byte;
                state = 4;
            }
        }
        if (state == 4) {
            // The frame behind the control byte stays in the buffer. When ACK and answer arrive
            // together, SendOK sees the ACK and ECR_Response finds the answer with its next parse.
            ReceiveBuffer.remove(0, leading);
        } else if (stx >= 0) {
            state = 1;
            const qsizetype etx = FindEtx(stx + 1);
            if (etx > 0) {
                // stx counts from 0 and etx from 1, hence the -2. For STX "00/43" ETX, stx is 0
                // and etx 7, so five bytes are taken from index 1.
                ReceivedFrame = ReceiveBuffer.mid(stx + 1, etx - stx - 2);
                ReceiveBuffer.remove(0, etx);
                state = CheckFrame(ReceivedFrame) ? 3 : 2;
            }
        }
        // The last turn often finds nothing or just the start of a frame; that must not hide a
        // frame found in an earlier turn.
        if (state <= 1) {
            if (result != 2 && result != 3)
                result = state;
        } else {
            result = state;
        }
    } while ((result == 2 || result == 3) && (state == 2 || state == 3));

    if (result == 2 || result == 3)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(ReceivedFrame), 2);
    else if (result == 4)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(LastControlChar))), 2);
    return result;
}

void TMicrelecDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    TraceLine(QStringLiteral("RBufProc(+)"), QString(), 0);
    switch (code) {
    case 2:
        // Asks the device to send the damaged frame again.
        writeControl(NAK);
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("NACK"), 1);
        if (OnTrace)
            OnTrace(99, QStringLiteral("NACK"), 0, 0);
        ++NakCount();
        break;
    case 3:
        // The flag decides what a valid frame means: inside ECR_Response it is an answer and only
        // needs the ACK, otherwise it is a message from the register.
        if (AwaitingAnswer != 0) {
            writeControl(ACK);
            TraceLine(QStringLiteral("RBufProc(3*)"), QStringLiteral("ACK"), 1);
        } else {
            ProcessEcrFrame(ReceivedFrame);
        }
        break;
    case 4:
        if (LastControlChar == ENQ) {
            writeControl(ACK);
            TraceLine(QStringLiteral("RBufProc(4*)"), QStringLiteral("ACK"), 1);
        } else if (LastControlChar == NAK) {
            if (OnTrace)
                OnTrace(99, QStringLiteral("NACK"), 0, 0);
            ++NakCount();
        } else if (LastControlChar == CAN) {
            if (OnTrace)
                OnTrace(99, QStringLiteral("CANCEL"), 0, 0);
            ++CancelCount();
        }
        break;
    default:
        break;
    }
    TraceLine(QStringLiteral("RBufProc(-)"), QString(), 0);
}

// Splits ReceivedFrame into three hexadecimal status fields and the answer text. With the decode
// of this class, "00/04/00/12" sets PaperEnd, which turns code 0 into 251, and the error text ends
// in " [251 FBH]". All is reset first, because a short frame may lack some fields.
void TMicrelecDM::ParseAnswer()
{
    StatusCode = 0;
    StatusByte2 = 0;
    StatusByte3 = 0;
    FiscalMemoryOffline = PrinterOffline = PrinterTimeout = PaperEnd = FatalError = BusyFlag = 0;
    FiscalMemoryFull = PaymentPhaseFlag = ReceiptOpenFlag = 0;
    AnswerText.clear();

    QString text = ConvertCodePage(ReceivedFrame, CodePageWindowsGreek);
    QString field;
    // The '$' makes ParseNumber read the field as hexadecimal.
    if (takeField(text, field))
        StatusCode = quint8(ParseNumber(u'$' + field) & 0xFF);
    if (takeField(text, field))
        StatusByte2 = quint8(ParseNumber(u'$' + field) & 0xFF);
    if (takeField(text, field))
        StatusByte3 = quint8(ParseNumber(u'$' + field) & 0xFF);
    // The check digits are still at the end, behind the last '/', where AnswerField does not
    // return them.
    AnswerText = text;

    DecodeStatus();
    ReceiptOpen = ReceiptOpenFlag;
    // Appended after DecodeStatus, which sets LastError afresh and would wipe the addition.
    if (StatusCode == 252 || StatusCode == 253 || StatusCode == 255)
        LastError.Text += QStringLiteral("\r\n")
            + QCoreApplication::translate("TMicrelecDM", "Απαιτείται επέμβαση εξουσιοδοτημένου τεχνικού");
    // 158 and BusyCode are not marked as failures, since the send loops treat them as a reason to
    // try again.
    if (StatusCode != 0 && StatusCode != 158 && StatusCode != BusyCode) {
        LastError.Failed = 1;
        LastError.Code = StatusCode;
        LastError.Text += QString::asprintf(" [%3d %2.2XH]", int(StatusCode), unsigned(StatusCode));
        if (OnErrorShown)
            OnErrorShown();
    }
}

// Handles a message the register sends by itself: drops the three status fields, sorts out
// repeats, calls the handler for the event letter and acknowledges. A frame without a known event
// is acknowledged all the same.
void TMicrelecDM::ProcessEcrFrame(const QByteArray &data)
{
    AnswerText = ConvertCodePage(data, CodePageWindowsGreek);
    QString field;
    for (int i = 0; i < 3; ++i)
        takeField(AnswerText, field);
    QString repeat;
    takeField(AnswerText, repeat);
    // Marker "00" is a first sending and is remembered. With another marker, a text equal to the
    // remembered one is emptied, so the event is not handled twice but still gets its ACK. The
    // check digits are left out of the comparison because the marker changes them.
    if (repeat == u"00")
        LastEcrFrame = AnswerText;
    else if (UpToLastChar(u'/', LastEcrFrame) == UpToLastChar(u'/', AnswerText))
        AnswerText.clear();

    const QString event = AnswerField(1);
    if (event.size() == 1) {
        switch (event.at(0).unicode()) {
        case u'0':
        case u'1':
        case u'2':
            ECR_Closure();
            break;
        case u'?':
            // A query is acknowledged before it is answered, and the return skips the common ACK
            // below. The other events get their ACK after their handler has run.
            writeControl(ACK);
            TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"), 1);
            AnswerItemQuery();
            return;
        case u'C':
        case u'I':
        case u'O':
        case u'P':
            ECR_Payment();
            break;
        case u'D':
        case u'M':
            ECR_Discount();
            break;
        case u'R':
        case u'S':
        case u'V':
            ECR_Sale();
            break;
        default:
            break;
        }
    }
    writeControl(ACK);
    TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ACK"), 1);
}

namespace {
// The device's error texts by status code, as the device documentation gives them.
constexpr TMicrelecStatusText StatusTexts[] = {
    {10, u"Δεν έχει ορισθεί κωδiκός χειριστή POS "},
    {12, u"Λανθασμένος κωδικός κίνησης πληρωμής"},
    {16, u"Ανοιχτή ημέρα\r\nΠροχωρήστε σε έκδοση Z-Report"},
    {17, u"Δεν επιτρέπεται αλλαγή ημερομηνίας / ώρας (clock jumber)"},
    {20, u"Υπάρχει ανοικτή απόδειξη\r\nΠροχωρήστε σε Έκδοση Ανοικτής Απόδειξης"},
    {23, u"Δεν συμφωνεί το ΦΠΑ(%) με αυτό του τμήματος"},
    {25, u"Cannot execute with online active"},
    {100, u"Η ποσότητα υπερβαίνει το επιτρεπτό όριο"},
    {101, u"Η τιμή υπερβαίνει το επιτρεπτό όριο"},
    {104, u"Υπάρχει ανοικτή απόδειξη με ανοικτή είσπραξη\r\nΠροχωρήστε σε έκδοση Ανοικτής Απόδειξης"},
    {108, u"Δεν υπάρχει ανοικτή απόδειξη"},
    {115, u"Υπάρχει ανοικτή απόδειξη"},
    {116, u"A cash in/out receipt is open"},
    {120, u"Λανθασμένος κωδικός τμήματος"},
    {124, u"Μηδενική αξία πώλησης"},
    {126, u"Ο αριθμός των πωληθέντων ειδών υπερβαίνει το επιτρεπτό όριο\r\nΠροχωρήστε σε πληρωμή και έκδοση απόδειξης"},
    {250, u"Printer TimeOut\r\nΕλέγξτε το κάλυμμα/κεφαλή του εκτυπωτή"},
    {251, u"Τέλος χαρτιού"},
    {252, u"Πληρότητα φορολογικής μνήμης"},
    {253, u"Σφάλμα επικοινωνίας με τη φορολογική μνήμη (FISCAL OFFLINE)"},
    {254, u"Ο εκτυπωτής δεν ανταποκρίνεται (PRINTER OFFLINE)\r\nΚλείστε τον διακόπτη και ανοίξτε τον πάλι"},
    {255, u"Σημαντικό σφάλμα (FATAL ERROR)"},
};
} // namespace

void TMicrelecDM::DecodeStatus()
{
    // Each flag is one bit: a second byte of 41 hexadecimal sets FiscalMemoryOffline (bit 6) and
    // BusyFlag (bit 0).
    FiscalMemoryOffline = (StatusByte2 >> 6) & 1;
    PrinterOffline = (StatusByte2 >> 4) & 1;
    PrinterTimeout = (StatusByte2 >> 3) & 1;
    PaperEnd = (StatusByte2 >> 2) & 1;
    FatalError = (StatusByte2 >> 1) & 1;
    BusyFlag = StatusByte2 & 1;
    FiscalMemoryFull = (StatusByte3 >> 7) & 1;
    PaymentPhaseFlag = (StatusByte3 >> 4) & 1;
    ReceiptOpenFlag = (StatusByte3 >> 2) & 1;
    // Has to come before the text lookup, which needs the final code.
    deriveStatusCode();
    LastError = TPointOfSalesError();
    LastError.Text = MicrelecStatusText(StatusTexts, StatusCode);
}

// Gives an answer with code 0 but a raised flag an error code of its own. The order of the table
// is the priority: with PaperEnd and FatalError both set the result is 251, as the code is no
// longer 0 at the later entries. A code the device sent itself is kept.
void TMicrelecDM::deriveStatusCode()
{
    const std::pair<quint8, quint8> derived[] = {{PaperEnd, 251},       {PrinterTimeout, 250},
                                                 {FatalError, 255},     {PrinterOffline, 254},
                                                 {FiscalMemoryOffline, 253}, {FiscalMemoryFull, 252}};
    for (const auto &[flag, code] : derived) {
        if (StatusCode == 0 && flag != 0)
            StatusCode = code;
    }
}

QString MicrelecStatusText(std::span<const TMicrelecStatusText> texts, int code)
{
    for (const TMicrelecStatusText &text : texts) {
        if (text.Code == code)
            return QString::fromUtf16(text.Text);
    }
    // An unlisted code gives an empty text; ParseAnswer then still adds the number in brackets for
    // an error.
    return QString();
}
