/*
 * Drives the register through a control object made once in the constructor, and turns its integer
 * results into LastResult and LastError. Most operations test for a missing control, make one
 * control call, check its result and then refresh the date and receipt numbers. Print mode 0 uses
 * the control's fiscal operations, while the other modes print formatted text lines. The on-line
 * class works the other way round: the control's events call into it, and the lookup callbacks are
 * expected to fill ItemRec, which it reads afterwards. OpenDevice has to run before StartDevice,
 * because it takes the POS number that StartDevice opens.
 */
#include "TCTR400FiscalDM.h"

#include "devices/fiscal/PosFormat.h"
#include "devices/station/models/TerminalModelForms.h"

#include <core/appfolder.h>
#include <core/numbers/NumberFormat.h>
#include <core/numbers/Rounding.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace ctr400 {
const QString noSoftwareText = QStringLiteral("Σφάλμα στην επικοινωνία με το λογισμικό της μηχανής");

// A code without an entry gives a null text, so ResultText then shows just the bracketed number.
QString codeText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Σφάλμα");
    case 2: return QStringLiteral("Υπέρβαση");
    case 3: return QStringLiteral("Λανθασμένο ΦΠΑ");
    case 4: return QStringLiteral("Η κίνηση δεν επιτρέπεται");
    case 5: return QStringLiteral("Η ποσότητα υπερβαίνει το επιτρεπτό όριο");
    case 6: return QStringLiteral("Η τιμή υπερβαίνει το επιτρεπτό όριο");
    case 7: return QStringLiteral("Λανθασμένο ποσό");
    case 8: return QStringLiteral("OVERFLOW");
    case 9: return QStringLiteral("Λανθασμένη περιγραφή");
    case 10: return QStringLiteral("Η εγγραφή δεν βρέθηκε");
    case 11: return QStringLiteral("Γέμισμα αθροιστή");
    case 12: return QStringLiteral("Δεν έχετε δικαίωμα");
    case 13: return QStringLiteral("ΥΠΟΧΡΕΩΤΙΚΗ ΕΚΔΟΣΗ ΔΕΛΤΙΟΥ Ζ");
    case 14: return QStringLiteral("ΠΛΗΡΩΣΗ ΦΜ");
    case 15: return QStringLiteral("ΟΧΙ ΣΕ ΛΕΙΤΟΥΡΓΙΑ ΠΩΛΗΣΕΩΝ");
    case 16: return QStringLiteral("ΑΝΟΙΧΤΗ AΠΟΔΕΙΞΗ");
    case 21: return QStringLiteral("ΕΚΤΟΣ ΟΡΙΩΝ ΜΝΗΜΗΣ");
    case 28: return QStringLiteral("Αγνωστη εντολή");
    case 31: return QStringLiteral("Η φορολογική μνήμη δεν είναι ενεργή");
    case 32: return QStringLiteral("Χαμηλή μπαταρία");
    case 101: return QStringLiteral("Η συσκευή δεν απαντά");
    case 102: return QStringLiteral("Σφάλμα πρωτοκόλλου");
    case 103: return QStringLiteral("To κανάλι είναι απασχολημένο");
    case 104: return QStringLiteral("Διακοπή μετάδοσης δεδομένων");
    case 105: return QStringLiteral("Λάθος ορίσματα");
    case 106: return QStringLiteral("Δεν έχει γίνει σύνδεση με ΦΤΜ");
    case 107: return QStringLiteral("Μη συμβατή έκδοση ΦΤΜ");
    case 108: return QStringLiteral("Λάθος κωδικός ενεργοποίησης");
    case 109: return QStringLiteral("Λάθος αριθμός μητρώου");
    case 110: return QStringLiteral("ΣΥΝΔΕΣΗ ΜΕ ΑΛΛΟ PC...");
    default: return QString();
    }
}

