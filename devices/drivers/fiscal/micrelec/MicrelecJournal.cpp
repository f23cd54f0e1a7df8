// The electronic-journal command set of the Micrelec family: departments,
// header and footer, sale and payment lines, the stored Z records and totals,
// the status decode of the journal line and the Z report that hands the day's
// journal to the holder before the Z is printed.
#include "MicrelecJournal.h"

#include "ZReportForm.h"
#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <cmath>
#include <exception>

namespace MicrelecJournalTexts {

// The error texts of the journal line, as the device documentation gives them.
constexpr TMicrelecStatusText StatusTexts[] = {
    {1, u"Wrong number of fields"},
    {2, u"Field too long"},
    {3, u"Field too small"},
    {4, u"Field fixed size mismatch"},
    {5, u"Field range or type check failed"},
    {6, u"Bad request code"},
    {9, u"Printing type bad"},
    {10, u"Ανοικτή ημέρα / Η εντολή δεν μπορεί να εκτελεστεί.\r\nΘα πρέπει να προηγηθεί έκδοση Δελτίου Ζ"},
    {11, u"Δεν επιτρέπεται αλλαγή ημερομηνίας/ώρας"},
    {12, u"Λανθασμένη ημερομηνία / ώρα"},
    {13, u"Δεν υπάρχουν εγγραφές σε αυτή τη φορολογική περίοδο"},
    {15, u"Δεν επιτρέπονται περισσότερες αλλαγές λεκτικού"},
    {16, u"Υπάρχει ανοικτή διαδικασία υπογραφής"},
    {20, u"Έχουν περάσει 24 ώρες από το τελευταίο Ζ\r\nΥποχρεωτική έκδοση δελτίου Ζ"},
    {21, u"Η εγγραφή (Ζ) δεν βρέθηκε"},
    {22, u"Πρόβλημα κατά την ανάγνωση εγγραφής (Z)"},
    {23, u"Η συσκευή χρησιμοποιείται από το πληκτρολόγιο"},
    {24, u"Δεν υπάρχει χώρος για περισσότερες υπογραφές\r\nΥποχρεωτική έκδοση δελτίου Ζ"},
    {25, u"Τέλος χαρτιού"},
    {26, u"O εκτυπωτής δεν ανταποκρίνεται"},
    {27, u"H φορολογική μνήμη δεν ανταποκρίνεται"},
    {28, u"Ο φορολογικός μηχανισμός παρουσίασε σημαντικό σφάλμα"},
    {29, u"H φορολογική μνήμη είναι πλήρης"},
    {32, u"Χαμηλή τάση μπαταρίας.\r\nH εσωτερική μπαταρία χρειάζεται αντικατάσταση"},
    {35, u"Απαιτείται προγραμματισμός του εσωτερικού ρολογιού"},
    {37, u"Λανθασμένος τύπος πώλησης"},
    {38, u"Λανθασμένος κωδ. τμήματος"},
    {39, u"Λανθασμένο ΦΠΑ"},
    {40, u"Λανθασμένος κωδ. Πληρωμής"},
    {60, u"Υπέρβαση επιτρεπτού αριθμού σχολίων"},
    {61, u"Υπάρχουν φορολογικά δεδομένα που δεν έχουν ακόμη αποθηκευθεί"},
    {63, u"Υπάρχει ανοικτή απόδειξη / λειτουργία σε εξέλιξη"},
    {64, u"Δεν υπάρχει ανοικτή απόδειξη"},
    {65, u"Υπάρχει ανοικτή απόδειξη"},
    {71, u"Αρνητική αξία κατ. ΦΠΑ"},
    {74, u"Αρνητική αξία κατ. ΦΠΑ"},
    {75, u"Η απόδειξη δεν έχει κλείσει"},
    {79, u"Μηδενική τιμή κίνησης"},
    {83, u"Λανθασμένος κωδ. Είδους"},
    {84, u"Λανθασμένη Κατηγορία"},
    {85, u"Λανθασμένος κωδ. τμήματος"},
    {95, u"Υποχρεωτική έκδοση δελτίου Ζ (ποσό πωλήσεων)"},
    {250, u"Printer TimeOut\r\nΕλέγξτε το κάλυμμα/κεφαλή του εκτυπωτή"},
    {252, u"Πληρότητα φορολογικής μνήμης"},
    {253, u"Σφάλμα επικοινωνίας με τη φορολογική μνήμη (FISCAL OFFLINE)"},
    {254, u"Ο εκτυπωτής δεν ανταποκρίνεται (PRINTER OFFLINE)\r\nΚλείστε τον διακόπτη και ανοίξτε τον πάλι"},
    {255, u"Σημαντικό σφάλμα (FATAL ERROR)"},
};

} // namespace MicrelecJournalTexts

