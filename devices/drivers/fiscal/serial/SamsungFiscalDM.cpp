// The SAM4S link (frames, check digits, ENQ/ACK/NAK, the answer wait and the
// split of the receive buffer) and the operations of the ER-420M fiscal
// printer with the differences of the other models of the table.
#include "SamsungFiscalDM.h"

#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <QCoreApplication>

#include <cmath>

namespace samsungfiscal {

// The first row is the model taken by the constructor that gets only a parent, so it has to stay
// in front.
constexpr TSamsungModel Models[] = {
    {127, "TSamsungER420FiscalDM", u"SAM4S ER-420M Fiscal", 2, false, 36, 24, u"ΓΩ", 216, false, false, false, false},
    {26, "TSamsungER420OnLineDM", u"SAM4S ER-420M On-Line", 1, false, 36, 24, u"ΓΩ", 216, false, false, false, false},
    {27, "TSamsungER420BatchDM", u"SAM4S ER-420M Batch", 0, false, 36, 24, u"ΓΩ", 216, false, false, false, false},
    {137, "TSamsungER420v3FiscalDM", u"SAM4S ER-420M ver3.1 Fiscal", 2, true, 36, 24, u"ΓΩ", 216, false, false, false,
     false},
    {128, "TSamsungER5240FiscalDM", u"SAM4S ER-5240 Fiscal", 2, false, 36, 24, u"ΧΩ", 540, false, false, false, false},
    {135, "TSamsungER380FiscalDM", u"SAM4S ER-380 Fiscal", 2, false, 36, 24, u"ΓΩ", 216, true, false, false, false},
    {145, "TSamsungER380NewFiscalDM", u"SAM4S ER-380 Fiscal (2011)", 2, true, 36, 24, u"ΓΩ", 216, true, true, true,
     false},
    {155, "TSamsungER230EJFiscalDM", u"SAM4S ER-230 EJ Fiscal", 2, true, 30, 32, u"ΓΩ", 216, true, false, false, true},
};

// Codes 97 to 99 are set by SendCommand itself, for a missing ACK to the ENQ, a missing ACK to the
// frame and a missing answer. Other codes come from field 1 of the device's answer.
constexpr TSerialErrorText SamsungErrorTexts[] = {
    {1, u"Λανθασμένο ΦΠΑ"},
    {2, u"Κωδικός είδους εκτός ορίων"},
    {3, u"Κωδικός χειριστή εκτός ορίων"},
    {4, u"Communication Packet Error"},
    {5, u"Sequence  Error"},
    {6, u"MCR Error"},
    {97, u"Δεν επικοινωνεί"},
    {98, u"Δεν επικοινωνεί"},
    {99, u"Δεν επικοινωνεί"},
};

// The device's codes of the Greek capitals that have no Latin look-alike.
constexpr std::pair<char16_t, char16_t> DeviceLetters[] = {
    {0x14, u'Γ'}, {0x15, u'Δ'}, {0x16, u'Θ'}, {0x17, u'Λ'}, {0x18, u'Ξ'},
    {0x19, u'Π'}, {0x1B, u'Σ'}, {0x1C, u'Φ'}, {0x1D, u'Ψ'}, {0x1E, u'Ω'},
};

// Handed to the frame splitter to recognise the bytes that stand alone outside a frame.
bool isControl(quint8 byte)
{
    return byte == TSamsungER420FiscalDM::ENQ || byte == TSamsungER420FiscalDM::ACK
        || byte == TSamsungER420FiscalDM::NAK;
}

// The day comes first here, as the fiscal memory report takes it: 5 March 2024 gives 050324. The
// dates in the device's answers are read the other way round, as yyMMdd.
QString ddmmyy(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("ddMMyy"));
}

// Through code page id (capitals), back as the program's text.
QString inCapitals(const QString &text)
{
    return ConvertCodePage(ConvertCodePage(text, CodePageWindowsCapitals), CodePageWindowsGreek);
}

} // namespace samsungfiscal

using namespace samsungfiscal;

std::span<const TSamsungModel> SamsungModels()
{
    return Models;
}

// The result points into the static table, so it stays valid and must not be deleted. An unknown
// code gives null, which the caller has to test.
const TSamsungModel *FindSamsungModel(qint32 code)
{
    for (const TSamsungModel &model : Models) {
        if (model.Code == code)
            return &model;
    }
    return nullptr;
}

