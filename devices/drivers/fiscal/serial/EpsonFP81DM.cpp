// The Epson FP81/FP90/FPH6000: the numbered-command link, the receipt, the
// reports and the transfer of the electronic journal after a Z report.
#include "EpsonFP81DM.h"

#include "devices/drivers/fiscal/micrelec/ZReportForm.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <algorithm>

namespace epsonfp81 {

// Codes with no row, such as 28 and 36, fall to the general text that the callers pass along.
constexpr TSerialErrorText EpsonErrorTexts[] = {
    {1, u"Τέλος χαρτιού"},
    {2, u"Τέλος χαρτιού"},
    {3, u"Το κάλυμμα του εκτυπωτή είναι ανοιχτό"},
    {7, u"Ο εκτυπωτής είναι εκτός λειτουργίας"},
    {8, u"Λάθος πλήκτρο"},
    {9, u""},
    {10, u"Λανθασμένη ημερομηνία"},
    {11, u"Η ακολουθία των εντολών δεν επιτρέπεται"},
    {12, u"Δεν υπάρχουν εγγραφές"},
    {13, u"Η εντολή δεν επιτρέπεται"},
    {14, u"Ο εκτυπωτής δεν έχει προγραμματιστεί με το σειριακό αριθμό"},
    {15, u"Η εντολή έχει εκτελεστεί"},
    {16, u"It sent an index parameter not scheduled"},
    {17, u"Δεν είναι δυνατό να πραγματοποιηθεί η ζητούμενη συναλλαγή"},
    {18, u"Η συναλλαγή δεν μπορεί να πραγματοποιήθεί"},
    {19, u"Η εντολή περιέχει μη επιτρεπτούς χαρακτήρες"},
    {20, u"Το πεδίο είναι μεγάλο"},
    {21, u"Η τιμή είναι εκτός ορίου"},
    {22, u"Απαιτείται προγραμματισμός"},
    {23, u"Κλείσιμο με πληρωμή"},
    {24, u""},
    {25, u"Δεν έχει ορισθεί χρήστης"},
    {26, u"Το ποσό είναι μεγαλύτερο από την αξία της συναλλαγής"},
    {27, u"Το πεδίο τιμών είναι υψηλότερο από το ανώτατο όριο που έχει προγραμματιστεί"},
    {29, u"Δεν υπαρχει χαρτί"},
    {30, u"Λασθασμένος κωδικός ελέγχου"},
    {31, u""},
    {32, u""},
    {33, u"Απαιτείται έκδοση Ζ"},
    {34, u"Η μεταφορά του ηλεκτρονικού ημερολογίου είναι υποχρεωτική"},
    {35, u""},
    {37, u"Υπάρχει χαρτί στον εκτυπωτή"},
};

// A link failure: no good answer after three attempts.
constexpr qint32 LinkFailure = 98;

// The width is a minimum: a longer number is not cut, so digits(123, 2) gives three characters and
// shifts the fields after it. Callers must keep values within the width and not negative.
QByteArray digits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

// Rounds to whole hundredths before padding: 2.5 in a width of 9 gives "000000250".
QByteArray cents(double value, int width)
{
    return digits(qRound64(RoundDecimals(0, value * 100)), width);
}

// Blanks around the number are allowed. On failure value is set to 0, not left as it was.
bool isNumber(const QByteArray &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

QDateTime ddmmyyhhnn(const QByteArray &text)
{
    // Qt reads a two-digit year as 19xx, hence the added century: "1412260930" is first 1926, then
    // 14 December 2026, 09:30. An invalid date stays invalid through addYears.
    const QDate date = QDate::fromString(QString::fromLatin1(text.left(6)), QStringLiteral("ddMMyy")).addYears(100);
    const QTime time = QTime::fromString(QString::fromLatin1(text.mid(6, 4)), QStringLiteral("HHmm"));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

} // namespace epsonfp81

using namespace epsonfp81;

TEpsonFiscalFP81FDM::TEpsonFiscalFP81FDM(QObject *parent) : TSerialFiscalDM(parent)
{
    m_settings.ModelCode = 143;
    ModelName = QStringLiteral("Epson Fiscal FP81F");
    m_settings.Mode = 2;
    ParamFormKind = 4;
    // Also the width of the text field in the item, discount and payment commands, through
    // paddedText, so changing it moves every field behind the text.
    PrintWidth = 32;
    DepartmentCount = 99;
    PluCount = 1000;
    Capabilities = 0;
    DefaultParams = serialDefaults(9);
}

TEpsonFiscalFP81FDM::~TEpsonFiscalFP81FDM() = default;

QByteArray TEpsonFiscalFP81FDM::CheckDigits(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return digits(sum % 100, 2);
}

// Expects the bytes between STX and ETX, with neither of them included; the last two are the check
// digits of the rest.
bool TEpsonFiscalFP81FDM::CheckFrame(const QByteArray &data)
{
    return data.size() >= 2 && data.right(2) == CheckDigits(data.left(data.size() - 2));
}

// Command "4201" with sequence 1 gives the data "01E4201", whose byte sum is 365, so STX,
// "01E420165" and ETX are sent.
QByteArray TEpsonFiscalFP81FDM::Frame(const QByteArray &command, qint32 sequence)
{
    const QByteArray data = digits(sequence, 2) + 'E' + command;
    return char(STX) + data + CheckDigits(data) + char(ETX);
}

QString TEpsonFiscalFP81FDM::ErrorTextOf(qint32 code)
{
    return errorText(EpsonErrorTexts, code, QStringLiteral("Άγνωστο Σφάλμα"));
}

// LastAnswer has no STX, so position 1 is the first byte of the sequence number. Positions past
// the end give a shorter or empty result.
QByteArray TEpsonFiscalFP81FDM::Positions(int from, int to) const
{
    return from < 1 || to < from ? QByteArray() : LastAnswer.mid(from - 1, to - from + 1);
}

QDateTime TEpsonFiscalFP81FDM::answerDateTime(int from) const
{
    return ddmmyyhhnn(Positions(from, from + 9));
}

// Fails in two ways: no valid answer came, which sets LinkFailure here, or the printer answered
// with an error, which HandleReceiveCode has put in LastError although SendOK returned true. The
// inner block ends before the return so that its closing work is done when the result is read.
bool TEpsonFiscalFP81FDM::SendCommand(const QByteArray &command)
{
    {
        const TExchangeScope scope(*this, TExchangeScope::Detach, {CommandBusy});
        LastError = TPointOfSalesError();
        struct TAtEnd
        {
            TEpsonFiscalFP81FDM &driver;
            ~TAtEnd()
            {
                driver.SetErrorText();
                // Advances once per command, not per attempt, so repeated sends carry the same
                // number. After 99 it returns to 0.
                driver.FrameSequence = (driver.FrameSequence + 1) % 100;
            }
        } atEnd{*this};
        if (!SendOK(Frame(command, FrameSequence))) {
            LastError.Failed = 1;
            LastError.Code = LinkFailure;
        }
    }
    return LastError.Failed == 0;
}

void TEpsonFiscalFP81FDM::SetErrorText()
{
    reportErrorCode(EpsonErrorTexts, QStringLiteral("Άγνωστο Σφάλμα"));
}

// True means only that a well-formed answer arrived; that answer may still report an error.
bool TEpsonFiscalFP81FDM::SendOK(const QByteArray &frame)
{
    TraceLine(QStringLiteral("SendOK(+)"), QString(), 0);
    // Index 4 follows STX, two sequence digits and "E", so these four bytes are the command
    // number. The journal transfer, 3105, is given twenty times the usual wait.
    const qint64 wait = frame.mid(4, 4) == "3105" ? qint64(AnswerWaitTicks) * 20 : AnswerWaitTicks;
    bool succeeded = false;
    for (int attempt = 0; attempt < 3 && !succeeded; ++attempt) {
        // Drops what is left of an earlier exchange, so a late answer is less likely to be taken
        // for this one.
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, wait);
        writeBytes(frame);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);
        for (;;) {
            readAvailable();
            if (ParseReceiveBuffer() == 4) {
                HandleReceiveCode(4, 1);
                succeeded = true;
                break;
            }
            if (TimerExpired(timer)) {
                traceTimeout(QStringLiteral("SendOK(*)"));
                break;
            }
            // Events run while the wait goes on, so other driver calls can come in here; the busy
            // counters exist for those.
            ComPort->ProcessEvents();
        }
    }
    TraceLine(QStringLiteral("SendOK(-)"), succeeded ? QStringLiteral("ok") : QStringLiteral("*** ERROR "), 0);
    return succeeded;
}