// Formats are tried in order and must fit the whole text: a slash date without seconds fails the
// first two and matches the third. Text that fits none, ISO included, gives an invalid QDateTime.
QDateTime controlDateTime(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd-MM-yyyy HH:mm:ss"),
                                  QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime parsed = QDateTime::fromString(text.trimmed(), format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime::fromString(text.trimmed(), Qt::ISODate);
}

// The style of a printed line: 2 -> 1, 3 -> 2, any other 0.
int textStyle(quint8 style)
{
    return style == 2 ? 1 : style == 3 ? 2 : 0;
}
} // namespace ctr400

Ctr400ControlMaker &Ctr400ControlFactory()
{
    // One maker for the whole process, returned by reference so it can be replaced. A replacement
    // must be in place before a driver is constructed, because the constructor calls the maker
    // once.
    static Ctr400ControlMaker maker = [] { return std::unique_ptr<Ctr400Control>(); };
    return maker;
}

TCTR400FiscalDM::TCTR400FiscalDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    ModelName = QStringLiteral("Datecs CTR400 Fiscal");
    m_settings.Mode = 2;
    ParamFormKind = 12;
    DepartmentCount = 48;
    PrintWidth = 32;
    PaymentKindCount = 30;
    // The settings file comes first, so that it is in place, if it could be written, when the
    // control is made.
    EnsureOposIni(Ctr400OposIniFile());
    // May be null. The driver still constructs, and its methods test Control before they use it.
    Control = Ctr400ControlFactory()();
}

TCTR400FiscalDM::~TCTR400FiscalDM() = default;

// An existing file is left untouched, so settings already entered survive. A folder or file that
// can't be created ends the call without a report.
void TCTR400FiscalDM::EnsureOposIni(const QString &file)
{
    if (QFileInfo::exists(file))
        return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    // The file holds the register's activation key: the owner's alone.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The file is created empty and restricted to its owner before any value goes in. The end
        // of this block closes it before QSettings opens the same path.
        QFile created(file);
        if (!created.open(QIODevice::WriteOnly))
            return;
        created.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("GLOBAL"));
    ini.setValue(QStringLiteral("JournalPath"), QDir(ProgramFolder()).absolutePath());
    ini.endGroup();
    ini.beginGroup(QStringLiteral("POS-1"));
    ini.setValue(QStringLiteral("TCP"), 0);
    ini.setValue(QStringLiteral("COMPORT"), 1);
    ini.setValue(QStringLiteral("IP"), QString());
    ini.setValue(QStringLiteral("SN"), QString());
    ini.setValue(QStringLiteral("KEY"), QString());
    ini.setValue(QStringLiteral("LASTZ"), 0);
    ini.endGroup();
    ini.sync();
}

// llround takes halves away from zero, so 12.34567 becomes 123456.7 and is sent as 123457.
qint64 TCTR400FiscalDM::ControlAmount(double value)
{
    return qint64(std::llround(value * 10000.0));
}

int TCTR400FiscalDM::decimals() const
{
    return ProgramNumberFormat().currencyDecimals;
}

// The decimal code is padded to three places and the hex part shows only its low byte: 16 gives "[
// 16 10H]" and 300 gives "[300 2CH]".
QString TCTR400FiscalDM::ResultText(int code)
{
    const QString hex = QStringLiteral("%1").arg(code & 0xFF, 2, 16, QChar(u'0')).toUpper();
    return ctr400::codeText(code) + QStringLiteral(" [%1 %2H]").arg(code, 3).arg(hex);
}

// A negative code returns false yet clears LastError, so an empty LastError alone does not prove
// success; callers must use the return value.
bool TCTR400FiscalDM::CheckResult(int code)
{
    LastResult = code;
    if (code < 1) {
        LastError = {};
        return code == 0;
    }
    LastError.Failed = 1;
    LastError.Code = code;
    LastError.Text = ResultText(code);
    return false;
}

// No control call was made, so LastResult keeps its earlier value. The -1 is set directly, since
// CheckResult would clear the error for a negative code.
bool TCTR400FiscalDM::noControl()
{
    LastError.Failed = 1;
    LastError.Code = -1;
    LastError.Text = ctr400::noSoftwareText;
    return false;
}

