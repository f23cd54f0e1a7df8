/*
 * Turns receipt operations into lines of text and prints them. Text passes through
 * FormatLineBytes, which fits, converts and styles it, then through PrintText, which picks the
 * printer and sends one raw job. OpenDevice must run first, because it splits the settings text
 * into the printer name and the two options that formatting and printing read. ReceiptOpen,
 * ReceiptTotal and PaidTotal carry a receipt from its opening to EndReceipt or CancelReceipt,
 * which clear them. The Posiflex class keeps this flow and replaces the style codes, the drawer
 * and the cutter.
 */
#include "TDraftPrinterDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/text/codepages.h>
#include <core/text/rawprinting.h>

#include <QDateTime>
#include <QLocale>
#include <QPrinterInfo>

#include <cmath>

namespace draftprinter {
constexpr int headerLineCount = 6;
constexpr int footerLineCount = 3;
// EndReceipt runs through this whole count whatever the comment list holds, while the two limits
// above are capped by the list's size in textListLines.
constexpr int commentLineCount = 3;
const QByteArray crlf("\r\n");

QByteArray hexBytes(const char *hex)
{
    // fromHex skips characters that are not hex digits, so the spaces inside some of the literals
    // below add no bytes.
    return QByteArray::fromHex(hex);
}

// A numeric field of the settings text; missing or not a number gives 0.
qint32 settingsNumber(const QStringList &fields, int index)
{
    return fields.value(index).trimmed().toInt();
}

QString dateTimeText(const QString &format)
{
    return QLocale().toString(QDateTime::currentDateTime(), format);
}
} // namespace draftprinter

using namespace draftprinter;

TDraftPrinterDM::TDraftPrinterDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    ModelName = QStringLiteral("** Draft Printer **");
    ParamFormKind = 2;
    m_settings.Mode = 2;
    PrintWidth = 40;
    DepartmentCount = 5;
    // An item discount and an item void anywhere in the receipt, several discounts in one.
    Capabilities = 44;
    DefaultParams = QByteArray(6, '\0');
}

int TDraftPrinterDM::decimals() const
{
    return ProgramNumberFormat().currencyDecimals;
}

bool TDraftPrinterDM::failWith(const QString &text)
{
    // Returns false so that callers can record the reason and leave in a single return statement.
    LastError.Failed = 1;
    LastError.Code = -1;
    LastError.Text = text;
    return false;
}

// Wraps a line that is already converted to bytes. Style numbers from 0 to 4 have codes; a higher
// number gets the plain form of the chosen emulation.
QByteArray TDraftPrinterDM::ApplyLineStyle(const QByteArray &text, quint8 style) const
{
    if (EmulationOption == 0) {
        switch (style) {
        case 0:
        case 1:
        case 2:
            return hexBytes("0F") + text + hexBytes("12");
        case 3:
        case 4:
            // The closing codes undo the opening ones, so a style ends with its own line and
            // cannot run into the next job.
            return hexBytes("0F1B5731") + text + hexBytes("121B5730");
        default:
            return text;
        }
    }
    if (EmulationOption == 1) {
        const QByteArray suffix = hexBytes("1B5B400400000011 01");
        switch (style) {
        case 2:
            return hexBytes("0F1B5B4004000000 2201") + text + suffix;
        case 3:
            return hexBytes("0F1B5B4004000000 1102") + text + suffix;
        case 4:
            return hexBytes("0F1B5B4004000000 2202") + text + suffix;
        default:
            // Styles 0 and 1 land here as well as the numbers above 4.
            return hexBytes("0F") + text;
        }
    }
    return text;
}

// The order matters. Fitting counts characters, so it comes before the style bytes are added, and
// the conversion sees the text alone, never the control codes. CR LF goes last, after the codes
// that close the style.
QByteArray TDraftPrinterDM::FormatLineBytes(const QString &text, quint8 style, int alignment)
{
    const QString fitted = T_PointOfSalesDM::FormatTextLine(text, style, alignment);
    int alphabet = CodePageNone;
    if (CodePageOption == 0)
        alphabet = CodePageDosCapitals;
    else if (CodePageOption == 1)
        alphabet = CodePageWindowsCapitals;
    return ApplyLineStyle(ConvertCodePage(fitted, alphabet), style) + crlf;
}

QStringList TDraftPrinterDM::AvailablePrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString TDraftPrinterDM::FiscalPrefix() const
{
    return QStringLiteral("DDD");
}