// Packs date and time into two decimal numbers: 5 March 2024, 14:07:09 becomes 20240305 and
// 140709. An invalid time gives a pair of zeros.
std::pair<qint32, qint32> MicrelecJournalClock(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {0, 0};
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return {date.year() * 10000 + date.month() * 100 + date.day(),
            time.hour() * 10000 + time.minute() * 100 + time.second()};
}

TMicrelecJournalDM::TMicrelecJournalDM(QObject *parent) : TMicrelecDM(parent)
{
    ModelName = QStringLiteral("MICRELEC Electronic Journal");
    m_settings.Mode = 2;
    ParamFormKind = 3;
    DepartmentCount = 5;
    PrintWidth = 40;
    DescriptionWidth = 35;
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 10;
    DefaultParams[3] = 1;
    DefaultParams[4] = 1;
    DefaultParams[5] = 1;
    // DecodeStatus puts this code in place of the first few 41 answers.
    BusyCode = 14;
    // Started by endZReport; for these 30 seconds DisplayText sends nothing.
    StopScrollTimer.setInterval(30000);
    StopScrollTimer.setSingleShot(true);
}

TMicrelecJournalDM::~TMicrelecJournalDM() = default;

// Reads ddMMyyHHmmss with years from 2000: "050324140709" is 5 March 2024, 14:07:09. Text of
// another length, with other characters or with an impossible date shows a message and gives an
// invalid QDateTime, which the callers store without failing.
QDateTime TMicrelecJournalDM::ParseJournalDateTime(const QString &text)
{
    if (text.size() == 12 && IsNumericText(text, false)) {
        const QDate date(2000 + ParseNumber(text.mid(4, 2)), ParseNumber(text.mid(2, 2)),
                         ParseNumber(text.mid(0, 2)));
        const QTime time(ParseNumber(text.mid(6, 2)), ParseNumber(text.mid(8, 2)),
                         ParseNumber(text.mid(10, 2)));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    ShowTransientMessage(
        QCoreApplication::translate("TMicrelecJournalDM", "Σφάλμα στη μετατροπή της ημερομηνίας: (") + text,
        Settings().Description + u')', MessageIcon::Error);
    return QDateTime();
}

bool TMicrelecJournalDM::StartDevice()
{
    // The fiscal number is not asked for when the firmware query fails.
    return ReadFirmwareVersion() && ReadFiscalNumber();
}

bool TMicrelecJournalDM::ReadFiscalNumber()
{
    if (!PosWrite(QStringLiteral("a/")))
        return false;
    FiscalNumber = AnswerField(1);
    return true;
}

bool TMicrelecJournalDM::ReadDateAndNumbers()
{
    if (!T_PointOfSalesDM::ReadDateAndNumbers())
        return false;
    TZRecord last;
    // Record 0 counts as the latest one, so this call is made for its side effect on LastZNumber
    // and LastZDateTime; the record itself is dropped.
    return ReadZRecord(0, last);
}

bool TMicrelecJournalDM::ReadFirmwareVersion()
{
    if (!PosWrite(QStringLiteral("v/")))
        return false;
    FirmwareVersion = AnswerField(2) + u'/' + AnswerField(3);
    return true;
}

// DepRec is both input and output: the caller sets Number first, and a failed query leaves the
// other fields as they were.
bool TMicrelecJournalDM::ReadDepartments()
{
    if (!PosWrite(QStringLiteral("D/") + field(DepRec.Number)))
        return false;
    DepRec.Name = AnswerField(1).left(19);
    DepRec.VatIndex = ParseNumber(AnswerField(2));
    DepRec.Attribute = ParseNumber(AnswerField(3));
    DepRec.Figures1.Amount1 = TextToFloat(AnswerField(4));
    DepRec.Figures1.Amount2 = TextToFloat(AnswerField(5));
    return true;
}

bool TMicrelecJournalDM::FetchDepartmentSales()
{
    // The department answer already carries the sales figures in fields 4 and 5, so one query
    // serves both purposes.
    return ReadDepartments();
}

// Borrows DepRec for a clerk: Number selects the clerk, and Name and the two amounts are
// overwritten, while VatIndex and Attribute keep their earlier values.
bool TMicrelecJournalDM::ReadClerkTotals()
{
    if (!PosWrite(QStringLiteral("k/") + field(DepRec.Number)))
        return false;
    DepRec.Name = AnswerField(1).left(19);
    DepRec.Figures1.Amount1 = TextToFloat(AnswerField(2));
    DepRec.Figures1.Amount2 = TextToFloat(AnswerField(3));
    return true;
}

bool TMicrelecJournalDM::FetchHeaderLines()
{
    if (!PosWrite(QStringLiteral("h/")))
        return false;
    // Cleared only once the device has answered, so a failed read keeps the lines held before.
    HeaderLines.Clear();
    for (int i = 1; i <= 5; ++i) {
        const QString styleField = AnswerField(2 * i - 1);
        const QChar first = styleField.isEmpty() ? QChar() : styleField.at(0);
        const int style = first >= u'0' && first <= u'4' ? first.digitValue() : 0;
        HeaderLines.SetLine(i, TPosLine {AnswerField(2 * i), style}, 0);
    }
    return true;
}

void TMicrelecJournalDM::fillZRecord(TZRecord &record)
{
    // Date and time arrive as two fields and are joined into the 12 digits the parser expects.
    record.ZDateTime = ParseJournalDateTime(AnswerField(1) + AnswerField(2));
    record.Text1 = AnswerField(3).left(40);
    record.ZNumber = ParseNumber(AnswerField(4));
}

bool TMicrelecJournalDM::ReadZRecord(qint32 n, TZRecord &record)
{
    // Decided before the query, against the number known so far. Reading an older record must not
    // move LastZNumber, because the next journal is stored under that number plus one.
    const bool latest = n == 0 || n == LastZNumber;
    if (!PosWrite(QStringLiteral("R/") + field(n)))
        return false;
    fillZRecord(record);
    if (latest) {
        LastZDateTime = record.ZDateTime;
        LastZNumber = record.ZNumber;
    }
    return true;
}

// Appends to what the list already holds and leaves the last Z number and time alone. On a failed
// query the records read so far stay in the list; a range with from above to sends nothing and
// returns true.
bool TMicrelecJournalDM::ReadZRecordRange(qint32 from, qint32 to, TZData &records)
{
    for (qint32 n = from; n <= to; ++n) {
        if (!PosWrite(QStringLiteral("R/") + field(n)))
            return false;
        TZRecord record;
        fillZRecord(record);
        records.append(record);
    }
    return true;
}

bool TMicrelecJournalDM::ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals)
{
    totals = TFiscZTotalsRec();
    // The number is padded to four digits, 37 going out as "0037". The totals were reset
    // beforehand, so a failure leaves no figures of an earlier record in them.
    if (!PosWrite(QStringLiteral("r/4/") + QString::asprintf("%4.4d/", int(n))))
        return false;
    totals.ZDateTime = ParseJournalDateTime(AnswerField(2) + AnswerField(3));
    totals.ZNumber = ParseNumber(AnswerField(4));
    totals.ReceiptCount = ParseNumber(AnswerField(5));
    totals.TaxableABCD = TextToFloat(AnswerField(6));
    totals.VatA = TextToFloat(AnswerField(7));
    totals.VatB = TextToFloat(AnswerField(8));
    totals.VatC = TextToFloat(AnswerField(9));
    totals.VatD = TextToFloat(AnswerField(10));
    totals.TaxableE = TextToFloat(AnswerField(11));
    totals.FiscalMemoryDisconnections = ParseNumber(AnswerField(12));
    totals.PrinterDisconnections = ParseNumber(AnswerField(13));
    return true;
}