// The control call is the argument and has run before this is entered, so callers must test
// Control first. After an error the refresh is skipped, which keeps the operation's code in
// LastError. False can also come from the refresh itself.
bool TCTR400FiscalDM::checkedWithRefresh(int result)
{
    return CheckResult(result) && ReadDateAndNumbers();
}

// Needs a non-null Control. The next number is derived, not read: a counter of 41 gives "41" as
// last and "42" as next.
void TCTR400FiscalDM::readState()
{
    ReceiptOpen = Control->ReceiptOpen() ? 1 : 0;
    DeviceDateTime = ctr400::controlDateTime(Control->DateTime());
    LastReceiptNo = QString::number(Control->ReceiptCounter());
    NextReceiptNo = QString::number(Control->ReceiptCounter() + 1);
}

// Without a control the three texts stay as they were.
void TCTR400FiscalDM::readVersions()
{
    if (!Control)
        return;
    SoftwareVersion = QStringLiteral("SFSOPOS - ") + Control->SoftwareVersion();
    FirmwareVersion = Control->FirmwareVersion();
    FiscalNumber = Control->FiscalNumber();
}

bool TCTR400FiscalDM::OpenDevice()
{
    // The cast keeps a byte above 127 positive where char is signed: 0xC8 gives POS 200, not -56.
    PosNumber = Settings().Params.isEmpty() ? 1 : quint8(Settings().Params.at(0));
    return true;
}

bool TCTR400FiscalDM::StartDevice()
{
    if (!Control)
        return noControl();
    if (!CheckResult(Control->CtrOpen(PosNumber)))
        return false;
    readVersions();
    return true;
}

// With no control there is nothing to close, so this succeeds where other operations report an
// error.
bool TCTR400FiscalDM::CloseDevice()
{
    return !Control || CheckResult(Control->CtrClose());
}

// The fields are read only after a successful refresh; a failed one leaves the previous date and
// numbers standing.
bool TCTR400FiscalDM::ReadDateAndNumbers()
{
    if (!Control)
        return noControl();
    if (!CheckResult(Control->CtrRefresh()))
        return false;
    readState();
    return true;
}

bool TCTR400FiscalDM::ReadDateTime() { return ReadDateAndNumbers(); }
bool TCTR400FiscalDM::ReadReceiptNumbers() { return ReadDateAndNumbers(); }

// Reads all three texts at once, which is why the firmware and software reads simply forward here.
bool TCTR400FiscalDM::ReadFiscalNumber()
{
    readVersions();
    return true;
}

bool TCTR400FiscalDM::ReadFirmwareVersion() { return ReadFiscalNumber(); }
bool TCTR400FiscalDM::ReadSoftwareVersion() { return ReadFiscalNumber(); }

// DepRec.Number is the input and must be set by the caller. The results go into locals first, so
// DepRec changes only when both the read and the refresh have succeeded.
bool TCTR400FiscalDM::ReadDepartments()
{
    if (!Control)
        return noControl();
    QString name;
    int vat = 0;
    if (!checkedWithRefresh(Control->CtrReadDepartment(DepRec.Number, name, vat)))
        return false;
    DepRec.Name = name.left(19);
    DepRec.VatIndex = vat;
    return true;
}

bool TCTR400FiscalDM::ReadPaymentNames()
{
    if (!Control)
        return noControl();
    QString name;
    if (!checkedWithRefresh(Control->CtrReadPayment(PayRec.Number, name)))
        return false;
    PayRec.Name = name.left(19);
    return true;
}

// Refuses without a control call and without setting LastError.
bool TCTR400FiscalDM::ProgramDepartments() { return false; }

bool TCTR400FiscalDM::PrintXReport()
{
    return Control ? CheckResult(Control->CtrXReport()) : noControl();
}

bool TCTR400FiscalDM::PrintZReport()
{
    return Control ? CheckResult(Control->CtrZReport()) : noControl();
}

// Any other kind is refused before the control is touched, and LastError keeps its earlier
// content.
bool TCTR400FiscalDM::PrintXReportNo(qint32 kind)
{
    if (kind != 1 && kind != 2)
        return false;
    if (!Control)
        return noControl();
    return checkedWithRefresh(kind == 1 ? Control->CtrXReportType1() : Control->CtrXReportType2());
}