void TDraftPrinterDM::SelectPrinter(const QString &printerName)
{
    // The timer is invalid before the first job and after a failed one, and either case forces a
    // new look-up. A job 10 seconds after the look-up reuses the pick, one after 31 seconds asks
    // again.
    if (!m_pickedAge.isValid() || m_pickedAge.hasExpired(PrinterListKeepMs) || m_pickedFor != printerName) {
        m_pickedFor = printerName;
        // An unmatched name is remembered as an empty pick, so a printer that is not installed
        // does not cost a look-up per job either.
        m_pickedPrinter.clear();
        m_pickedAge.start();
        for (const QString &name : AvailablePrinters()) {
            if (name.compare(printerName, Qt::CaseInsensitive) == 0) {
                // Keeps the system's own spelling, which may differ in case from the configured
                // one.
                m_pickedPrinter = name;
                break;
            }
        }
    }
    // Set before every job: other windows print to printers of their own.
    if (!m_pickedPrinter.isEmpty())
        SetCurrentPrinterName(m_pickedPrinter);
}

bool TDraftPrinterDM::PrintText(const QByteArray &text)
{
    // Params2 has to be the bare printer name by now, which is what OpenDevice leaves there.
    SelectPrinter(Settings().Params2);
    QString errorText;
    if (PrintRawData(QString(), text, errorText))
        return true;
    // The printer may have gone or been renamed: the next job asks again.
    m_pickedAge.invalidate();
    return failWith(errorText);
}

// Sends nothing to the printer, so it succeeds even when the configured name matches no printer.
// "Laser;1;0" gives the printer Laser, code page option 1 and emulation 0.
bool TDraftPrinterDM::OpenDevice()
{
    m_settings.Mode = 2;
    // Split before Params2 is overwritten on the next line, or the two options would be lost. With
    // a name alone both options become 0.
    const QStringList fields = Settings().Params2.split(u';');
    m_settings.Params2 = fields.value(0);
    CodePageOption = settingsNumber(fields, 1);
    EmulationOption = settingsNumber(fields, 2);
    return true;
}

bool TDraftPrinterDM::StartDevice()
{
    // The header lines are fetched only once the base class has started.
    return T_PointOfSalesDM::StartDevice() && FetchHeaderLines();
}

bool TDraftPrinterDM::ReadDateTime()
{
    DeviceDateTime = QDateTime::currentDateTime();
    return true;
}

bool TDraftPrinterDM::ReadFiscalNumber()
{
    // There is no device to ask, so the number is the class's prefix and eight zeros,
    // "DDD00000000" here.
    FiscalNumber = FiscalPrefix() + QStringLiteral("00000000");
    return true;
}

bool TDraftPrinterDM::ReadReceiptNumbers()
{
    return true;
}

bool TDraftPrinterDM::ReadVatRates(TArrVatData &rates)
{
    static const double fixedRates[] = {6.5, 13, 23, 36, 0};
    // Slots 1 to 5 are written below, so the list must hold at least six entries. Slot 0 is left
    // as it was, and so is anything above 5.
    while (rates.size() < 6)
        rates.append(0.0);
    // The table starts at 0 and the rates at 1: rates[3] receives fixedRates[2], which is 23.
    for (int i = 1; i <= 5; ++i)
        rates[i] = fixedRates[i - 1];
    return true;
}

bool TDraftPrinterDM::ReadDepartments()
{
    // The caller sets DepRec.Number beforehand. Department 3 becomes "ΤΜΗΜΑ-3" with VAT index 3,
    // matching the five rates of ReadVatRates.
    DepRec.Name = QString(QStringLiteral("ΤΜΗΜΑ-") + QString::number(DepRec.Number)).left(19);
    DepRec.VatIndex = DepRec.Number;
    return true;
}

bool TDraftPrinterDM::FeedPaper(qint32)
{
    return PrintText(crlf);
}

bool TDraftPrinterDM::PrintTextLine(const QString &text, quint8 style)
{
    return PrintText(FormatLineBytes(text, style, 0));
}

// Lines are numbered from 1. Of eight header lines six are rendered, and an empty list gives an
// empty text.
QByteArray TDraftPrinterDM::textListLines(const TPosText &lines, int limit)
{
    QByteArray text;
    const int count = int(std::min<qsizetype>(lines.Count(), limit));
    for (int i = 1; i <= count; ++i) {
        const TPosLine line = lines.GetLine(i, false, 2);
        text += FormatLineBytes(line.Text, quint8(line.Style), 2);
    }
    return text;
}

