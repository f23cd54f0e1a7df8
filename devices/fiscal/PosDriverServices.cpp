/*
 * Entry points through which a sale, its payments, reports and table transfers reach the fiscal
 * driver. Many only pass their arguments to a driver operation and return its result; the others
 * first complete the data, set fields such as DefaultNameUsed or ZInfo, or write to the displays.
 * BuildAndSendLine does the most work, turning an item into a line with a VAT letter, a department
 * and a consistent price. Comment lines set by SetCommentText last until one of the two finishing
 * calls clears them.
 */
#include "T_PointOfSalesDM.h"

#include "PosFormat.h"
#include "VatLetters.h"
#include "devices/peripherals/T_CashDrawerDM.h"

#include <core/numbers/NumberFormat.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

#include <cmath>

bool T_PointOfSalesDM::BeginReceipt(const QString &taxNumber, const QString &customerName, const QString &text3)
{
    return OpenReceipt(taxNumber, customerName, text3);
}

bool T_PointOfSalesDM::BeginInvoice(const TFiscAccRec &account)
{
    return OpenInvoice(account);
}

// Takes the line by value, so the corrections below never reach the caller's record. A coupon is
// sent as it came; other kinds need both a VAT letter and a positive department, otherwise
// LastError is filled and nothing is sent.
bool T_PointOfSalesDM::BuildAndSendLine(FiscalLineKind kind, TFiscCmdRec line)
{
    if (kind == FiscalLineKind::Coupon)
        return SendLine(kind, line);
    const QChar blank(u' ');
    QChar letter = blank;
    // The letter is looked for in a fixed order, each step running only while it is still blank:
    // the code as a numeric rate, the code as a single letter, then the department's own letter.
    // Department 0 is filled in the opposite direction, from the letter found.
    if (line.VatCode != QStringLiteral(" ") || line.Department > 0) {
        if (IsNumericText(line.VatCode, true))
            letter = GetVatLetterOfRate(GreekCapitalVatTemplate, TextToFloat(line.VatCode));
        if (letter == blank && line.VatCode.size() == 1)
            letter = ConvertVatLetter(line.VatCode.at(0), GreekCapitalVatTemplate);
        if (letter == blank)
            letter = GetDepartmentVatLetter(line.Department, GreekCapitalVatTemplate);
        if (line.Department == 0 && letter != blank)
            line.Department = FindVatDepartment(letter);
    }
    if (letter == blank || line.Department <= 0) {
        LastError.Code = -1;
        LastError.Failed = 1;
        LastError.Text = letter == blank
            ? QCoreApplication::translate("T_PointOfSalesDM", "Δεν έχει δηλωθεί κατηγορία ΦΠΑ στο είδος")
            : QCoreApplication::translate("T_PointOfSalesDM",
                                          "Δεν έχει δηλωθεί το Φορ. Τμήμα στο είδος / πίνακα τμημάτων");
        return false;
    }

    if ((Settings().PrintModeFlags & 1) == 0)
        line.ExtraText.clear();
    // Bit 1 overrides bit 0: with both set the extra text is still dropped. The department is
    // positive here, so only the upper bound needs checking before it is used as an index; a
    // number beyond the table keeps the item's own description.
    if ((Settings().PrintModeFlags & 2) != 0) {
        if (line.Department < Departments.size())
            line.Description = Departments.at(line.Department).Name;
        line.ExtraText.clear();
    }

    // Quantity and value go out without sign, and a zero quantity counts as 1. A quantity of -2
    // with value -5.00 and price 0 becomes 2, 5.00 and a price of 2.50. A negative price is
    // replaced too, since its product cannot match the positive value.
    line.Quantity = std::fabs(line.Quantity);
    line.Value = std::fabs(line.Value);
    if (SignWithTolerance(line.Quantity) == 0)
        line.Quantity = 1.0;
    if (SignWithTolerance(line.Quantity - 1.0) != 0) {
        const double product = RoundAmount(line.Price * line.Quantity);
        if (SignWithTolerance(line.Price) == 0 || SignWithTolerance(product - line.Value) != 0)
            line.Price = RoundAmount(line.Value / line.Quantity);
        const int currencyDecimals = ProgramNumberFormat().currencyDecimals;
        if (line.Quantity != std::floor(line.Quantity)) {
            // Rounded to the three decimals QuantityText shows, and only after the price was
            // derived from the unrounded quantity.
            line.Quantity = RoundDecimals(3, line.Quantity);
            line.QuantityText = PosFixed(line.Quantity, 6, 3) + QStringLiteral(" x")
                + PosFixed(line.Price, 7, currencyDecimals);
        } else {
            line.QuantityText = PosFixed(line.Quantity, 6, 0) + QStringLiteral(" x")
                + PosFixed(line.Price, 7, currencyDecimals);
        }
    } else {
        line.QuantityText.clear();
        // For a single piece the value is the price, whatever price came in, and no quantity text
        // is sent.
        line.Price = line.Value;
    }
    // From here VatCode holds the letter found, not the rate or code the caller gave.
    line.VatCode = QString(letter);
    return SendLine(kind, line);
}

