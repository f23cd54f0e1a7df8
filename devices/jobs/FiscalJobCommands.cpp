/*
 * Carries out the commands of a fiscal job. A table maps the keyword to a handler, which reads its
 * fields from the directive from left to right and passes them to the printer, display, reports or
 * transfers of the device. Reading moves the position kept in the Call, so the order of the reads
 * is the field order of the job format, and an unused field must still be read when others follow
 * it. Handlers mostly return the result of the device call; an amount that leaves nothing to print
 * counts as success, and a required number that can't be read is reported as a syntax error.
 */
#include "FiscalJobCommands_p.h"

#include <devices/fiscal/PosTransferSelect.h>
#include <devices/fiscal/PosCapabilities.h>

#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/ModalResult.h>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The value of a text of digits only; nothing for any other text or one out of range.
std::optional<qint32> DigitsValue(const QString &text)
{
    if (!IsNumericText(text, false))
        return std::nullopt;
    return RequiredInt(text);
}

// The last line ends with a line break too, and an empty line keeps its place among the three.
QString ThreeLines(const QString &line1, const QString &line2, const QString &line3)
{
    return line1 + u"\r\n"_s + line2 + u"\r\n"_s + line3 + u"\r\n"_s;
}

} // namespace

// Gives a pointer into a static table, so it stays valid after the call, or nullptr for an unknown
// keyword. Exact rows must stand before prefix rows that would also match: "ZREPORT" finds the
// plain report first, while "ZREPORT12" passes that row and reaches the numbered one. Likewise
// "REPORT ZNO" has to come before the prefix "REPORT Z".
const TFiscalJobRunner::Command *TFiscalJobRunner::FindCommand(QStringView command)
{
    using R = TFiscalJobRunner;
    // The lookup order: the first row that matches decides.
    static const std::array<Command, 48> table { {
        { u"SALE ITEM", false, false, false, &R::CmdSaleItem },
        { u"DISCOUNT ITEM", false, false, false, &R::CmdDiscountItem },
        { u"UPLIFT ITEM", false, false, false, &R::CmdUpliftItem },
        { u"VOID ITEM", false, false, false, &R::CmdVoidItem },
        { u"REFUND ITEM", false, false, false, &R::CmdRefundItem },
        { u"DISCOUNT TOTAL", false, false, false, &R::CmdDiscountTotal },
        { u"OPEN RECEIPT", false, false, false, &R::CmdOpenReceipt },
        { u"OPEN INVOICE", false, false, false, &R::CmdOpenInvoice },
        { u"CLOSE RECEIPT", false, false, false, &R::CmdCloseReceipt },
        { u"PRINT SUBTOTAL", false, false, false, &R::CmdPrintSubtotal },
        { u"PAYMENT", false, false, false, &R::CmdPayment },
        { u"CANCEL RECEIPT", false, false, false, &R::CmdCancelReceipt },
        { u"CUT RECEIPT", false, false, false, &R::CmdCutReceipt },
        { u"SET CLERK", false, false, false, &R::CmdSetClerk },
        { u"OPEN DRAWER", false, false, false, &R::CmdOpenDrawer },
        { u"PRINT COMMENT", false, false, false, &R::CmdPrintComment },
        { u"PRINT COUPON", false, false, false, &R::CmdPrintCoupon },
        { u"SET PLU", false, true, true, &R::CmdSetPlu },
        { u"GET PLU", false, true, true, &R::CmdGetPlu },
        { u"PROGRAM PLU", false, true, false, &R::CmdProgramPlu },
        { u"REPORT PLU", false, true, false, &R::CmdReportPlu },
        { u"REPORT CLERK", false, true, false, &R::CmdReportClerk },
        { u"REPORT PLU SALES", false, true, false, &R::CmdReportPluSales },
        { u"SET DEPARTMENT", false, true, true, &R::CmdSetDepartment },
        { u"SET COMMENTS", false, false, false, &R::CmdSetComments },
        { u"SET FOOTER", false, false, false, &R::CmdSetFooter },
        { u"SET MESSAGE", false, false, false, &R::CmdSetMessage },
        { u"SET MODE", false, false, false, &R::CmdSetMode },
        { u"PRINTER FEED", false, false, false, &R::CmdPrinterFeed },
        { u"GET DEPARTMENT", false, true, true, &R::CmdGetDepartment },
        { u"PROGRAM DEPARTMENT", false, true, false, &R::CmdProgramDepartment },
        { u"REPORT FISCALNUMBER", false, false, false, &R::CmdReportFiscalNumber },
        { u"REPORT DEPARTMENT", false, true, false, &R::CmdReportDepartment },
        { u"REPORT DEPARTMENT SALES", false, true, false, &R::CmdReportDepartmentSales },
        { u"REPORT CATEGORIES", false, true, false, &R::CmdReportCategories },
        { u"REPORT CATEGORIES SALES", false, true, false, &R::CmdReportCategoriesSales },
        { u"REPORT VAT SALES", false, true, true, &R::CmdReportVatSales },
        { u"ZREPORT", false, true, true, &R::CmdZReport },
        { u"XREPORT", false, true, true, &R::CmdXReport },
        { u"REPORT ZNO", false, false, false, &R::CmdReportZNo },
        { u"ZREPORT", true, true, false, &R::CmdZReportNo },
        { u"XREPORT", true, true, false, &R::CmdXReportNo },
        { u"REPORT X", true, true, false, &R::CmdReportX },
        { u"REPORT Z", true, true, false, &R::CmdReportZ },
        { u"DISPLAY", false, false, true, &R::CmdDisplay },
        { u"DISPLAY TEXT", false, false, true, &R::CmdDisplay },
        { u"PRINT BARCODE", false, false, true, &R::CmdPrintBarcode },
        { u"PRINT QRCODE", false, false, true, &R::CmdPrintQrCode },
    } };
    for (const Command &row : table) {
        if (row.prefix ? command.startsWith(row.keyword) : command == row.keyword)
            return &row;
    }
    return nullptr;
}