TSamsungER420FiscalDM::TSamsungER420FiscalDM(QObject *parent) : TSamsungER420FiscalDM(Models[0], parent) {}

TSamsungER420FiscalDM::TSamsungER420FiscalDM(const TSamsungModel &model, QObject *parent)
    : TSerialFiscalDM(parent), Model(model)
{
    // Both the building of commands and AnswerField use this byte, so it must be set before the
    // first exchange.
    FieldSeparator = model.AltSeparator ? 0x0F : 0x1C;
    m_settings.ModelCode = model.Code;
    ModelName = QString::fromUtf16(model.ModelName);
    m_settings.Mode = model.Mode;
    DepartmentCount = model.DepartmentCount;
    PrintWidth = model.PrintWidth;
    DescriptionWidth = 18;
    ParamFormKind = 7;
    Capabilities = 32;
    DefaultParams = serialDefaults(6);
}

TSamsungER420FiscalDM::~TSamsungER420FiscalDM() = default;

// Amounts travel as whole hundredths: 12.34 goes out as 1234.
QString TSamsungER420FiscalDM::FormatAmount(double value)
{
    return FloatToStrWithSeparator(RoundDecimals(0, value * 100), u'.');
}

// Quantities keep up to three decimals with a point: 1.23456 goes out as 1.235.
QString TSamsungER420FiscalDM::FormatQuantity(double value)
{
    return FloatToStrWithSeparator(RoundDecimals(3, value), u'.');
}

// The sum wraps at 256 before the remainder is taken: bytes adding up to 300 leave 44 and give
// "44", not "00". Padding keeps the result at two digits, so a sum of 100 gives "00".
QByteArray TSamsungER420FiscalDM::CheckDigits(const QByteArray &text)
{
    quint8 sum = 0;
    for (const char c : text)
        sum = quint8(sum + quint8(c));
    return QByteArray::number(sum % 100).rightJustified(2, '0');
}

// The size test comes first because data shorter than two characters has no check digits to
// compare.
bool TSamsungER420FiscalDM::CheckFrame(const QByteArray &data)
{
    return data.size() >= 2 && data.right(2) == CheckDigits(data.left(data.size() - 2));
}

// The digits cover only the text, not STX or ETX. With separator 1C the command H sums to 72 + 28
// = 100, so it goes as STX, H, 1C, "00", ETX.
QByteArray TSamsungER420FiscalDM::Frame(const QByteArray &text)
{
    return char(STX) + text + CheckDigits(text) + char(ETX);
}

// The replacement letters lie far above the device codes, so a character already converted cannot
// match again later in the inner loop.
QString TSamsungER420FiscalDM::DeviceToWindowsText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        for (const auto &[code, letter] : DeviceLetters) {
            if (c.unicode() == code)
                c = QChar(letter);
        }
    }
    return result;
}

QString TSamsungER420FiscalDM::ErrorTextOf(qint32 code)
{
    return errorText(SamsungErrorTexts, code, QString());
}

// Fields count from 1, and a field exists only when a separator closes it. With | as the
// separator, "0|A|12|" gives "12" for field 3 and an empty text for field 4. An empty result can
// therefore mean an empty field or a missing one. The text is cut from ReceivedFrame, which the
// next parse clears.
QString TSamsungER420FiscalDM::AnswerField(int n) const
{
    if (n < 1)
        return QString();
    const char separator = char(FieldSeparator);
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype next = ReceivedFrame.indexOf(separator, start);
        if (next < 0)
            return QString();
        start = next + 1;
    }
    const qsizetype end = ReceivedFrame.indexOf(separator, start);
    if (end < 0)
        return QString();
    return ConvertCodePage(ReceivedFrame.mid(start, end - start), CodePageWindowsGreek);
}

// An empty or non-numeric field returns 0 with ok false, so a caller must look at ok to tell it
// from a real 0.
qint32 TSamsungER420FiscalDM::answerNumber(int n, bool *ok) const
{
    return AnswerField(n).trimmed().toInt(ok);
}