quint32 TEpsonFiscalFP81FDM::ParseReceiveBuffer()
{
    const quint32 inherited = T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    if (ParseActive != 0)
        return inherited;
    const TExchangeScope parsing(*this, TExchangeScope::Keep, {ParseActive});
    // Each parse starts by emptying LastAnswer. Fields of an answer must therefore be read before
    // the next command is sent.
    LastAnswer.clear();
    LastControlChar = 0;
    const qsizetype stx = ReceiveBuffer.indexOf(char(STX));
    if (stx < 0)
        return inherited;
    const qsizetype etx = ReceiveBuffer.indexOf(char(ETX), stx + 1);
    if (etx < 0)
        return inherited;
    LastAnswer = ReceiveBuffer.mid(stx + 1, etx - stx - 1);
    // Also discards any noise in front of the STX.
    ReceiveBuffer.remove(0, etx + 1);
    // The bad frame is already out of the buffer, so the wait simply goes on and, if nothing
    // better comes, ends in a repeat.
    if (!CheckFrame(LastAnswer))
        return inherited;
    TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(LastAnswer), 2);
    return 4;
}

void TEpsonFiscalFP81FDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(code);
    Q_UNUSED(caller);
    TraceLine(QStringLiteral("RBufProc(+)"), QString(), 0);
    const QByteArray errorNumber = Positions(9, 10);
    const bool twoDigits = errorNumber.size() == 2 && std::all_of(errorNumber.begin(), errorNumber.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // An error answer has "ERR" within positions 4 to 10 and its code in 9 and 10, so "33" there
    // becomes code 33. Both characters must be digits, which keeps ordinary data from being read
    // as a code.
    if (Positions(4, 10).contains("ERR") && twoDigits) {
        LastError.Failed = 1;
        LastError.Code = errorNumber.toInt();
    }
    TraceLine(QStringLiteral("RBufProc(-)"), QString(), 0);
}