// Shared by the sale, void and refund commands, which have the same fields. The line goes to the
// displays before it goes to the printer, so it is shown even if printing then fails.
bool TFiscalJobRunner::SaleLine(Call &call, FiscalLineKind kind)
{
    TFiscCmdRec line;
    line.Description = NextField(call);
    line.ExtraText = NextField(call);
    line.Quantity = NextNumber(call, 1);
    line.Price = NextNumber(call, 0);
    line.Value = NextNumber(call, 0);
    // The VAT code stays a text; just its decimal mark is changed from that of the job to that of
    // the locale.
    line.VatCode = WithLocaleDecimal(NextField(call), JobDecimalChar, LocalePoint());
    const auto department = NextInteger(call);
    const auto deviceDepartment = NextInteger(call);
    // The device department counts only together with a department. Without one, both members keep
    // the values of a new record, even if the job gave a device department.
    if (department) {
        line.Department = *department;
        line.DeviceDepartment = deviceDepartment.value_or(0);
    }
    const qint32 flags = m_device.Records->Settings().PrintModeFlags;
    // Bit 0 is on just for a line with an extra text, and the other bits come from the settings: 6
    // becomes 7 with a text, and 7 becomes 6 without. Setting it for every line keeps the extra
    // text of one line from deciding for the next.
    m_device.Printer->SetPrintModeFlags(line.ExtraText.isEmpty() ? flags & ~1 : flags | 1);
    m_device.Display->ShowSaleLineOnDisplays(line.Description, line.Value, line.Price, line.Quantity);
    // Void and refund follow the command whatever the sign of the value. Only a sale can turn into
    // another kind of line.
    switch (kind) {
    case FiscalLineKind::Void:
        line.VoidsLastLine = 1;
        return m_device.Printer->BuildAndSendLine(kind, line);
    case FiscalLineKind::Refund:
        line.VoidsLastLine = 0;
        return m_device.Printer->BuildAndSendLine(kind, line);
    default:
        // A sale with a negative value is a refund if the quantity is negative too, otherwise a
        // discount: quantity -2 with value -3.00 is a refund, quantity 1 with value -3.00 a
        // discount. A value of zero, within the tolerance, remains a sale.
        if (SignWithTolerance(line.Value) >= 0)
            return m_device.Printer->BuildAndSendLine(FiscalLineKind::Sale, line);
        if (line.Quantity < 0)
            return m_device.Printer->BuildAndSendLine(FiscalLineKind::Refund, line);
        return m_device.Printer->BuildAndSendLine(FiscalLineKind::Discount, line);
    }
}

bool TFiscalJobRunner::CmdSaleItem(Call &call)
{
    return SaleLine(call, FiscalLineKind::Sale);
}

bool TFiscalJobRunner::CmdVoidItem(Call &call)
{
    return SaleLine(call, FiscalLineKind::Void);
}

bool TFiscalJobRunner::CmdRefundItem(Call &call)
{
    return SaleLine(call, FiscalLineKind::Refund);
}