bool TCTR400FiscalDM::OpenDrawer()
{
    return Control ? checkedWithRefresh(Control->CtrOpenDrawer()) : noControl();
}

bool TCTR400FiscalDM::SetClerk(qint32 clerk)
{
    return Control ? checkedWithRefresh(Control->CtrSetClerk(clerk)) : noControl();
}

bool TCTR400FiscalDM::CancelReceipt()
{
    return Control ? checkedWithRefresh(Control->CtrCancelReceipt()) : noControl();
}

// Sends at most three lines, so of five the last two are dropped. The first refused line ends the
// call before CtrEndFooter. With no lines, only CtrEndFooter is called. The refresh runs once, at
// the end.
bool TCTR400FiscalDM::ProgramFooterLines()
{
    if (!Control)
        return noControl();
    const int count = int(std::min<qsizetype>(FooterLines.Count(), 3));
    for (int i = 1; i <= count; ++i) {
        const TPosLine line = FooterLines.GetLine(i, true, 2);
        const int style = line.Style == 2 ? 1 : line.Style == 3 ? 2 : 0;
        if (!CheckResult(Control->CtrSetFooterLine(i, line.Text, style)))
            return false;
    }
    return checkedWithRefresh(Control->CtrEndFooter());
}

bool TCTR400FiscalDM::SendCommentLines()
{
    // The control takes exactly three comment lines in one call; any other count returns false
    // with LastError unchanged.
    if (CommentLines.Count() != 3)
        return false;
    if (!Control)
        return noControl();
    return checkedWithRefresh(
        Control->CtrSetComments(CommentLines.Strings(0), CommentLines.Strings(1), CommentLines.Strings(2)));
}

bool TCTR400FiscalDM::PrintTextLine(const QString &text, quint8 style)
{
    if (!Control)
        return noControl();
    return checkedWithRefresh(Control->CtrPrintText(ctr400::textStyle(style), text, QString(), QString()));
}

// Does not test Control, so each caller must do it first.
bool TCTR400FiscalDM::printLines(const QString &line1, const QString &line2, const QString &line3)
{
    return checkedWithRefresh(Control->CtrPrintText(0, line1, line2, line3));
}

bool TCTR400FiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    if (!Control)
        return noControl();
    const qint64 price = ControlAmount(line.Price);
    const qint64 quantity = ControlAmount(line.Quantity);
    if (Settings().PrintMode == 0) {
        switch (kind) {
        case FiscalLineKind::Sale:
            return checkedWithRefresh(Control->CtrSale(line.Description, price, quantity, line.Department));
        case FiscalLineKind::Refund:
            return checkedWithRefresh(Control->CtrReturn(line.Description, price, quantity, line.Department));
        case FiscalLineKind::Void:
            return checkedWithRefresh(Control->CtrVoid(line.Description, price, quantity, line.Department));
        case FiscalLineKind::Discount:
            return checkedWithRefresh(Control->CtrDiscount(ControlAmount(line.Value)));
        case FiscalLineKind::Coupon:
            // A coupon's sign is dropped, so -2.5 and 2.5 both reach the control as a discount of
            // 25000.
            return checkedWithRefresh(Control->CtrDiscount(ControlAmount(std::fabs(line.Value))));
        case FiscalLineKind::Markup:
            return checkedWithRefresh(Control->CtrMarkup(ControlAmount(line.Value)));
        }
        return false;
    }
    const QChar letter = line.VatCode.isEmpty() ? QChar(u' ') : line.VatCode.at(0);
    // The field widths add up to 15 + 8 + 1 + 4 + 1 = 29 columns, within the PrintWidth of 32.
    const auto itemLine = [&](double value) {
        return PosLeftAligned(line.Description, 15, 15) + PosFixed(value, 8, decimals()) + u' '
               + PosFixed(GetVatRate(letter), 4, 2) + u'%';
    };
    const auto amountLine = [&](double value) {
        return PosLeftAligned(line.Description, 15, 15) + PosFixed(value, 8, decimals());
    };
    const QString quantityLine = line.QuantityText.isEmpty() ? QString() : QStringLiteral("ΠΟΣΟΤΗΤΑ ") + line.QuantityText;
    switch (kind) {
    case FiscalLineKind::Sale:
        return printLines(quantityLine, itemLine(line.Value), line.ExtraText);
    case FiscalLineKind::Refund:
        // Refunds and voids print the negated value: a Value of 3.5 appears as -3.5.
        return printLines(QStringLiteral("---- ΑΛΛΑΓΗ ----"), itemLine(-line.Value), line.ExtraText);
    case FiscalLineKind::Void:
        return printLines(QStringLiteral("---- ΔΙΟΡΘΩΣΗ ----"), itemLine(-line.Value), line.ExtraText);
    case FiscalLineKind::Discount:
        return printLines(QStringLiteral("---- ΕΚΠΤΩΣΗ ----"), amountLine(-line.Value), QString());
    case FiscalLineKind::Coupon:
        return printLines(QStringLiteral("---- ΚΟΥΠΟΝΙ ----"), amountLine(-line.Value), QString());
    case FiscalLineKind::Markup:
        return printLines(QStringLiteral("---- ΠΡΟΣΑΥΞΗΣΗ ----"), amountLine(line.Value), QString());
    }
    return false;
}