bool TMicrelecJournalDM::journalBegin(const QString &fileName)
{
    // Without a handler the answer is true, so a Z report can run with no journal holder attached;
    // journalLine and journalStore follow the same rule.
    return !OnEJournalBegin || OnEJournalBegin(fileName);
}

bool TMicrelecJournalDM::journalLine(const QString &line, const QString &fileName)
{
    return !OnEJournalLine || OnEJournalLine(line, fileName);
}

bool TMicrelecJournalDM::journalStore(const QString &text, const QString &fileName)
{
    if (!OnEJournalStore)
        return true;
    const auto [date, time] = MicrelecJournalClock(DeviceDateTime);
    // The journal belongs to the Z about to be printed, hence one more than the last stored
    // number: after Z 120 it is handed over as 121. LastZNumber must therefore be fresh, which
    // PrintZReport sees to at its start.
    return OnEJournalStore(text, LastZNumber + 1, fileName, date, time);
}

void TMicrelecJournalDM::journalAbort(qint32 reason)
{
    TraceLine(QStringLiteral("ZAbort"), QString::number(reason), 0);
    if (OnZAbort)
        OnZAbort(reason);
}

QString TMicrelecJournalDM::transferredLine() const
{
    // Works on the raw answer to a "Q/" poll: the first two characters, the phase digit and its
    // slash, and the last three are cut off. An answer "0/MILK 1.20/57" would leave "MILK 1.20".
    QString line = AnswerText.mid(2);
    line.chop(3);
    return line;
}