// The sign of the amount picks the line: 1.50 prints a discount, -1.50 a markup, and the value is
// passed on with its sign. Zero within the tolerance prints nothing and succeeds, though the
// displays have already shown it.
bool TFiscalJobRunner::CmdDiscountItem(Call &call)
{
    TFiscCmdRec line;
    line.AdjustmentText = NextField(call);
    line.Value = NextNumber(call, 0);
    line.VatCode = WithLocaleDecimal(NextField(call), JobDecimalChar, LocalePoint());
    // The displays take a sale line, so the amount stands for both value and price, with a
    // quantity of 1.
    m_device.Display->ShowSaleLineOnDisplays(line.AdjustmentText, line.Value, line.Value, 1);
    const int sign = SignWithTolerance(line.Value);
    if (sign > 0)
        return m_device.Printer->BuildAndSendLine(FiscalLineKind::Discount, line);
    if (sign < 0)
        return m_device.Printer->BuildAndSendLine(FiscalLineKind::Markup, line);
    return true;
}

// Unlike the discount command, this one doesn't turn a negative amount into the opposite line:
// zero or less prints nothing and still succeeds.
bool TFiscalJobRunner::CmdUpliftItem(Call &call)
{
    TFiscCmdRec line;
    line.AdjustmentText = NextField(call);
    line.Value = NextNumber(call, 0);
    line.VatCode = WithLocaleDecimal(NextField(call), JobDecimalChar, LocalePoint());
    m_device.Display->ShowSaleLineOnDisplays(line.AdjustmentText, line.Value, line.Value, 1);
    return line.Value > 0 ? m_device.Printer->BuildAndSendLine(FiscalLineKind::Markup, line) : true;
}

bool TFiscalJobRunner::CmdDiscountTotal(Call &call)
{
    const QString text = NextField(call);
    const double amount = NextNumber(call, 0);
    // An amount of zero or less is no error, so the job can go on without a discount line.
    return amount > 0 ? m_device.Printer->DiscountTotal(text, amount) : true;
}

bool TFiscalJobRunner::CmdOpenReceipt(Call &)
{
    m_device.Printer->SetPrintMode(0);
    return m_device.Printer->BeginReceipt(QString(), QString(), QString());
}

bool TFiscalJobRunner::CmdOpenInvoice(Call &call)
{
    // The fields go by position alone. A job has to leave an unknown one empty, not drop it, or
    // the later ones would land in the wrong members.
    TFiscAccRec account;
    account.SeriesCode = NextField(call);
    account.TaxNumber = NextField(call);
    account.Name = NextField(call);
    account.Occupation = NextField(call);
    account.TradeName = NextField(call);
    account.Address = NextField(call);
    account.TaxOffice = NextField(call);
    account.Phone = NextField(call);
    m_device.Printer->SetPrintMode(0);
    return m_device.Printer->BeginInvoice(account);
}

// Without a readable number the receipt is finished in cash, as for 0. A number other than 0 and 2
// fails without calling the printer and without a syntax error.
bool TFiscalJobRunner::CmdCloseReceipt(Call &call)
{
    switch (NextInteger(call).value_or(0)) {
    case 0:
        return m_device.Printer->FinishReceiptInCash();
    case 2:
        return m_device.Printer->FinishReceipt();
    default:
        return false;
    }
}

bool TFiscalJobRunner::CmdPrintSubtotal(Call &call)
{
    // Fields are read into variables first because C++ doesn't fix the order in which call
    // arguments are evaluated; reading inside the call could swap the two amounts.
    const double paid = NextNumber(call, 0);
    const double subtotal = NextNumber(call, 0);
    return m_device.Printer->ShowSubtotal(paid, subtotal);
}

// The job's field order differs from the argument order of AddPayment, so keep the reads as they
// are when changing that call. The displays show any amount, but only one above zero is sent to
// the printer.
bool TFiscalJobRunner::CmdPayment(Call &call)
{
    const double amount = NextNumber(call, 0);
    const qint32 kind = NextInteger(call).value_or(1);
    const QString name = NextField(call);
    const QString text1 = NextField(call);
    const QString text2 = NextField(call);
    // Only a 1 turns the default names off; a missing number or any other leaves them on.
    const bool defaultNames = NextInteger(call).value_or(0) != 1;
    const qint32 number = NextInteger(call).value_or(0);
    m_device.Display->ShowAmountOnDisplays(name, amount);
    if (amount > 0)
        return m_device.Printer->AddPayment(name, kind, number, text1, text2, defaultNames, amount);
    return true;
}

bool TFiscalJobRunner::CmdCancelReceipt(Call &)
{
    return m_device.Printer->VoidReceipt();
}