bool T_PointOfSalesDM::VoidReceipt()
{
    // The notice appears before the cancellation is tried, so it is shown even when CancelReceipt
    // fails.
    DisplayText(1, QStringLiteral("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"));
    DisplayText(2, QString());
    return CancelReceipt();
}

bool T_PointOfSalesDM::PrintReceiptTotal(const QString &receiptRef, double total)
{
    return PrintTotal(receiptRef, total);
}

bool T_PointOfSalesDM::AddPayment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                                  const QString &text2, bool useDefaultNames, double amount)
{
    // Cleared first so that the flag of an earlier payment does not survive. It becomes 1 only
    // when an empty name was replaced for kinds 1 to 3, and is set before Payment runs; kind 4
    // with an empty name keeps it at 0 and passes the name on empty.
    DefaultNameUsed = 0;
    QString paymentName = name;
    if (paymentName.isEmpty() && useDefaultNames) {
        switch (kind) {
        case 1:
            paymentName = QStringLiteral("ΜΕΤΡΗΤΑ");
            break;
        case 2:
            paymentName = QStringLiteral("ΚΑΡΤΑ");
            break;
        case 3:
            paymentName = QStringLiteral("ΕΠΙΤΑΓΗ");
            break;
        default:
            break;
        }
        if (kind >= 1 && kind <= 3)
            DefaultNameUsed = 1;
    }
    return Payment(paymentName, kind, cardTerminal, text1, text2, useDefaultNames, amount);
}

bool T_PointOfSalesDM::ShowSubtotal(double paid, double subtotal)
{
    // The first two letters of the label are the Latin M and E.
    const QString subtotalLine = PosLeftAligned(QStringLiteral("MEΡ.ΣΥΝΟΛΟ"), 12, 12) + u':'
        + PosNumber(subtotal, 7, 2);
    // With something paid this is a display update only: paid 20.00 and subtotal 15.50 show two
    // lines and return true without calling Subtotal. With nothing paid Subtotal is called even
    // for a zero or negative amount, which is not shown.
    if (paid != 0.0) {
        const QString paidLine = PosLeftAligned(QStringLiteral("ΕΙΣΠΡΑΞΗ  "), 12, 12) + u':' + PosNumber(paid, 7, 2);
        ShowOnCustomerDisplays(subtotalLine, paidLine, 0);
        return true;
    }
    if (subtotal > 0)
        ShowOnCustomerDisplays(subtotalLine, QString(), 0);
    return Subtotal(subtotal);
}

bool T_PointOfSalesDM::DiscountTotal(const QString &text, double amount)
{
    return SubtotalDiscount(text, amount);
}

bool T_PointOfSalesDM::FinishReceipt()
{
    // The comment lines must stay until EndReceipt returns, in case it prints them; they are then
    // cleared even on failure, so they do not carry over to the next receipt.
    const bool done = EndReceipt();
    CommentLines.Clear();
    return done;
}

bool T_PointOfSalesDM::FinishReceiptInCash()
{
    const bool done = CloseReceiptCash();
    CommentLines.Clear();
    return done;
}

bool T_PointOfSalesDM::CloseNonFiscal()
{
    return EndTextDocument();
}

bool T_PointOfSalesDM::CutReceipt()
{
    return CutPaper();
}

bool T_PointOfSalesDM::PrintComment(const QString &text, quint8 style)
{
    return PrintTextLine(text, style);
}

bool T_PointOfSalesDM::RegisterCollection(const QString &documentNo, const QString &seriesAndNumber, double amount)
{
    return OpenCollection(documentNo, seriesAndNumber, amount);
}

bool T_PointOfSalesDM::CloseCollection()
{
    return EndCollection();
}

// Returns a dialog result, not a bool, so compare it with mrYes. A failed preparation gives mrNo
// without asking, so mrNo can mean a refusal or a failure; any other answer to the question is
// returned unchanged. FinishCoupon runs only if the text was printed.
int T_PointOfSalesDM::PrintCoupon(const QString &text, const QString &title)
{
    if (!PrepareCoupon(text))
        return mrNo;
    const int answer =
        AskQuestion(QCoreApplication::translate("T_PointOfSalesDM", "Εισαγωγή κουπονιού: ") + title, QString(), mrYes);
    if (answer != mrYes)
        return answer;
    return PrintCouponText(text) && FinishCoupon() ? mrYes : mrNo;
}

bool T_PointOfSalesDM::PrintBarcode(const QString &data, const QString &height, const QString &textPosition,
                                    const QString &option, const QString &type)
{
    return EmitBarcode(data, height, textPosition, option, type);
}

bool T_PointOfSalesDM::PrintQrCode(const QString &text, const QString &size)
{
    return EmitQrCode(text, size);
}

namespace {
// Customer displays to "busy", the report's title on line 1, the report, then
// the free-till text after the delay.
template<typename Report>
bool runReport(T_PointOfSalesDM &driver, const QString &title, Report &&report)
{
    driver.SetCustomerDisplaysState(5);
    driver.ShowOnCustomerDisplays(title, QString(), 0);
    const bool printed = report();
    // Set after a failed report as well, so the displays do not stay in state 5.
    driver.SetCustomerDisplaysState(6);
    return printed;
}
} // namespace