std::unique_ptr<TZReportForm> TMicrelecJournalDM::showZReportForm(QWidget *owner)
{
    auto form = std::make_unique<TZReportForm>(owner);
    form->show();
    // Lets the window paint before the transfer loop, which does not return to the event loop
    // itself.
    QCoreApplication::processEvents();
    return form;
}

void TMicrelecJournalDM::endZReport(std::unique_ptr<TZReportForm> &form)
{
    // Keeps DisplayText quiet for a while after the report as well, when CommandInProgress no
    // longer does. It runs on the normal and the exception path alike.
    StopScrollTimer.start();
    form.reset();
}

// Sends "A/" to start the journal transfer, then polls with "Q/": phase 0 brings one journal line,
// phase 3 the closing text. "x/2/", which prints the Z, follows only when the holder has stored
// that text. The order must stay so, since the journal has to be kept before the day is closed.
bool TMicrelecJournalDM::PrintZReport()
{
    const quint8 saved = CommandInProgress;
    // While this is set DisplayText sends nothing, so display writes cannot come between the polls
    // and replace the answer being read. The guard below puts back the saved value on every return
    // and on exceptions.
    CommandInProgress = 1;
    struct TRestore
    {
        quint8 &flag;
        quint8 value;
        ~TRestore() { flag = value; }
    } restore {CommandInProgress, saved};

    // Also refreshes LastZNumber, from which journalStore derives the number of this Z.
    if (!ReadDateAndNumbers())
        return false;
    // A holder that declines at this point ends the call before the transfer is started; true is
    // returned and nothing has been printed.
    if (!journalBegin(QString()))
        return true;
    std::unique_ptr<TZReportForm> form = showZReportForm(nullptr);
    bool result = true;
    try {
        if (!PosWrite(QStringLiteral("A/"))) {
            result = false;
        } else {
            // The 0 only lets the loop start; the first poll overwrites it.
            qint32 phase = 0;
            for (int count = 0; phase < 3; ++count) {
                // A transfer whose poll fails has printed no Z: the report failed.
                if (!PosWrite(QStringLiteral("Q/"))) {
                    result = false;
                    break;
                }
                phase = ParseNumber(AnswerField(1));
                // The first poll must give phase 0 or 3. Later on 1 and 2 are accepted too and
                // simply lead to another poll, while 4 and above stop the transfer.
                if ((count == 0 && phase != 0 && phase != 3) || phase >= 4) {
                    journalAbort(ZAbortPhase);
                    break;
                }
                if (phase == 0) {
                    // A line the holder could not store stops the transfer: no
                    // Z is printed over a day whose journal was not kept.
                    if (!journalLine(transferredLine(), QString())) {
                        journalAbort(ZAbortLineRefused);
                        result = false;
                        break;
                    }
                } else if (phase == 3) {
                    if (journalStore(AnswerField(2), QString()))
                        result = PosWrite(QStringLiteral("x/2/"));
                }
            }
        }
    } catch (...) {
        // The form must be closed and the display pause started here too, before the exception
        // goes on to the caller.
        endZReport(form);
        throw;
    }
    endZReport(form);
    return result;
}