bool TFiscalJobRunner::CmdCutReceipt(Call &)
{
    return m_device.Printer->CutReceipt();
}

bool TFiscalJobRunner::CmdSetClerk(Call &call)
{
    return m_device.Printer->SelectClerk(NextInteger(call).value_or(1));
}

bool TFiscalJobRunner::CmdOpenDrawer(Call &)
{
    return m_device.Display->OpenCashDrawer();
}

bool TFiscalJobRunner::CmdPrintComment(Call &call)
{
    const QString text = NextField(call);
    qint32 style = NextInteger(call).value_or(0);
    // A missing style reads as 0 and so becomes 1. The range check must come before the cast to
    // eight bits, which would turn 258 into 2.
    if (style < 1 || style > 4)
        style = 1;
    return m_device.Printer->PrintComment(text, static_cast<quint8>(style));
}

// After the title, the whole rest of the directive is the coupon, one line for each field read, so
// the number of lines is open.
bool TFiscalJobRunner::CmdPrintCoupon(Call &call)
{
    const QString title = NextField(call);
    QString coupon;
    while (call.pos < call.directive.size()) {
        // A read that doesn't move the position would repeat forever, so the loop then steps on by
        // one character itself. That pass still adds its line to the coupon.
        const qsizetype before = call.pos;
        coupon += NextField(call) + u"\r\n"_s;
        if (call.pos == before)
            ++call.pos; // a line break inside the directive ends a field
    }
    // The same coupon is sent again until the call returns mrCancel, which is the successful end
    // here. After 999 other results the command fails.
    for (int attempt = 0; attempt < 999; ++attempt) {
        if (m_device.Printer->PrintCoupon(coupon, title) == mrCancel)
            return true;
    }
    return false;
}

// Starts from the current item record, so members the job doesn't give keep their values. The
// record is changed only once the numbers have been read; after a syntax error it is as before and
// nothing is written.
bool TFiscalJobRunner::SetPluFields(Call &call)
{
    TOnlineItemRec item = m_device.Transfers->GetItemRecord();
    const auto number = NextInteger(call);
    const QString description = NextField(call);
    const auto department = NextInteger(call);
    const auto price = ReadJobNumber(NextField(call), JobDecimalChar, LocalePoint(), u".,");
    // The fifth field isn't used, but it must be read to reach the flags behind it.
    NextField(call);
    const QString flagsText = NextField(call);
    // Empty flags mean 0, while a text that isn't a number remains without a value and fails
    // below.
    const auto flags = flagsText.isEmpty() ? std::optional<qint32>(0) : RequiredInt(flagsText);
    // These tests ask whether a value is there, not whether it is zero, so a price or flags of 0
    // pass.
    if (!number || !department || !price || !flags) {
        SyntaxError();
        return false;
    }
    item.PluNumber = *number;
    // A longer description is cut to 39 characters, not refused.
    item.Description = description.left(39);
    item.Department = *department;
    item.Price = *price;
    item.PluFlags = *flags;
    // WritePlu takes no arguments, so the record has to be set before it is called.
    m_device.Transfers->SetItemRecord(std::move(item));
    return m_device.Transfers->WritePlu();
}

bool TFiscalJobRunner::CmdSetPlu(Call &call)
{
    return SetPluFields(call);
}

bool TFiscalJobRunner::CmdGetPlu(Call &call)
{
    const auto number = NextInteger(call);
    if (!number) {
        SyntaxError();
        return false;
    }
    // ReadPlu takes no number; the item to read has to be selected first.
    SelectPluNumber(*m_device.Transfers, *number);
    return m_device.Transfers->ReadPlu();
}

bool TFiscalJobRunner::CmdReportClerk(Call &call)
{
    // A text that isn't digits only, such as "-3" or an empty one, falls back to clerk 1 without a
    // syntax error.
    const qint32 clerk = DigitsValue(NextField(call)).value_or(1);
    m_device.Reports->SetClerkNumber(clerk);
    return m_device.Reports->RunClerkReport(clerk);
}

// Works like SetPluFields: the number is checked before the current department record is changed,
// and members not given here keep their values. The name is cut to 19 characters, and the third
// field is read without being used.
bool TFiscalJobRunner::SetDepartmentFields(Call &call)
{
    const auto number = NextInteger(call);
    const QString name = NextField(call);
    NextField(call);
    if (!number) {
        SyntaxError();
        return false;
    }
    TFiscDepRec department = m_device.Transfers->GetDepartmentRecord();
    department.Number = *number;
    department.Name = name.left(19);
    m_device.Transfers->SetDepartmentRecord(std::move(department));
    return m_device.Transfers->WriteDepartment();
}