bool TEpsonFiscalFP81FDM::IsConnected()
{
    // A command under way counts as connected. Sending another one from here would overwrite the
    // answer being waited for.
    if (CommandBusy != 0)
        return true;
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    return ReadFiscalNumber();
}

bool TEpsonFiscalFP81FDM::ReadDateTime()
{
    if (!SendCommand("4201"))
        return false;
    const QDateTime read = answerDateTime(8);
    if (!read.isValid())
        return false;
    DeviceDateTime = read;
    return true;
}

bool TEpsonFiscalFP81FDM::ReadFiscalNumber()
{
    if (!SendCommand(withOperator("3217")))
        return false;
    // The letters come after the digits in the answer but go first in the number: "123456ABCD"
    // from position 10 becomes "ABCD123456".
    FiscalNumber = ConvertCodePage(Positions(16, 19), CodePageDosGreek) + QString::fromLatin1(Positions(10, 15));
    return true;
}

bool TEpsonFiscalFP81FDM::ReadReceiptNumbers()
{
    if (!SendCommand(withOperator("1070")))
        return false;
    const QByteArray numbers = Positions(10, 14);
    NextReceiptNo = QString::fromLatin1(numbers.left(4));
    // The fifth character, right after the four of the receipt number, is "0" while a receipt is
    // open.
    ReceiptOpen = numbers.mid(4, 1) == "0" ? 1 : 0;
    return true;
}

bool TEpsonFiscalFP81FDM::ReadDateAndNumbers()
{
    bool result = T_PointOfSalesDM::ReadDateAndNumbers() && SendCommand(withOperator("1074"));
    if (result) {
        // Six characters: position 15, then 20 to 24. Index 4, which CloseReceiptCash tests, is
        // therefore position 23 of the answer.
        ReceiptPhase = Positions(15, 15) + Positions(20, 24);
        TZRecord last;
        // The record itself is dropped; only whether it could be read counts.
        result = T_PointOfSalesDM::ReadZRecord(0, last);
    } else if (LastError.Code == 33 || LastError.Code == 34) {
        // The printer wants its Z (and the journal transfer) before anything else.
        PrintZReport();
        // Stays false even when the Z report succeeds, because the numbers were not read. The
        // caller has to ask again.
        result = false;
    }
    return result;
}

bool TEpsonFiscalFP81FDM::ReadFirmwareVersion()
{
    if (!SendCommand(withOperator("1079")))
        return false;
    int model = 0;
    const QByteArray code = Positions(10, 11);
    QByteArray name = code;
    // Codes 1 to 3 become model names; any other code appears in the version text as the printer
    // sent it.
    if (isNumber(code, &model) && model >= 1 && model <= 3)
        name = model == 1 ? "FP81 " : model == 2 ? "FP90 " : "FPH6000 ";
    FirmwareVersion = QString::fromLatin1(name + Positions(33, 37) + ' ' + Positions(14, 17).trimmed());
    return true;
}