// Every field is closed by a separator, the last one too: with | as the separator, p and "1" give
// "p|1|", and a command without fields is just "H|".
QString TSamsungER420FiscalDM::command(QChar letter, std::initializer_list<QString> fields) const
{
    const QChar separator(FieldSeparator);
    QString text = QString(letter) + separator;
    for (const QString &field : fields)
        text += field + separator;
    return text;
}

// ENQ must be acknowledged before the frame goes, and the frame before the answer is awaited; the
// first step that fails sets its code and skips the others. In mode 1 no answer is awaited: the
// call can succeed with Answered false, which is why the reading methods test Answered before they
// touch the fields.
bool TSamsungER420FiscalDM::SendCommand(const QString &text)
{
    bool result = false;
    {
        const TExchangeScope scope(*this, TExchangeScope::Detach, {CommandBusy});
        LastError = TPointOfSalesError();
        Answered = false;
        // Locals are destroyed in reverse order, so SetErrorText runs at the end of the block, on
        // the final error code and before the exchange scope goes.
        struct TErrorTextAtEnd
        {
            TSamsungER420FiscalDM &driver;
            ~TErrorTextAtEnd() { driver.SetErrorText(); }
        } atEnd{*this};
        const QByteArray frame = Frame(ConvertCodePage(text, CodePageWindowsGreek));
        if (!SendOK(QByteArray(1, char(ENQ))))
            LastError.Code = 97;
        else if (!SendOK(frame))
            LastError.Code = 98;
        else if (Settings().Mode != 1 && !ECR_Response())
            LastError.Code = 99;
    }
    // Read after the block because SetErrorText, which reports the error code, has only then run.
    result = LastError.Failed == 0;
    return result;
}

// While IgnoreSequenceError is set, code 5 is not reported, so the command that got it does not
// fail on that account.
void TSamsungER420FiscalDM::SetErrorText()
{
    if (IgnoreSequenceError != 0 && LastError.Code == 5)
        return;
    reportErrorCode(SamsungErrorTexts, QString());
}

// Only an ACK counts as success. Any other control byte ends the attempt at once and the bytes are
// sent again, three times at most, each with an emptied buffer and a new timer.
bool TSamsungER420FiscalDM::SendOK(const QByteArray &bytes)
{
    TraceLine(QStringLiteral("SendOK(+)"), QString(), 0);
    const qint64 wait = State == PosDriverState::Communicating ? AckWaitTicks : 9;
    bool succeeded = false;
    for (int attempt = 0; attempt < 3 && !succeeded; ++attempt) {
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, wait);
        writeBytes(bytes);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(bytes), 1);
        quint32 code = 0;
        for (;;) {
            readAvailable();
            code = ParseReceiveBuffer();
            // The handler replies before the loop decides, so an ENQ from the device gets its ACK
            // and then ends this attempt. A complete frame is also answered here, but the wait for
            // a control byte goes on.
            if (code >= 2)
                HandleReceiveCode(code, 1);
            if (code == 4 || TimerExpired(timer))
                break;
            ComPort->ProcessEvents();
        }
        if (code == 4)
            succeeded = LastControlChar == ACK;
        else
            traceTimeout(QStringLiteral("SendOK(*)"));
    }
    TraceLine(QStringLiteral("SendOK(-)"), succeeded ? QStringLiteral("ok") : QStringLiteral("*** ERROR "), 0);
    return succeeded;
}

// Waits for one good frame without sending the command again. A damaged frame is refused by
// HandleReceiveCode and the wait continues on the same timer. The return value says only that an
// answer came: an error the device reports in it is left in LastError.Code.
bool TSamsungER420FiscalDM::ECR_Response()
{
    TraceLine(QStringLiteral("ECR_Response(+)"), QString(), 0);
    // This flag makes HandleReceiveCode acknowledge the frame as the awaited answer instead of
    // passing it to ProcessEcrFrame.
    const TExchangeScope waiting(*this, TExchangeScope::Keep, {WaitingResponse});
    TTickTimer timer;
    NewTimer(timer, ResponseWaitTicks);
    for (;;) {
        readAvailable();
        const quint32 code = ParseReceiveBuffer();
        if (code >= 2)
            HandleReceiveCode(code, 1);
        if (code == 3) {
            TraceLine(QStringLiteral("ECR_Response(-)"), QStringLiteral("ok"), 0);
            Answered = true;
            bool ok = false;
            const qint32 error = answerNumber(1, &ok);
            // A first field that is not a number counts as no error.
            LastError.Code = ok ? error : 0;
            return true;
        }
        if (TimerExpired(timer))
            break;
        ComPort->ProcessEvents();
    }
    commEvent(QStringLiteral("SKIP"));
    ++TimeoutCount();
    TraceLine(QStringLiteral("ECR_Response(-)"), QStringLiteral("*** ERROR"), 0);
    return false;
}