bool T_PointOfSalesDM::RunXReport()
{
    return runReport(*this, QStringLiteral("X-Report"), [this] { return PrintXReport(); });
}

bool T_PointOfSalesDM::RunZReport()
{
    return runReport(*this, QStringLiteral("Z-Report"), [this] { return PrintZReport(); });
}

bool T_PointOfSalesDM::RunXReportNo(qint32 n)
{
    return runReport(*this, QStringLiteral("Report X") + QString::number(n), [this, n] { return PrintXReportNo(n); });
}

bool T_PointOfSalesDM::RunZReportNo(qint32 n)
{
    // Emptied before the report so that the data of an earlier Z does not remain if this one
    // fails.
    ZInfo = TFiscZInfoRec();
    return runReport(*this, QStringLiteral("Report Z") + QString::number(n), [this, n] { return PrintZReportNo(n); });
}

bool T_PointOfSalesDM::RunClerkReport(qint32 clerk)
{
    return PrintClerkReport(clerk);
}

bool T_PointOfSalesDM::CloseEftBatch(qint32 terminal)
{
    return EftBatchClose(terminal);
}

bool T_PointOfSalesDM::OpenCashDrawer()
{
    // The driver's own opening is always tried first; with a separate Drawer present, only that
    // drawer's result counts.
    const bool opened = OpenDrawer();
    if (Drawer)
        return Drawer->OpenDrawer();
    return opened;
}

bool T_PointOfSalesDM::AdvancePaper(qint32 lines)
{
    return FeedPaper(lines);
}

bool T_PointOfSalesDM::SelectClerk(qint32 clerk)
{
    // Stored before the device is told, and kept even if SetClerk fails.
    Clerk = clerk;
    return SetClerk(clerk);
}

bool T_PointOfSalesDM::SetClerkName(const QString &name)
{
    return SendClerkName(name);
}

bool T_PointOfSalesDM::SetFooterText(const QString &text)
{
    // The text is stored first because ProgramFooterLines takes no argument; it stays stored if
    // programming fails.
    FooterLines.SetText(text);
    return ProgramFooterLines();
}

bool T_PointOfSalesDM::SetCommentText(const QString &text)
{
    CommentLines.SetText(text);
    return SendCommentLines();
}

bool T_PointOfSalesDM::SetDeviceMode(qint32 mode)
{
    return SetMode(mode);
}

bool T_PointOfSalesDM::RefreshCounters()
{
    // The date is read only if the receipt numbers were; a false result may leave the numbers
    // already renewed.
    return ReadReceiptNumbers() && ReadDateTime();
}

bool T_PointOfSalesDM::RefreshState()
{
    return ReadDateAndNumbers();
}

bool T_PointOfSalesDM::CheckStatus()
{
    return QueryStatus();
}

bool T_PointOfSalesDM::ReadDepartment() { return ReadDepartments(); }
bool T_PointOfSalesDM::ReadDepartmentSales() { return FetchDepartmentSales(); }
bool T_PointOfSalesDM::ReadCategory() { return FetchCategory(); }
bool T_PointOfSalesDM::ReadCategorySales() { return FetchCategorySales(); }
bool T_PointOfSalesDM::ReadPlu() { return ReadPluTable(); }
bool T_PointOfSalesDM::ReadPluSales() { return FetchPluSales(); }
bool T_PointOfSalesDM::ReadHourTotals() { return FetchHourTotals(); }
bool T_PointOfSalesDM::ReadPaymentName() { return ReadPaymentNames(); }
bool T_PointOfSalesDM::ReadSaleTypes() { return FetchSaleTypes(); }
bool T_PointOfSalesDM::LoadVatRates(TArrVatData &rates) { return ReadVatRates(rates); }
// The record is passed by reference, so the answer comes back in the caller's payment;
// PutPaymentName only reads it.
bool T_PointOfSalesDM::GetPaymentName(TPosPayment &payment) { return FetchPaymentName(payment); }
bool T_PointOfSalesDM::PutPaymentName(const TPosPayment &payment) { return ProgramPaymentName(payment); }
bool T_PointOfSalesDM::WriteDepartment() { return ProgramDepartments(); }
bool T_PointOfSalesDM::WritePlu() { return ProgramPlu(); }
bool T_PointOfSalesDM::BeginItemTransfer() { return BuildPluFile(); }
// Like ReceiveSales, returns the operation's number instead of a bool and hands on the log for
// progress lines.
qint32 T_PointOfSalesDM::SendItemTransfer(const PosTransferLog &log) { return SendPluFile(log); }
bool T_PointOfSalesDM::AddTransferItem(TDataSet &itemPrices) { return FillPluRecord(itemPrices); }
bool T_PointOfSalesDM::BeginSalesTransfer() { return PrepareSalesRead(); }
qint32 T_PointOfSalesDM::ReceiveSales(const PosTransferLog &log) { return ReadSales(log); }