bool TEpsonFiscalFP81FDM::ReadDepartments()
{
    if (!SendCommand("4202" + digits(DepRec.Number, 2)))
        return false;
    DepRec.Name = ConvertCodePage(Positions(10, 29), CodePageDosCapitals).left(19);
    int vat = 0;
    // The name has been stored by now even if the VAT index turns out unreadable; then the index
    // is 0 and the read fails.
    const bool ok = isNumber(Positions(58, 59), &vat);
    DepRec.VatIndex = ok ? vat : 0;
    return ok;
}

bool TEpsonFiscalFP81FDM::ReadVatRates(TArrVatData &rates)
{
    // The printer fills indices 1 to 4. The resize keeps whatever index 0 held, and 5 is set to 0.
    rates.resize(6);
    rates[5] = 0;
    bool result = true;
    for (int i = 1; i <= 4; ++i) {
        if (!SendCommand("4205" + digits(i, 2)))
            return false;
        int hundredths = 0;
        // Rates come in hundredths, so "2400" is 24. An unreadable one is set to 0 and fails the
        // whole read at the end, but the remaining rates are still fetched; a failed command stops
        // at once.
        const bool ok = isNumber(Positions(10, 13), &hundredths);
        rates[i] = ok ? hundredths / 100.0 : 0.0;
        result = result && ok;
    }
    return result;
}

// These five operations return false without sending anything.
bool TEpsonFiscalFP81FDM::ReadZTotals(qint32, TFiscZTotalsRec &) { return false; }
bool TEpsonFiscalFP81FDM::PrintXReportNo(qint32) { return false; }
bool TEpsonFiscalFP81FDM::PrintZReportNo(qint32) { return false; }
bool TEpsonFiscalFP81FDM::PrintFiscalMemoryByDate(const QDateTime &, const QDateTime &) { return false; }
bool TEpsonFiscalFP81FDM::PrintFiscalMemoryByZ(qint32, qint32) { return false; }

bool TEpsonFiscalFP81FDM::PrintXReport()
{
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    if (!SendCommand(withOperator("2001")))
        return false;
    const QDateTime printed = answerDateTime(10);
    // The report has been printed by now, so an unreadable date only leaves DeviceDateTime as it
    // was and does not turn the result into a failure.
    if (printed.isValid())
        DeviceDateTime = printed;
    return true;
}

// Prints the Z, reads the whole journal, passes it line by line to the host and finally has the
// host store it.
bool TEpsonFiscalFP81FDM::PrintZReport()
{
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    const bool printed = SendCommand(withOperator("3001"));
    if (printed) {
        const QDateTime at = answerDateTime(10);
        if (at.isValid())
            DeviceDateTime = at;
    } else if (LastError.Code != 34) {
        return false;
    }
    TZReportForm wait;
    wait.show();
    // Stays 1 until the host has accepted the first line, which lets the line hook tell the start
    // of a new journal.
    EJournalRestart = 1;
    TZData records;
    // A journal that could not be read whole is not handed over as complete.
    if (!ReadZJournal(records))
        return false;
    bool result = true;
    QString lastText;
    for (const TZRecord &record : std::as_const(records)) {
        // The host can stop the transfer by returning false; the journal is then not stored.
        if (OnEJournalLine && !OnEJournalLine(record.Text1, QString())) {
            result = false;
            break;
        }
        EJournalRestart = 0;
        // The last line that is not empty is what the store hook receives.
        if (!record.Text1.isEmpty())
            lastText = record.Text1;
    }
    if (result && OnEJournalStore)
        result = OnEJournalStore(lastText, LastZNumber, QString(), 0, 0);
    return result;
}