bool TCTR400FiscalDM::SubtotalDiscount(const QString &, double amount)
{
    if (!Control)
        return noControl();
    // The subtotal must succeed, refresh included, before the discount is sent; otherwise no
    // discount reaches the register.
    if (Settings().PrintMode == 0)
        return checkedWithRefresh(Control->CtrSubtotal())
               && checkedWithRefresh(Control->CtrDiscount(ControlAmount(std::fabs(amount))));
    return printLines(PosLeftAligned(QStringLiteral("ΣΥΝΟΛΙΚΗ ΕΚΠΤΩΣΗ"), 17, 17) + PosFixed(-amount, 8, decimals()),
                      QString(), QString());
}

bool TCTR400FiscalDM::PrintTotal(const QString &, double total)
{
    // Nothing is sent in this mode, so it succeeds even without a control.
    if (Settings().PrintMode == 0)
        return true;
    if (!Control)
        return noControl();
    return printLines(QStringLiteral("ΣΥΝΟΛΟ ΠΩΛΗΣΕΩΝ") + PosFixed(total, 17, decimals()) + QStringLiteral(" ΕΥΡΩ"),
                      QString(), QString());
}

bool TCTR400FiscalDM::Payment(const QString &name, qint32 kind, qint32, const QString &, const QString &, bool,
                              double amount)
{
    if (!Control)
        return noControl();
    if (Settings().PrintMode == 0)
        return checkedWithRefresh(Control->CtrPayment(kind, ControlAmount(amount)));
    return printLines(PosLeftAligned(name, 8, int(name.size())) + PosFixed(amount, 20, decimals()), QString(), QString());
}

TCTR400OnLineDM::TCTR400OnLineDM(QObject *parent) : TCTR400FiscalDM(parent)
{
    ModelName = QStringLiteral("Datecs CTR400 On - Line");
    m_settings.Mode = 1;
    // The base constructor has already made Control. A control assigned later would not have these
    // handlers.
    if (Control) {
        Control->OnNewReceipt = [this] { ReadNewReceipt(); };
        Control->OnRequestPLU2 = [this](const QString &code, double quantity) { AnswerPluRequest(code, quantity); };
    }
}