bool TDraftPrinterDM::PrintHeaderLines()
{
    return PrintText(textListLines(HeaderLines, headerLineCount));
}

bool TDraftPrinterDM::PrintFooterLines()
{
    return PrintText(textListLines(FooterLines, footerLineCount));
}

QByteArray TDraftPrinterDM::markLines()
{
    // Modes 0 and 2 select the training text, any other mode the second wording.
    const QString use = Settings().PrintMode != 0 && Settings().PrintMode != 2 ? QStringLiteral("ΔΕΝ ΑΠΟΤΕΛΕΙ ΣΥΝΟΔΕΥΤΙΚΟ")
                                                         : QStringLiteral("ΧΡΗΣΗ ΜΟΝΟ ΓΙΑ ΕΚΠΑΙΔΕΥΣΗ");
    return FormatLineBytes(QStringLiteral("ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ"), 2, 2) + FormatLineBytes(use, 2, 2);
}

bool TDraftPrinterDM::OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &title)
{
    if (ReceiptOpen != 0)
        return failWith(QStringLiteral("Υπάρχει ήδη ανοικτή απόδειξη"));
    const QByteArray text = markLines() + FormatLineBytes(QString(), 1, 0) + FormatLineBytes(title, 2, 2)
                            + FormatLineBytes(QStringLiteral("A.Φ.M. : ") + taxNumber, 1, 0)
                            + FormatLineBytes(QStringLiteral("ΠΕΛΑΤΗΣ: ") + customerName, 1, 0)
                            + FormatLineBytes(QString(), 1, 0);
    // Raised before the job is sent, so a failed opening still leaves a receipt that EndReceipt or
    // CancelReceipt has to close.
    ReceiptOpen = 1;
    const bool printed = PrintText(text);
    // PrintHeaderLines stands first in the condition so that it runs even when the first job
    // failed.
    return PrintHeaderLines() && printed;
}

QString TDraftPrinterDM::vatRateOf(const TFiscCmdRec &line) const
{
    // at(0) must not be called on an empty string, so a line without a VAT code looks up the space
    // character instead.
    const QChar letter = line.VatCode.isEmpty() ? QChar(u' ') : line.VatCode.at(0);
    return PosFixed(GetVatRate(letter), 5, 1) + u'%';
}

// The amount is passed apart from the line because a refund or void prints it negated: a void of
// 2.50 shows -2.50.
QByteArray TDraftPrinterDM::itemLines(const TFiscCmdRec &line, double value)
{
    QByteArray text;
    if (line.Quantity != 1.0)
        text += FormatLineBytes(QStringLiteral("ΠΟΣΟΤΗΤΑ ") + line.QuantityText, 1, 0);
    // 22 columns of description, 12 of amount, then 5 of VAT rate and the percent sign make up the
    // 40 of PrintWidth.
    text += FormatLineBytes(PosLeftAligned(line.Description, 22, 22) + PosFixed(value, 12, decimals()) + vatRateOf(line),
                            1, 0);
    if (!line.ExtraText.isEmpty())
        text += FormatLineBytes(line.ExtraText, 1, 0);
    return text;
}

bool TDraftPrinterDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale: {
        // A sale opens the receipt by itself, with no customer or title; the other kinds below
        // need one already open.
        if (ReceiptOpen == 0 && !OpenReceipt(QString(), QString(), QString()))
            return false;
        const QByteArray text = itemLines(line, line.Value);
        ReceiptTotal += line.Value;
        return PrintText(text);
    }
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
    case FiscalLineKind::Discount: {
        // A discount may arrive with either sign and is taken off as a positive amount. Refund and
        // void values are used as given.
        const double taken = kind == FiscalLineKind::Discount ? std::fabs(line.Value) : line.Value;
        if (ReceiptOpen == 0)
            return failWith(QStringLiteral("Δεν υπάρχει ανοικτή απόδειξη"));
        // Checked before anything is printed. The total may reach zero but not go below it: with
        // 5.00 on the receipt a void of 5.00 passes and one of 6.00 is refused.
        if (ReceiptTotal - taken < 0)
            return failWith(QStringLiteral("Αρνητικό σύνολο απόδειξης"));
        QByteArray text;
        if (kind == FiscalLineKind::Discount) {
            text = FormatLineBytes(QStringLiteral("--- ΕΚΠΤΩΣΗ ---"), 3, 2)
                   + FormatLineBytes(PosLeftAligned(line.AdjustmentText, 22, 22) + PosFixed(-taken, 12, decimals())
                                         + vatRateOf(line),
                                     1, 0);
        } else {
            const QString heading =
                kind == FiscalLineKind::Refund ? QStringLiteral("---- ΑΛΛΑΓΗ ----") : QStringLiteral("--- ΔΙΟΡΘΩΣΗ ---");
            text = FormatLineBytes(heading, 3, 2) + itemLines(line, -taken);
        }
        ReceiptTotal -= taken;
        return PrintText(text);
    }
    default:
        // Kinds without a case here do not touch ReceiptTotal in this class.
        return T_PointOfSalesDM::SendLine(kind, line);
    }
}