// Asks for one line per command until the answer has "102" in positions 5 to 7. On failure the
// lines read so far stay in records, so callers must go by the result. JournalBusy is held
// meanwhile, which makes ReadZRecordRange refuse to start.
bool TEpsonFiscalFP81FDM::ReadZJournal(TZData &records)
{
    const TExchangeScope busy(*this, TExchangeScope::Keep, {JournalBusy});
    const QByteArray tail = QByteArray("000000000000") + "00000000" + "000000000000000000000000";
    bool first = true;
    for (;;) {
        // "1001" asks for the first line and "1101" for each one after it.
        if (!SendCommand(withOperator("3105") + (first ? "1001" : "1101") + tail))
            return false;
        first = false;
        if (Positions(5, 7) == "102")
            return true;
        TZRecord record;
        int number = 0;
        if (isNumber(Positions(16, 19), &number)) {
            // Taken from every line with a readable number: 1234 gives the record 1234 and
            // LastZNumber 1233.
            LastZNumber = number - 1;
            record.ZNumber = number;
        }
        const QDate date =
            QDate::fromString(QString::fromLatin1(Positions(10, 15)), QStringLiteral("ddMMyy")).addYears(100);
        if (date.isValid())
            record.ZDateTime = QDateTime(date, QTime());
        else if (!records.isEmpty())
            record.ZDateTime = records.last().ZDateTime;
        record.Text1 = ConvertCodePage(Positions(27, 66), CodePageDosGreek).left(40);
        records.append(record);
    }
}

// Walks the journal lines of the range and adds one record per Z that has both a heading and a
// signature. A heading arms the search, a line with "SHA-" announces the signature, and the line
// after it completes the record. Existing records are kept, and the answer "022" in positions 5 to
// 7 ends the walk.
bool TEpsonFiscalFP81FDM::ReadZRecordRange(qint32 from, qint32 to, TZData &records)
{
    if (JournalBusy != 0)
        return false;
    const QByteArray zeros12("000000000000");
    bool first = true;
    bool armed = false;
    bool signatureNext = false;
    TZRecord heading;
    for (;;) {
        if (!SendCommand(withOperator("3020") + (first ? "1021" : "1121") + zeros12 + digits(from, 4)
                         + digits(to, 4) + "000000000000000000000000"))
            return false;
        first = false;
        if (Positions(5, 7) == "022")
            return true;
        const QByteArray line = Positions(10, 49);
        const qsizetype headingAt = line.indexOf("HMEP");
        // Tested first, so a new heading restarts the search even when the previous Z never showed
        // its signature; that Z then gives no record.
        if (headingAt > 1) {
            heading = TZRecord();
            // Offsets count from 0 within the 40-character line: number at 12, day at 25, month at
            // 28, four-digit year at 31.
            heading.ZNumber = line.mid(12, 4).trimmed().toInt();
            const QDate date(line.mid(31, 4).toInt(), line.mid(28, 2).toInt(), line.mid(25, 2).toInt());
            heading.ZDateTime = QDateTime(date, QTime());
            armed = true;
            signatureNext = false;
        } else if (armed && signatureNext) {
            TZRecord record = heading;
            record.Text1 = ConvertCodePage(line, CodePageDosGreek).left(40);
            records.append(record);
            // Lines up to the next heading are now skipped, so a Z cannot yield two records.
            armed = false;
            signatureNext = false;
        } else if (armed && line.contains("SHA-")) {
            signatureNext = true;
        }
    }
}

bool TEpsonFiscalFP81FDM::OpenDrawer()
{
    return SendCommand(withOperator("1050"));
}

// Feeding and cutting report success without sending a command.
bool TEpsonFiscalFP81FDM::FeedPaper(qint32) { return true; }
bool TEpsonFiscalFP81FDM::CutPaper() { return true; }

bool TEpsonFiscalFP81FDM::SetClerk(qint32 clerk)
{
    // Clerks outside 1 to 12 are sent as "01". Nothing goes to the printer here; the code is part
    // of the commands that follow.
    OperatorCode = clerk >= 1 && clerk <= 12 ? digits(clerk, 2) : QByteArray("01");
    return true;
}

bool TEpsonFiscalFP81FDM::ProgramFooterLines()
{
    for (int i = 1; i <= FooterLines.Count(); ++i) {
        // The printer counts footer lines from 1, the list from 0. Each line is cut or padded to
        // 40 characters, and the first refusal stops the rest.
        const QByteArray line = ConvertCodePage(FooterLines.Strings(i - 1), CodePageDosCapitals);
        if (!SendCommand(withOperator("1078") + '3' + digits(i, 2) + "01" + line.leftJustified(40, ' ', true)))
            return false;
    }
    return true;
}

// Reports success for a receipt that is already open, although LastError still holds the refusal.
// SendLine relies on this when it sends a line again.
bool TEpsonFiscalFP81FDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    // 18: the receipt is open already.
    return SendCommand(withOperator("1085")) || LastError.Code == 18;
}

// Exactly PrintWidth bytes, cut or padded, because the fields behind the text are found by
// position.
QByteArray TEpsonFiscalFP81FDM::paddedText(const QString &text) const
{
    return ConvertCodePage(text, CodePageDosCapitals).leftJustified(PrintWidth, ' ', true);
}