void TCTR400OnLineDM::AnswerPluRequest(const QString &code, double quantity)
{
    if (!Control)
        return;
    // Clears the previous lookup, so its item can't be taken for the answer when the callback is
    // unset or fills nothing.
    ItemRec = {};
    ItemRec.Code = code;
    if (OnLookupItem)
        OnLookupItem(code);
    constexpr qint32 loyaltyCard = 4;
    QString description;
    int department = 0;
    // Department 0 and a price of 1 (10000 in control units) go out with every answer except that
    // for a priced item.
    qint64 price = ControlAmount(1);
    if (!ItemRec.Found) {
        description = ItemRec.ItemTypeId == loyaltyCard ? QStringLiteral("ΑΓΝΩΣΤΗ ΚΑΡΤΑ") : QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ");
    } else if (ItemRec.ItemTypeId == loyaltyCard) {
        description = QStringLiteral("ΚΑΡΤΑ ΟΚ");
        // Kept until the receipt is reported, when ReadNewReceipt looks the card up.
        PendingCardCode = code;
    } else if (ItemRec.Price <= 0) {
        description = QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ");
        ShowOnCustomerDisplays(description, QString(), 0);
    } else {
        description = ItemRec.Description;
        department = ItemRec.Department;
        price = ControlAmount(ItemRec.Value);
        ShowSaleLineOnDisplays(ItemRec.Description, RoundAmount(quantity * ItemRec.Value), ItemRec.Value, quantity);
    }
    CheckResult(Control->CtrAnswerPlu(description, department, price));
}

void TCTR400OnLineDM::ReadNewReceipt()
{
    if (!Control)
        return;
    const int lines = Control->LineCount();
    // A receipt without lines books nothing and calls no OnCloseReceipt, but still drops the card
    // so it can't pass to the next receipt.
    if (lines <= 0) {
        PendingCardCode.clear();
        return;
    }
    const auto sale = [this](qint32 kind, double quantity, double price, double value) {
        if (OnSaleLine)
            OnSaleLine(kind, quantity, price, value);
    };
    for (int i = 1; i <= lines; ++i) {
        Ctr400Control::ReceiptLine line;
        // A line that can't be read is passed over and the loop goes on. Amounts return to units
        // here: 12500 becomes 1.25.
        if (CheckResult(Control->CtrGetReceiptLine(i, line))) {
            const double amount = double(line.Amount) / 10000.0;
            const double quantity = double(line.Quantity) / 10000.0;
            if (line.Discount) {
                // The discount flag is tested before the code, so a discount line is never looked
                // up. It is booked as kind 2 with quantity 1.
                sale(2, 1, amount, amount);
            } else if (line.Code == QStringLiteral("0")) {
                ItemRec = {};
                if (OnLookupDepartment)
                    OnLookupDepartment(line.Department);
                // A department line is booked only when the lookup found it, while a line with an
                // item code is booked whatever the lookup gave.
                if (ItemRec.Found)
                    sale(0, quantity, 0, amount);
            } else if (!line.Code.isEmpty()) {
                ItemRec = {};
                if (OnLookupItem)
                    OnLookupItem(line.Code);
                sale(0, quantity, 0, amount);
            }
        }
        // Runs in the first pass, after that line is booked; clearing the code keeps the later
        // passes from repeating the lookup.
        if (!PendingCardCode.isEmpty()) {
            if (OnLookupItem)
                OnLookupItem(PendingCardCode);
            PendingCardCode.clear();
        }
    }
    double paid = 0;
    for (int i = 1; i <= Control->PaymentCount(); ++i) {
        int kind = 0;
        qint64 amount = 0;
        if (!CheckResult(Control->CtrGetPaymentLine(i, kind, amount)))
            continue;
        // Shifts the control's zero-based kind to a one-based one: 0 becomes 1, 3 becomes 4.
        // OnPayment takes no arguments, so ReportedPayment must be filled before the call.
        ReportedPayment.Kind = kind == 0 ? 1 : kind + 1;
        ReportedPayment.Name.clear();
        ReportedPayment.Amount = double(amount) / 10000.0;
        if (OnPayment)
            OnPayment();
        paid += ReportedPayment.Amount;
    }
    // Comes last, after the lines and payments are booked; paid sums only the payments that could
    // be read.
    if (OnCloseReceipt)
        OnCloseReceipt(QString::number(Control->ReceiptNumber()), ctr400::controlDateTime(Control->ReceiptDateTime()),
                       paid, 0);
}