// Results used by the callers: 2 a damaged frame, 3 a complete frame in ReceivedFrame, 4 a control
// byte in LastControlChar. Both are cleared on each outer call, so an answer's fields must be read
// before the next parse.
quint32 TSamsungER420FiscalDM::ParseReceiveBuffer()
{
    const quint32 baseResult = T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    // A nested call must not clear the frame that the outer call is still filling, so it leaves
    // with the base result.
    if (ParseActive != 0)
        return baseResult;
    const TExchangeScope parsing(*this, TExchangeScope::Keep, {ParseActive});
    ReceivedFrame.clear();
    LastControlChar = 0;
    const quint32 result =
        parsePasses([this] { return takeStxFrame(isControl, false, ReceivedFrame, CheckFrame); });
    traceParse(result, ReceivedFrame);
    return result;
}

// Sends the reply the link needs for what was parsed. An ACK needs none: SendOK finds it in
// LastControlChar.
void TSamsungER420FiscalDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    TraceLine(QStringLiteral("RBufProc(+)"), QString(), 0);
    if (code == 2) {
        refuseFrame(NAK);
    } else if (code == 3) {
        if (WaitingResponse != 0)
            writeControl(ACK, QStringLiteral("ACK"));
        else
            ProcessEcrFrame();
    } else if (code == 4) {
        if (LastControlChar == ENQ) {
            writeControl(ACK, QStringLiteral("ACK"));
        } else if (LastControlChar == NAK) {
            countNak();
        }
    }
    TraceLine(QStringLiteral("RBufProc(-)"), QString(), 0);
}

// Takes frames that arrive while no answer is awaited: a 3 in field 5 is refused with NAK,
// anything else is acknowledged.
void TSamsungER420FiscalDM::ProcessEcrFrame()
{
    if (AnswerField(5) == u"3")
        writeControl(NAK, QStringLiteral("NACK"));
    else
        writeControl(ACK, QStringLiteral("ACK"));
}

bool TSamsungER420FiscalDM::IsConnected()
{
    // An exchange under way is taken as proof of connection; a query sent now would cut into it.
    if (CommandBusy != 0)
        return true;
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    return ReadFiscalNumber();
}

bool TSamsungER420FiscalDM::ReadDateTime()
{
    if (!SendCommand(command(u'F')))
        return false;
    if (!Answered)
        return true;
    // Qt reads a two-digit year as 19xx, so a century is added: 240305 parses as 1924 and becomes
    // 5 March 2024.
    const QDate date = QDate::fromString(AnswerField(4).trimmed(), QStringLiteral("yyMMdd")).addYears(100);
    const QTime time = QTime::fromString(AnswerField(5).trimmed(), QStringLiteral("HHmm"));
    if (!date.isValid() || !time.isValid())
        return false;
    DeviceDateTime = QDateTime(date, time);
    return true;
}

bool TSamsungER420FiscalDM::ReadFiscalNumber()
{
    if (!SendCommand(command(u'H')))
        return false;
    // The model's prefix is added only at protocol level 0. ReadFirmwareVersion determines that
    // level, so the number read here depends on whether it has run before.
    if (Answered)
        FiscalNumber = (ProtocolLevel == 0 ? QString::fromUtf16(Model.FiscalPrefix) : QString()) + AnswerField(4);
    return true;
}