bool TMicrelecJournalDM::PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to)
{
    // An invalid date would turn into an empty field, so nothing is sent.
    if (!from.isValid() || !to.isValid())
        return false;
    const QString format = QStringLiteral("ddMMyy");
    return PosWrite(QStringLiteral("f/") + field(from.toString(format)) + field(to.toString(format)));
}

bool TMicrelecJournalDM::PrintFiscalMemoryByZ(qint32 from, qint32 to)
{
    return PosWrite(QStringLiteral("z/") + field(from) + field(to));
}

bool TMicrelecJournalDM::OpenDrawer()
{
    return PosWrite(QStringLiteral("p/1/"));
}

bool TMicrelecJournalDM::CutPaper()
{
    // QueryStatus is needed first because ReceiptOpen may be out of date. With a receipt open the
    // cut is skipped and true returned, so callers cannot take true as proof of a cut.
    if (!QueryStatus())
        return false;
    if (ReceiptOpen != 0)
        return true;
    return PosWrite(QStringLiteral("p/2/"));
}

bool TMicrelecJournalDM::FeedPaper(qint32 lines)
{
    Q_UNUSED(lines);
    // The line count is ignored: the same command goes out whatever the caller asks for.
    return PosWrite(QStringLiteral("F/1/"));
}

bool TMicrelecJournalDM::ProgramFooterLines()
{
    return PosWrite(QStringLiteral("Y/") + footerParts(3, 40));
}

bool TMicrelecJournalDM::SendCommentLines()
{
    // One character less than the print width, 39 with the width of 40 set in the constructor.
    return PosWrite(QStringLiteral("m/") + commentParts(3, PrintWidth - 1));
}

bool TMicrelecJournalDM::ProgramDepartments()
{
    // Sends number, name and attribute from DepRec; VatIndex is not part of this command, so a
    // change to it does not reach the device here.
    return PosWrite(QStringLiteral("d/") + field(DepRec.Number) + field(EscapeField(DepRec.Name))
                    + field(DepRec.Attribute));
}

bool TMicrelecJournalDM::ProgramHeader()
{
    return PosWrite(QStringLiteral("H/") + lineParts(HeaderLines, 5, 40));
}

bool TMicrelecJournalDM::SetDateTime(const QDateTime &dateTime)
{
    // The slash in the format splits the stamp into two fields, as in "050324/140709". An invalid
    // time sends one empty field instead.
    const QString stamp = dateTime.isValid() ? dateTime.toString(QStringLiteral("ddMMyy/HHmmss")) : QString();
    return PosWrite(QStringLiteral("T/") + field(stamp));
}

bool TMicrelecJournalDM::OpenReceipt(const QString &taxNumber, const QString &customerName,
                                     const QString &text3)
{
    Q_UNUSED(taxNumber);
    Q_UNUSED(customerName);
    Q_UNUSED(text3);
    return PosWrite(QStringLiteral("O/0/"));
}