QByteArray TDraftPrinterDM::totalLines(double amount)
{
    // 7 characters of label, 28 of amount and 5 of currency fill the 40 columns.
    return FormatLineBytes(GetUnderline(), 1, 0)
           + FormatLineBytes(QStringLiteral("ΣΥΝΟΛΟ ") + PosFixed(amount, 28, decimals()) + QStringLiteral(" ΕΥΡΩ"), 2,
                             0);
}

bool TDraftPrinterDM::PrintTotal(const QString &, double total)
{
    return PrintText(totalLines(total));
}

bool TDraftPrinterDM::Payment(const QString &name, qint32 kind, qint32, const QString &text1, const QString &text2,
                              bool, double amount)
{
    // A zero or negative amount counts as done and leaves the receipt untouched.
    if (amount <= 0)
        return true;
    // A PaidTotal of zero marks the first payment, so the total is printed once ahead of several
    // part payments.
    if (PaidTotal == 0 && !PrintTotal(QString(), ReceiptTotal))
        return false;
    // Also keeps the index into defaultNames within its three entries.
    if (kind < 1 || kind > 3)
        kind = 1;
    QString label = name;
    if (label.isEmpty()) {
        static const char *const defaultNames[] = {"ΜΕΤΡΗΤΑ", "ΚΑΡΤΑ", "ΕΠΙΤΑΓΗ"};
        label = QString::fromUtf8(defaultNames[kind - 1]);
    }
    QByteArray text = FormatLineBytes(PosLeftAligned(label, 28, int(label.size())) + PosFixed(amount, 12, decimals()), 2, 0);
    QString note;
    if (!text1.isEmpty())
        note += u' ' + text1;
    if (!text2.isEmpty())
        note += u' ' + text2;
    if (!note.trimmed().isEmpty())
        text += FormatLineBytes(PosLeftAligned(note, 40, 40), 1, 0);
    const bool printed = PrintText(text);
    PaidTotal += amount;
    // Only an overpayment goes on. With a total of 7.50 a payment of 10 prints 2.50 change and
    // closes the receipt, while a part payment or the exact sum leaves it open for the caller to
    // close.
    if (!printed || PaidTotal <= ReceiptTotal)
        return printed;
    const QString change = QStringLiteral("ΡΕΣΤΑ");
    if (!PrintText(FormatLineBytes(PosLeftAligned(change, 28, int(change.size()))
                                       + PosFixed(PaidTotal - ReceiptTotal, 12, decimals()),
                                   2, 0)))
        return false;
    return EndReceipt();
}

bool TDraftPrinterDM::SubtotalDiscount(const QString &, double amount)
{
    // The sign is dropped, so -1 and 1 take off the same amount.
    const double taken = std::fabs(amount);
    // The discount comes off the running total, so the change and the cash
    // close are measured against what the customer owes.
    ReceiptTotal -= taken;
    return PrintText(FormatLineBytes(PosLeftAligned(QStringLiteral("ΕΚΠΤΩΣΗ"), 20, 20) + PosFixed(-taken, 14, decimals()),
                                     1, 0));
}

// With no open receipt there is nothing to do and the call succeeds, so closing again after
// Payment has already closed is harmless.
bool TDraftPrinterDM::EndReceipt()
{
    if (ReceiptOpen == 0)
        return true;
    for (int i = 1; i <= commentLineCount; ++i) {
        const TPosLine line = CommentLines.GetLine(i, false, 0);
        PrintTextLine(line.Text, quint8(line.Style));
    }
    PrintText(FormatLineBytes(dateTimeText(QStringLiteral("dddd dd-MMM-yyyy hh:mm:ss")), 1, 0));
    PrintFooterLines();
    const bool printed = PrintText(markLines() + crlf + crlf + crlf + crlf);
    // Cleared whether or not the jobs succeeded, so the next receipt starts from zero.
    ReceiptOpen = 0;
    ReceiptTotal = 0;
    PaidTotal = 0;
    return printed;
}