bool TSamsungER420FiscalDM::ReadReceiptNumbers()
{
    if (!SendCommand(command(u'i')))
        return false;
    if (!Answered)
        return true;
    bool ok = false;
    const QString open = AnswerField(9).trimmed();
    const qint32 number = open.toInt(&ok);
    if (!ok)
        return false;
    // Field 9 is the number of the open receipt, or 0 when none is open. With 15 open, the next
    // number is 15 and the last 14; once the device reports 0, 15 moves to LastReceiptNo and
    // NextReceiptNo is emptied.
    if (number != 0) {
        ReceiptOpen = 1;
        NextReceiptNo = open;
        LastReceiptNo = QString::number(number - 1);
    } else {
        ReceiptOpen = 0;
        if (!NextReceiptNo.isEmpty()) {
            LastReceiptNo = QString::number(NextReceiptNo.trimmed().toInt());
            NextReceiptNo.clear();
        }
    }
    return true;
}

bool TSamsungER420FiscalDM::ReadDateAndNumbers()
{
    if (!T_PointOfSalesDM::ReadDateAndNumbers() || !SendCommand(command(u'x')))
        return false;
    if (!Answered)
        return true;
    // Dates before 2000 (the device's years 00 to 99 are 2000 to 2099).
    const QDate date =
        QDate::fromString(AnswerField(4).trimmed().rightJustified(6, u'0'), QStringLiteral("yyMMdd")).addYears(100);
    // Padding restores leading zeros lost in the answer: 930 becomes 0930, half past nine.
    const QTime time = QTime::fromString(AnswerField(5).trimmed().rightJustified(4, u'0'), QStringLiteral("HHmm"));
    bool ok = false;
    const qint32 zNumber = AnswerField(6).trimmed().toInt(&ok);
    // All three values are checked before any is stored, so the date and number of the last Z
    // always belong to the same answer.
    if (!date.isValid() || !time.isValid() || !ok)
        return false;
    LastZDateTime = QDateTime(date, time);
    LastZNumber = zNumber;
    return true;
}

bool TSamsungER420FiscalDM::ReadFirmwareVersion()
{
    const bool result = SendCommand(command(u'I'));
    if (result && Answered) {
        FirmwareVersion = AnswerField(4);
        // A text comparison, as the device's makers compare versions: "10.1" is below "2.2".
        ProtocolLevel = FirmwareVersion.toLatin1() >= QByteArrayLiteral("2.2") ? 1 : 0;
    }
    // The model's setting wins over the version read, even when the command failed or brought no
    // answer.
    if (Model.ForceProtocolLevel)
        ProtocolLevel = 1;
    // SendItemLine uses this flag to decide whether a fractional quantity may be sent as it is.
    ExactQuantity = ProtocolLevel > 0 ? 1 : 0;
    return result;
}

// Reads the one department whose number the caller has put in DepRec.Number. A VAT index that is
// not a number is stored as 0 and makes the call fail, although the name has already been
// replaced.
bool TSamsungER420FiscalDM::ReadDepartments()
{
    if (!SendCommand(command(u'A', {QString::number(DepRec.Number)})))
        return false;
    if (!Answered)
        return true;
    DepRec.Name = DeviceToWindowsText(AnswerField(5)).left(19);
    bool ok = false;
    DepRec.VatIndex = AnswerField(8).trimmed().toInt(&ok);
    if (!ok)
        DepRec.VatIndex = 0;
    return ok;
}

bool TSamsungER420FiscalDM::ReadVatRates(TArrVatData &rates)
{
    const bool result = SendCommand(command(u'E'));
    if (!result || !Answered)
        return result;
    rates.resize(6);
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        // Fields 4 to 7 hold rates 1 to 4 in hundredths of a percent: 2400 becomes 24.0. An
        // unreadable field gives 0.
        const qint32 hundredths = AnswerField(i + 3).trimmed().toInt(&ok);
        rates[i] = ok ? hundredths / 100.0 : 0.0;
    }
    rates[5] = 0;
    return result;
}

bool TSamsungER420FiscalDM::FetchHeaderLines()
{
    const bool result = SendCommand(command(u'C'));
    if (!result || !Answered)
        return result;
    HeaderLines.Clear();
    for (int i = 1; i <= 6; ++i)
        HeaderLines.SetLine(i, TPosLine{AnswerField(i + 3), 1}, 0);
    return result;
}

bool TSamsungER420FiscalDM::FetchCommentLines()
{
    const bool result = SendCommand(command(u'D'));
    if (!result || !Answered)
        return result;
    CommentLines.Clear();
    FooterLines.Clear();
    for (int i = 1; i <= 3; ++i) {
        CommentLines.SetLine(i, TPosLine{AnswerField(i), 1}, 0);
        FooterLines.SetLine(i, TPosLine{AnswerField(i + 3), 1}, 0);
    }
    return result;
}