// Builds the "3/" command for a sale, refund or void, or prints the item as text when PrintMode is
// not 0. Works on a copy because the description is cut to DescriptionWidth.
bool TMicrelecJournalDM::sendJournalItem(FiscalLineKind kind, const TFiscCmdRec &source)
{
    const QString caption = kind == FiscalLineKind::Sale ? QStringLiteral("ItemSale") : QString();
    if (!caption.isEmpty())
        TraceLine(caption + QStringLiteral("(+)"), source.Description, 0);
    bool sent = false;
    try {
        TFiscCmdRec line = source;
        line.Description = line.Description.left(DescriptionWidth);
        // An item without a VAT code is looked up with a blank as its letter.
        const QChar letter = line.VatCode.isEmpty() ? QChar(u' ') : line.VatCode.at(0);
        const double rate = GetVatRate(letter);
        const QString digit(ConvertVatLetter(letter, u'1'));
        // Without a device department of 1 or more the VAT digit stands in for it, so department
        // and VAT category then go out as the same number.
        const QString department
            = line.DeviceDepartment >= 1 ? QString::number(line.DeviceDepartment) : digit;
        if (Settings().PrintMode != 0) {
            sent = printItemLines(kind, line, rate);
        } else {
            const QChar code = kind == FiscalLineKind::Refund ? u'R'
                : kind == FiscalLineKind::Void                ? u'V'
                                                              : u'S';
            QString command = QStringLiteral("3/") + code + QStringLiteral("//")
                + EscapeField(line.Description) + QStringLiteral("//") + field(EscapeField(line.ExtraText))
                + field(FormatAmount(line.Quantity)) + field(FormatAmount(line.Price)) + field(digit)
                + field(FormatAmount(rate)) + field(department);
            if (kind == FiscalLineKind::Sale) {
                // Only sales carry the sale type fields. Type "6" needs a value in the last one:
                // SaleTypeText2, or "8" when that is empty; for other types the field stays empty.
                const QString saleType = GetSaleTypeCode(line.SaleTypeId);
                QString special;
                if (saleType == u"6")
                    special = line.SaleTypeText2.isEmpty() ? QStringLiteral("8") : line.SaleTypeText2;
                command += saleType + QStringLiteral("//") + field(line.SaleTypeText1) + field(special);
            }
            sent = PosWrite(command);
        }
    } catch (const std::exception &) {
        // Turned into a plain false so that the closing trace line is still written and the caller
        // has one kind of failure to handle.
        sent = false;
    }
    if (!caption.isEmpty())
        TraceLine(caption + QStringLiteral("(-)"), source.Description, 0);
    return sent;
}

bool TMicrelecJournalDM::sendJournalItemOfDepartment(FiscalLineKind kind, const TFiscCmdRec &source)
{
    // The copy lets Department replace DeviceDepartment without changing the caller's record.
    TFiscCmdRec line = source;
    line.DeviceDepartment = line.Department;
    return sendJournalItem(kind, line);
}

bool TMicrelecJournalDM::sendJournalAdjustment(FiscalLineKind kind, const TFiscCmdRec &source)
{
    // The sign of the given value does not count: the kind decides. A discount of 3 or -3 is sent
    // as 3 under "4/1/", a markup under "4/3/"; in print mode the discount is printed as -3.
    const double value = std::fabs(source.Value);
    const QString description = source.Description.left(DescriptionWidth);
    if (Settings().PrintMode != 0)
        return PrintLine(amountLine(description, kind == FiscalLineKind::Discount ? -value : value), 1, 0);
    const QChar letter = source.VatCode.isEmpty() ? QChar(u' ') : source.VatCode.at(0);
    const QString digit(ConvertVatLetter(letter, u'1'));
    // The texts are cut after escaping, so neither field exceeds DescriptionWidth even if escaping
    // made it longer.
    return PosWrite((kind == FiscalLineKind::Discount ? QStringLiteral("4/1/") : QStringLiteral("4/3/"))
                    + field(digit) + field(EscapeField(source.AdjustmentText).left(DescriptionWidth))
                    + field(EscapeField(description).left(DescriptionWidth)) + field(FormatAmount(value))
                    + QStringLiteral("/////"));
}