bool TFiscalJobRunner::CmdSetDepartment(Call &call)
{
    return SetDepartmentFields(call);
}

bool TFiscalJobRunner::CmdSetComments(Call &call)
{
    const QString line1 = NextField(call);
    const QString line2 = NextField(call);
    const QString line3 = NextField(call);
    return m_device.Printer->SetCommentText(ThreeLines(line1, line2, line3));
}

bool TFiscalJobRunner::CmdSetFooter(Call &call)
{
    const QString line1 = NextField(call);
    const QString line2 = NextField(call);
    const QString line3 = NextField(call);
    return m_device.Printer->SetFooterText(ThreeLines(line1, line2, line3));
}

bool TFiscalJobRunner::CmdSetMessage(Call &call)
{
    const QString message = NextField(call);
    const QString text = NextField(call);
    return m_device.Display->ShowIdleMessage(message, text);
}

bool TFiscalJobRunner::CmdSetMode(Call &call)
{
    // There is no default mode: an empty text or one with other characters than digits is a syntax
    // error, unlike the paper feed, which then falls back to 1.
    const auto mode = DigitsValue(NextField(call));
    if (!mode) {
        SyntaxError();
        return false;
    }
    return m_device.Printer->SetDeviceMode(*mode);
}

bool TFiscalJobRunner::CmdPrinterFeed(Call &call)
{
    return m_device.Printer->AdvancePaper(DigitsValue(NextField(call)).value_or(1));
}

bool TFiscalJobRunner::CmdGetDepartment(Call &call)
{
    const auto number = NextInteger(call);
    if (!number) {
        SyntaxError();
        return false;
    }
    // As with an item, the number is selected first because ReadDepartment takes none.
    SelectDepartmentNumber(*m_device.Transfers, *number);
    return m_device.Transfers->ReadDepartment();
}

// Runs the same report as the XREPORT command.
bool TFiscalJobRunner::CmdReportVatSales(Call &)
{
    return m_device.Reports->RunXReport();
}

bool TFiscalJobRunner::CmdZReport(Call &)
{
    return m_device.Reports->RunZReport();
}

bool TFiscalJobRunner::CmdXReport(Call &)
{
    return m_device.Reports->RunXReport();
}

// Takes the number from a fixed place in the directive, not from the next field, and calls the
// report given as a member pointer. "ZREPORT" and "XREPORT" have seven characters, so the digits
// start at index 7: "ZREPORT12" gives 12. At most two characters are read, so a third digit would
// be ignored.
bool TFiscalJobRunner::NumberedReport(Call &call, bool (TPosReportsAndJournal::*report)(qint32))
{
    // The number is the 8th and 9th character of the directive as the job wrote it.
    const auto number = RequiredInt(call.directive.mid(7, 2));
    if (!number) {
        SyntaxError();
        return false;
    }
    return (m_device.Reports->*report)(*number);
}

bool TFiscalJobRunner::CmdZReportNo(Call &call)
{
    return NumberedReport(call, &TPosReportsAndJournal::RunZReportNo);
}

bool TFiscalJobRunner::CmdXReportNo(Call &call)
{
    return NumberedReport(call, &TPosReportsAndJournal::RunXReportNo);
}

// An empty text leaves its display line untouched, and the second line is written only if the
// first didn't fail. Two empty texts succeed without calling the display.
bool TFiscalJobRunner::CmdDisplay(Call &call)
{
    const QString line1 = NextField(call);
    const QString line2 = NextField(call);
    bool result = true;
    if (!line1.isEmpty())
        result = m_device.Display->WriteDisplayLine(1, line1, 1);
    if (result && !line2.isEmpty())
        result = m_device.Display->WriteDisplayLine(2, line2, 1);
    return result;
}

bool TFiscalJobRunner::CmdPrintBarcode(Call &call)
{
    // The five fields go to the driver in the order the job gives them.
    const QString field1 = NextField(call);
    const QString field2 = NextField(call);
    const QString field3 = NextField(call);
    const QString field4 = NextField(call);
    const QString field5 = NextField(call);
    return m_device.Printer->PrintBarcode(field1, field2, field3, field4, field5);
}

bool TFiscalJobRunner::CmdPrintQrCode(Call &call)
{
    const QString text = NextField(call);
    // The size is handed on as the text from the job, with no number check here.
    const QString size = NextField(call);
    return m_device.Printer->PrintQrCode(text, size);
}