// CommandBusy is held around the whole report, so an IsConnected call during the long wait returns
// at once. Models with SequenceTolerantReports also let a sequence error pass here.
bool TSamsungER420FiscalDM::report(const QString &text)
{
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    if (!Model.SequenceTolerantReports)
        return SendCommand(text);
    const TExchangeScope tolerant(*this, TExchangeScope::Keep, {IgnoreSequenceError});
    return SendCommand(text);
}

bool TSamsungER420FiscalDM::PrintXReport()
{
    // Only this call gets the model's longer wait for an answer. The result is kept in a variable
    // so that the old wait is restored before returning, after a failure too.
    const qint32 saved = ResponseWaitTicks;
    ResponseWaitTicks = Model.ReportWaitTicks;
    const bool result = report(command(u'p', {QStringLiteral("1")}));
    ResponseWaitTicks = saved;
    return result;
}

bool TSamsungER420FiscalDM::PrintZReport()
{
    const qint32 saved = ResponseWaitTicks;
    ResponseWaitTicks = Model.ReportWaitTicks;
    const bool result = report(command(u'q', {QStringLiteral("1")}));
    ResponseWaitTicks = saved;
    return result;
}

bool TSamsungER420FiscalDM::PrintXReportNo(qint32 kind)
{
    return report(command(u'p', {QString::number(kind)}));
}

bool TSamsungER420FiscalDM::PrintZReportNo(qint32 kind)
{
    return report(command(u'q', {QString::number(kind)}));
}

bool TSamsungER420FiscalDM::PrintClerkReport(qint32 clerk)
{
    Q_UNUSED(clerk);
    return report(command(u'p', {QStringLiteral("5")}));
}

bool TSamsungER420FiscalDM::PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to)
{
    return report(command(u't', {ddmmyy(from), ddmmyy(to)}));
}

bool TSamsungER420FiscalDM::PrintFiscalMemoryByZ(qint32 from, qint32 to)
{
    return report(command(u'u', {QString::number(from), QString::number(to)}));
}

bool TSamsungER420FiscalDM::OpenDrawer()
{
    return SendCommand(command(u'c'));
}

bool TSamsungER420FiscalDM::FeedPaper(qint32 lines)
{
    // Zero and one have commands of their own; any other count sends nothing and returns true.
    if (lines == 0)
        return SendCommand(command(u'd'));
    if (lines == 1)
        return SendCommand(command(u'g'));
    return true;
}

// Six fields always go, comment lines first and footer lines after them, because a line is known
// only by its place.
QString TSamsungER420FiscalDM::footerCommand()
{
    const QChar separator(FieldSeparator);
    QString text = QStringLiteral("T") + separator;
    for (int i = 1; i <= 3; ++i)
        text += CommentLines.GetLine(i, true, 0).Text + separator;
    for (int i = 1; i <= 3; ++i)
        text += FooterLines.GetLine(i, true, 2).Text + separator;
    return text;
}

bool TSamsungER420FiscalDM::ProgramFooterLines()
{
    return SendCommand(footerCommand());
}

bool TSamsungER420FiscalDM::SendCommentLines()
{
    return SendCommand(footerCommand());
}

bool TSamsungER420FiscalDM::ProgramHeader()
{
    QString text = QStringLiteral("S") + QChar(FieldSeparator);
    for (int i = 1; i <= 6; ++i) {
        // With ShortHeader only the existing lines go, cut to 16 characters; otherwise all six go,
        // cut to 32.
        if (Model.ShortHeader) {
            if (i <= HeaderLines.Count())
                text += HeaderLines.GetLine(i, true, 2).Text.left(16) + QStringLiteral("SEP");
        } else {
            text += HeaderLines.GetLine(i, true, 2).Text.left(32) + QStringLiteral("SEP");
        }
    }
    return SendCommand(text);
}

bool TSamsungER420FiscalDM::ProgramDepartments() { return true; }
bool TSamsungER420FiscalDM::ProgramPlu() { return true; }
bool TSamsungER420FiscalDM::ProgramVatRates(const TArrVatData &) { return true; }
bool TSamsungER420FiscalDM::CutPaper() { return true; }
bool TSamsungER420FiscalDM::PrintTextLine(const QString &, quint8) { return true; }