bool TDraftPrinterDM::CloseReceiptCash()
{
    if (ReceiptOpen == 0)
        return true;
    if (PaidTotal == 0 && !PrintTotal(QString(), ReceiptTotal))
        return false;
    // Pays what is still owed: with a total of 12 and 5 already paid, a cash payment of 7 is made.
    if (ReceiptTotal > PaidTotal
        && !Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 1, 0, QString(), QString(), false, ReceiptTotal - PaidTotal))
        return false;
    // Should rounding lift PaidTotal just above the total, Payment has already closed the receipt
    // and this returns at once.
    return EndReceipt();
}

bool TDraftPrinterDM::CancelReceipt()
{
    // The cancelled receipt shows a total of 0, whatever had been sold on it.
    const bool printed = PrintText(FormatLineBytes(QStringLiteral("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 3, 2) + totalLines(0));
    ReceiptOpen = 0;
    ReceiptTotal = 0;
    PaidTotal = 0;
    return printed;
}

bool TDraftPrinterDM::PrintXReport()
{
    // The handler is tested first, so that no header is printed for a report that cannot be
    // filled.
    if (!OnRequestData || !PrintHeaderLines())
        return false;
    QByteArray text = FormatLineBytes(QStringLiteral("ΔΕΛΤΙΟ-Χ"), 3, 2)
                      + FormatLineBytes(QStringLiteral("ΣΥΝΟΛΑ ΠΩΛΗΣΕΩΝ - ΤΑΜΕΙΟΥ"), 3, 2)
                      + FormatLineBytes(GetUnderline(), 1, 0) + FormatLineBytes(QStringLiteral("ΕΛΕΓΧΟΣ ΤΑΜΕΙΟΥ"), 3, 2);
    TRequestData data;
    OnRequestData(1, data);
    // The 12 columns of the amount are taken off the line; at width 40 the names get 28.
    const int nameWidth = PrintWidth - 12;
    for (const TRequestItem &item : data)
        text += FormatLineBytes(PosLeftAligned(item.Name, nameWidth, nameWidth) + PosFixed(item.Value, 12, decimals()), 1, 0);
    text += FormatLineBytes(GetUnderline(), 1, 0) + FormatLineBytes(dateTimeText(QStringLiteral("ddd dd-MMM-yyyy hh:mm:ss")), 1, 0)
            + FormatLineBytes(QStringLiteral("ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ ΔΙΩΚΕΤΑΙ ΑΠΟ ΤΟ ΝΟΜΟ"), 1, 2);
    if (!PrintText(text))
        return false;
    return CutPaper();
}

TPosiflex7000DM::TPosiflex7000DM(QObject *parent) : TDraftPrinterDM(parent)
{
    // The base constructor has already set these two, so they are replaced here; width,
    // departments and capabilities stay as inherited.
    ModelName = QStringLiteral("POSIFLEX 7000");
    ParamFormKind = 13;
}

QString TPosiflex7000DM::FiscalPrefix() const
{
    return QStringLiteral("PPP");
}

QByteArray TPosiflex7000DM::ApplyLineStyle(const QByteArray &text, quint8 style) const
{
    const QByteArray table = hexBytes("1B74FF");
    // The table below has five entries, so a higher style must leave before it is used as an
    // index.
    if (style > 4)
        return table + text;
    static const char modes[] = {0x08, 0x08, 0x18, 0x28, 0x38};
    // The closing mode byte 08 is the one styles 0 and 1 use. Style 3 is sent as 1B 21 28, the
    // text, then 1B 21 08. EmulationOption plays no part.
    return table + hexBytes("1B21") + char(modes[style]) + text + hexBytes("1B2108");
}

bool TPosiflex7000DM::OpenDevice()
{
    const bool opened = TDraftPrinterDM::OpenDevice();
    // Must follow the base call, which sets the option from Params2 and would overwrite it.
    CodePageOption = 1;
    return opened;
}

bool TPosiflex7000DM::OpenDrawer()
{
    const bool result = TDraftPrinterDM::OpenDrawer();
    // The kick is sent whatever the base class answered.
    PrintText(hexBytes("1B70314141"));
    return result;
}

bool TPosiflex7000DM::CutPaper()
{
    return PrintText(hexBytes("1D5600"));
}