bool TMicrelecJournalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
        return sendJournalItem(kind, line);
    case FiscalLineKind::Discount:
    case FiscalLineKind::Markup:
        return sendJournalAdjustment(kind, line);
    case FiscalLineKind::Coupon:
        return TMicrelecDM::SendLine(kind, line);
    }
    return false;
}

bool TMicrelecJournalDM::EndTextDocument()
{
    // The status is read after the close so that the receipt flags describe the new state; a
    // failed status query makes the whole call false.
    return PosWrite(QStringLiteral("O/1/")) && QueryStatus();
}

QString TMicrelecJournalDM::journalRemark(const QString &text1, const QString &text2)
{
    // Each text that is present brings its own leading blank: "A" and "B" give " A B", two empty
    // texts an empty remark.
    QString remark;
    if (!text1.isEmpty())
        remark += u' ' + EscapeField(text1);
    if (!text2.isEmpty())
        remark += u' ' + EscapeField(text2);
    return remark.left(DescriptionWidth);
}

QString TMicrelecJournalDM::journalPaymentName(qint32 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("ΜΕΤΡΗΤΑ");
    case 2:
        return QStringLiteral("ΚΑΡΤΑ");
    case 3:
        return QStringLiteral("ΕΠΙΤΑΓΗ");
    default:
        return QString();
    }
}

bool TMicrelecJournalDM::sendJournalPayment(const QString &name, qint32 kind, const QString &text1,
                                            const QString &text2, const QString &terminalFields,
                                            double amount)
{
    const QString payName = EscapeField(name);
    if (Settings().PrintMode != 0)
        return PrintLine(PosLeftAligned(payName, 8, int(payName.size()))
                             + PosFixed(amount, 32, ProgramNumberFormat().currencyDecimals),
                         1, 0);
    // terminalFields is appended as it stands, so a caller that fills it must supply the escaping
    // and the slashes.
    return PosWrite(QStringLiteral("5/") + field(kind) + field(payName) + field(journalRemark(text1, text2))
                    + field(FormatAmount(amount)) + terminalFields);
}

bool TMicrelecJournalDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                                 const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(cardTerminal);
    qint32 code = kind;
    // The device command knows kinds 1 to 3 here. With default names 3 to 6 all become 3; without
    // them 4 to 6 fall through to the next test and become 1, as does 0 or a negative kind.
    if (useDefaultNames && code >= 3 && code <= 6)
        code = 3;
    if (code < 1 || code > 3)
        code = 1;
    return sendJournalPayment(name.isEmpty() ? journalPaymentName(code) : name, code, text1, text2, QString(),
                              amount);
}

bool TMicrelecJournalDM::EndReceipt()
{
    return CloseReceiptCash();
}

// True means the rest is paid and the caller must still close the receipt. False means there is
// nothing left to do, and closed then tells whether the document ended well.
bool TMicrelecJournalDM::payRestInCash(bool &closed)
{
    closed = false;
    if (!QueryStatus())
        return false;
    if (ReceiptOpen == 0) {
        // With no receipt open there is no amount to pay, so the document is ended here and its
        // result handed back through closed.
        closed = EndTextDocument();
        return false;
    }
    if (!PosWrite(QStringLiteral("9/")))
        return false;
    const double due = TextToFloat(AnswerField(7));
    // In the payment phase with nothing left to pay, a further payment is left out. Before that
    // phase one is sent even for an amount of 0.
    if (PaymentPhaseFlag != 0 && SignWithTolerance(due) <= 0)
        return true;
    return Payment(QString(), 1, 0, QString(), QString(), true, due);
}

bool TMicrelecJournalDM::CloseReceiptCash()
{
    bool closed = false;
    // Returning closed rather than false lets a text document that was ended inside the call count
    // as success.
    if (!payRestInCash(closed))
        return closed;
    return PosWrite(QStringLiteral("O/1/")) && QueryStatus();
}