bool TSamsungER420FiscalDM::SendItemLine(QChar kind, const TFiscCmdRec &line)
{
    // The conversion to capitals comes before the cut, so the limit applies to the text as it is
    // sent.
    const QString description = Model.CapitalDescriptions ? inCapitals(line.Description).left(12)
                                                           : line.Description.left(DescriptionWidth);
    const bool whole = line.Quantity == std::floor(line.Quantity);
    QString text = QChar(GraveCommand) + QChar(FieldSeparator);
    const QChar separator(FieldSeparator);
    text += QString(kind) + separator + QString::number(line.Department) + separator;
    // Without ExactQuantity a fractional quantity is replaced by one piece at the line's value:
    // 1.5 at 2.00 with a value of 3.00 goes as 1 and 300, not as 1.5 and 200.
    if (ExactQuantity != 0 || whole)
        text += FormatQuantity(line.Quantity) + separator + FormatAmount(line.Price) + separator;
    else
        text += QStringLiteral("1") + separator + FormatAmount(line.Value) + separator;
    text += description + separator;
    return SendCommand(text);
}

// The sign is dropped, so -2.50 and 2.50 both go as 250. The last field tells a discount on the
// line (0) from one on the subtotal (1).
bool TSamsungER420FiscalDM::sendDiscount(double value, const QString &kind)
{
    return SendCommand(command(u'a', {FormatAmount(std::abs(value)), QStringLiteral("0"), QStringLiteral("2"), kind}));
}

bool TSamsungER420FiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
        return SendItemLine(u'S', line);
    case FiscalLineKind::Refund:
        return SendItemLine(u'R', line);
    case FiscalLineKind::Void:
        return SendItemLine(u'V', line);
    case FiscalLineKind::Discount:
        return sendDiscount(line.Value, QStringLiteral("0"));
    default:
        return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TSamsungER420FiscalDM::SubtotalDiscount(const QString &, double amount)
{
    return sendDiscount(amount, QStringLiteral("1"));
}

bool TSamsungER420FiscalDM::Payment(const QString &, qint32 kind, qint32, const QString &, const QString &,
                                    bool useDefaultNames, double amount)
{
    // The default kinds are renumbered for the device: 2 becomes 4, 3 to 5 become 2, and 6 becomes
    // 3. The else branches matter: without them a 2 just turned into 4 would be turned back into
    // 2.
    if (useDefaultNames) {
        if (kind == 2)
            kind = 4;
        else if (kind >= 3 && kind <= 5)
            kind = 2;
        else if (kind == 6)
            kind = 3;
    }
    // A kind outside 1 to 6 is sent as 1.
    if (kind < 1 || kind > 6)
        kind = 1;
    return SendCommand(command(u'b', {QString::number(kind), FormatAmount(amount)}));
}

// Asks for the open receipt and its balance, then pays the balance with kind 1: a balance field of
// 1250 is paid as 12.50. With no receipt open nothing is paid and the query's result is returned.
bool TSamsungER420FiscalDM::EndReceipt()
{
    bool result = SendCommand(command(u'i'));
    if (result && Answered) {
        bool numberOk = false;
        bool balanceOk = false;
        const qint32 receipt = answerNumber(9, &numberOk);
        // Both fields are read before Payment, whose own exchange replaces ReceivedFrame.
        const qint32 balance = answerNumber(10, &balanceOk);
        if (numberOk && balanceOk && receipt > 0) {
            result = Payment(QString(), 1, 0, QString(), QString(), true, balance / 100.0);
            if (result)
                LastReceiptNo = QString::number(receipt);
        }
    }
    // The comment lines belong to the receipt just ended. Sending the footer again without them
    // keeps them off the next one; the outcome of that command does not change the result.
    CommentLines.Clear();
    ProgramFooterLines();
    return result;
}

bool TSamsungER420FiscalDM::CloseReceiptCash()
{
    // The qualified name calls this class's version even if a derived class overrides EndReceipt.
    return TSamsungER420FiscalDM::EndReceipt();
}

bool TSamsungER420FiscalDM::CancelReceipt()
{
    return SendCommand(command(u'f'));
}