QByteArray TEpsonFiscalFP81FDM::itemText(const TFiscCmdRec &line) const
{
    // Quantity 1.5, price 2.5 and department 3 give "0001500", "000000250" and "03", followed by
    // "1".
    return paddedText(line.Description) + digits(qRound64(RoundDecimals(3, line.Quantity) * 1000), 7)
        + cents(RoundDecimals(2, line.Price), 9) + digits(line.Department, 2) + '1';
}

bool TEpsonFiscalFP81FDM::sendItem(const QByteArray &code, const TFiscCmdRec &line)
{
    return SendCommand(code + OperatorCode + itemText(line));
}

bool TEpsonFiscalFP81FDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
        if (sendItem("1080", line))
            return true;
        // The printer refused the line (no receipt open): open one and send the
        // line again. After a link failure the printer may have the line, so it
        // is not sent a second time.
        if (LastError.Code == LinkFailure || !OpenReceipt(QString(), QString(), QString()))
            return false;
        return sendItem("1080", line);
    case FiscalLineKind::Refund:
        return sendItem("1081", line);
    case FiscalLineKind::Void:
        return sendItem("1082", line);
    case FiscalLineKind::Discount: {
        const QString label = line.AdjustmentText.trimmed();
        // The amount goes without sign; the digit behind it tells a discount, "0", from a markup,
        // "5". A value of -0.5 is sent as "000000050".
        return SendCommand(withOperator("1083") + paddedText(label.isEmpty() ? QStringLiteral("ΕΚΠΤΩΣΗ") : label)
                           + cents(std::abs(line.Value), 9) + '0' + digits(line.Department, 2) + '1');
    }
    case FiscalLineKind::Markup:
        return SendCommand(withOperator("1083") + paddedText(line.AdjustmentText) + cents(std::abs(line.Value), 9)
                           + '5' + digits(line.Department, 2) + '1');
    default:
        return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TEpsonFiscalFP81FDM::SubtotalDiscount(const QString &text, double amount)
{
    // The closing "1001" has the layout of a line discount: digit "1", department "00" and the
    // final "1".
    return SendCommand(withOperator("1083") + paddedText(text) + cents(std::abs(amount), 9) + "1001");
}

bool TEpsonFiscalFP81FDM::Payment(const QString &name, qint32 kind, qint32, const QString &, const QString &, bool,
                                  double amount)
{
    // Kinds outside 0 to 6 are sent as "0", since the field has one digit.
    const QByteArray kindDigit = kind >= 0 && kind < 7 ? QByteArray::number(kind) : QByteArray("0");
    if (!SendCommand(withOperator("1084") + paddedText(name) + cents(amount, 9) + kindDigit + "00" + '1'))
        return false;
    // "0" in position 10 means an amount is still due, which is kept in BalanceText; "1" means the
    // receipt is paid, so it is ended at once.
    const QByteArray paid = Positions(10, 10);
    if (paid == "0")
        BalanceText = Positions(11, 19);
    else if (paid == "1")
        return EndReceipt();
    return true;
}

bool TEpsonFiscalFP81FDM::EndReceipt()
{
    // With CloseMode raised, CloseReceiptCash takes its first branch. Without it the two methods
    // would call each other without end.
    const TExchangeScope closing(*this, TExchangeScope::Keep, {CloseMode});
    return CloseReceiptCash();
}

bool TEpsonFiscalFP81FDM::CloseReceiptCash()
{
    if (CloseMode != 0) {
        if (!ReadDateAndNumbers())
            return false;
        // Phase "7" calls for the closing command 1087; in any other phase nothing is left to
        // send.
        if (ReceiptPhase.mid(4, 1) != "7")
            return true;
        return SendCommand(withOperator("1087"));
    }
    const bool done = SendCommand(withOperator("1086") + "300");
    BalanceText = Positions(11, 19);
    if (done && BalanceText != "000000000") {
        int balance = 0;
        isNumber(BalanceText, &balance);
        // The amount still due is paid as cash: "000001250" becomes a payment of 12.50. Payment
        // then ends the receipt itself when the printer reports it paid.
        return Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 0, 0, QString(), QString(), false, balance / 100.0);
    }
    return EndReceipt();
}

bool TEpsonFiscalFP81FDM::CancelReceipt()
{
    // The receipt is ended only if the printer accepted the cancellation.
    return SendCommand(withOperator("1028")) && EndReceipt();
}