bool TMicrelecJournalDM::CancelReceipt()
{
    return PosWrite(QStringLiteral("O/2/")) && QueryStatus();
}

// Spreads the discount over the five amounts of the "9/" answer in proportion to their size and
// sends the total followed by the five shares.
bool TMicrelecJournalDM::SubtotalDiscount(const QString &text, double amount)
{
    const double value = std::fabs(amount);
    if (!PosWrite(QStringLiteral("9/")))
        return false;
    double parts[5];
    double total = 0;
    for (int i = 0; i < 5; ++i) {
        parts[i] = TextToFloat(AnswerField(i + 1));
        total += parts[i];
    }
    double left = value;
    double rest = total;
    QString shares;
    // Each share is taken from what is still left, so rounding differences pass on to the next
    // part and the shares add up. With 1.00 over 10, 10, 40, 0, 0 and two decimals: 0.17, then 10
    // * 0.83 / 50 = 0.17, then the remaining 0.66. Rounding each part separately would give 0.17,
    // 0.17 and 0.67, or 1.01.
    for (const double part : parts) {
        double share = part;
        // After the last non-zero part rest can be 0; the tests keep the division from being done
        // with a zero divisor.
        if (rest != 0)
            share = part * left / rest;
        else if (total != 0)
            share = part * value / total;
        share = RoundAmount(share);
        left -= share;
        rest -= part;
        shares += u'/' + FormatAmount(share);
    }
    return PosWrite(QStringLiteral("4/2/1/") + EscapeField(text) + QStringLiteral("//") + FormatAmount(value)
                    + shares);
}

bool TMicrelecJournalDM::PrintTextLine(const QString &text, quint8 style)
{
    // A style outside 1 to 4 is printed as 1.
    const int lineStyle = style >= 1 && style <= 4 ? style : 1;
    return PosWrite(QStringLiteral("P/") + field(EscapeField(text.left(44))) + QString::number(lineStyle));
}

bool TMicrelecJournalDM::DisplayText(int line, const QString &text)
{
    // True although nothing is sent: a suppressed text is no error to the caller. It applies
    // during a running command and until the timer started after a Z report has run out.
    if (CommandInProgress != 0 || StopScrollTimer.isActive())
        return true;
    // The text is brought to 20 characters before escaping, so the padding counts what is shown
    // rather than what is sent.
    return sendDisplayCommand(QStringLiteral("7/") + field(line) + field(EscapeField(PosLeftAligned(text, 20, 20))));
}

// Turns the status bytes into flags and settles StatusCode before its text is looked up. A
// StatusByte2 of 5, binary 101, means paper end and busy without a fatal error.
void TMicrelecJournalDM::DecodeStatus()
{
    PaperEnd = (StatusByte2 >> 2) & 1;
    FatalError = (StatusByte2 >> 1) & 1;
    BusyFlag = StatusByte2 & 1;
    PaymentPhaseFlag = (StatusByte3 >> 2) & 1;
    ReceiptOpenFlag = StatusByte3 & 1;
    if (StatusCode == 41) {
        // The device asks to be asked again a few times before it reports 41.
        ++Status41Count;
        // The first three 41 answers in a row pass as busy with BusyCode; the fourth stays 41. Any
        // other code in between starts the count again.
        if (Status41Count <= 3) {
            StatusCode = quint8(BusyCode);
            BusyFlag = 1;
        }
    } else {
        Status41Count = 0;
    }
    // Paper end replaces any other error code, including the busy code set just above, but leaves
    // a code of 0 alone. That is why it comes after the handling of 41.
    if (PaperEnd != 0 && StatusCode != 0 && StatusCode != 25)
        StatusCode = 25;
    // The fatal flag supplies a code only where the device gave none, so a more exact code is
    // kept.
    if (FatalError != 0 && StatusCode == 0)
        StatusCode = 255;
    LastError = TPointOfSalesError();
    LastError.Text = MicrelecStatusText(MicrelecJournalTexts::StatusTexts, StatusCode);
}
