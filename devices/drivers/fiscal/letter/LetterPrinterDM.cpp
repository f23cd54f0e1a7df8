/*
 * Carries out receipts, reports and payments on letter protocol printers. Settings().PrintMode
 * chooses the path in SendLine, Payment and SubtotalDiscount: zero sends register keys, any other
 * value prints text through PrintLine. In text mode PrintLine opens the document when no receipt
 * is open, and Payment ends it. OpenReceipt itself only reads the state and refuses while a
 * receipt is open. Each report sends its step and then goes back to registration.
 */
#include "LetterPrinterDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/text/codepages.h>


namespace letterprinter {

// Takes numbers rather than a string literal because the sequences may hold zero bytes, at which a
// literal without a length would end: 'U', 0x00, 0x17 stays three bytes.
QByteArray printerKeys(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// The 16-byte configuration string of the printers: 8 data bits, stop-bit
// code 1, byte 11 set, the baud index given.
QByteArray printerSettings(quint8 baudIndex)
{
    QByteArray settings(16, '\0');
    settings[1] = char(baudIndex);
    settings[3] = 1;
    settings[4] = 1;
    settings[10] = 1;
    return settings;
}

} // namespace letterprinter

using letterprinter::printerKeys;



TLetterPrinterDM::TLetterPrinterDM(QObject *parent) : TLetterProtocolDM(parent)
{
    m_settings.Mode = 2;
    ParamFormKind = 5;
    PrintWidth = 24;
    HasPosScale = 1;
    CodePage = 5;
}

TLetterPrinterDM::~TLetterPrinterDM() = default;

TDitron258FiscalDM::TDitron258FiscalDM(QObject *parent) : TLetterPrinterDM(parent)
{
    ModelName = QStringLiteral("DITRON 258 series Fiscal");
    DefaultParams = letterprinter::printerSettings(9);
}

TSaremaFiscalEJournalDM::TSaremaFiscalEJournalDM(QObject *parent) : TLetterPrinterDM(parent)
{
    ModelName = QStringLiteral("Sarema DI50/EJ");
    DefaultParams = letterprinter::printerSettings(8);
    Rules.LongWaitTicks = 100;
    Rules.LongWaitEverySend = true;
}

bool TLetterPrinterDM::ReadReceiptNumbers()
{
    return SendCommand(printerKeys({'U', 0x00, 0x17})) && LastError.Failed == 0;
}

bool TLetterPrinterDM::ReadDateAndNumbers()
{
    return ReadDateTime() && ReadStatusAndData();
}

// The way back to registration is sent even after a refused step, so the printer is not left in
// the report; the refusal still makes the result false.
bool TLetterPrinterDM::PrintXReport()
{
    bool refused = false;
    reportStep(printerKeys({0x02, 0x0E, 0x01, 0x93, 0x91}), refused);
    return backToRegistration(refused);
}

bool TLetterPrinterDM::PrintZReport()
{
    bool refused = false;
    reportStep(printerKeys({0x03, 0x0E, 0x01, 0x93, 0x91}), refused);
    return backToRegistration(refused);
}

bool TSaremaFiscalEJournalDM::PrintZReport()
{
    return twoStepZReport();
}

// Only the low byte of kind is sent, so 258 would go out as 2.
bool TLetterPrinterDM::PrintXReportNo(qint32 kind)
{
    bool refused = false;
    reportStep(printerKeys({0x02, 0x0E, 0x09, 0x93, 0x91, kind & 0xFF, 0x91}), refused);
    return backToRegistration(refused);
}

// Accepts 0 and 1, which become keys 0xF0 and 0xF1; any other count is refused before anything is
// sent.
bool TLetterPrinterDM::FeedPaper(qint32 lines)
{
    if (lines != 0 && lines != 1)
        return false;
    return ReadStatusAndData() && SendCommand(printerKeys({'A', lines == 0 ? 0xF0 : 0xF1}));
}

bool TLetterPrinterDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    return refuseOpenReceipt(ReadStatusAndData());
}

// Value takes the unit price as well, not the line's total, and the description is cut to 39
// characters.
void TLetterPrinterDM::loadItemRecord(const TFiscCmdRec &line, const QString &name)
{
    ItemRec.Found = 1;
    ItemRec.Price = line.Price;
    ItemRec.Value = line.Price;
    ItemRec.Description = name.left(39);
    ItemRec.VatCode = line.VatCode.left(3);
    ItemRec.Department = line.Department;
}

bool TLetterPrinterDM::printSaleText(const TFiscCmdRec &line, double value)
{
    const int decimals = currencyDecimals();
    const QString name = DeviceText(line.Description);
    const double rate = line.VatCode.isEmpty() ? -1 : GetVatRate(line.VatCode.at(0));
    const QString rateText = u' ' + PosFixed(rate, 4, 1) + u'%';
    if (line.Quantity != 1 && !PrintLine(QStringLiteral("ΠΟΣΟΤΗΤΑ ") + line.QuantityText, 1))
        return false;
    // A name of up to 14 characters shares its line with the value, 15 + 10 = 25 columns. A longer
    // one gets its own line and the value is set to width 25 on the next, so both forms end in the
    // same column.
    if (name.size() <= 14) {
        if (!PrintLine(PosLeftAligned(name, 15, 15) + PosFixed(value, 10, decimals) + rateText, 1))
            return false;
    } else if (!PrintLine(PosLeftAligned(name, 30, 30), 1)
               || !PrintLine(PosFixed(value, 25, decimals) + rateText, 1)) {
        return false;
    }
    return line.ExtraText.isEmpty() || PrintLine(line.ExtraText, 1);
}

// Sends one receipt line, as printed text or as keys. In key mode a sale goes out as one command:
// the name, the quantity if it is not 1, then price and department. Kinds that do not return
// inside the switch, such as coupons, go to the base class.
bool TLetterPrinterDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    const bool text = Settings().PrintMode != 0;
    const int decimals = currencyDecimals();
    // Cut to 255 bytes because the length is sent ahead of the name in a single byte.
    const QByteArray name = DeviceBytes(line.Description).left(255);
    const QByteArray nameKeys = printerKeys({0x2A, 0x13, int(name.size())}) + name + char(0x91);
    const QByteArray quantityKeys = line.Quantity != 1 ? AmountKeys(line.Quantity) + char(0x1B) : QByteArray();
    const QByteArray priceKeys = AmountKeys(line.Price) + char(0x1A) + IntegerKeys(line.Department) + char(0x18);
    switch (kind) {
    case FiscalLineKind::Sale:
        if (text)
            return printSaleText(line, line.Value);
        loadItemRecord(line, line.Description);
        return keys(nameKeys + quantityKeys + priceKeys);
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
        if (text) {
            const QString title = kind == FiscalLineKind::Refund ? QStringLiteral("       ---- ΑΛΛΑΓΗ ----       ")
                                                                 : QStringLiteral("      ---- ΔΙΟΡΘΩΣΗ ----      ");
            return PrintLine(title, 2) && printSaleText(line, -line.Value);
        }
        // The void key carries no item data, so only the last line can be voided; any other gives
        // false with nothing sent. Text mode has no such limit, as it prints the line with its
        // value negated.
        if (kind == FiscalLineKind::Void)
            return line.VoidsLastLine != 0 && keys(QByteArray(1, char(0x1D)));
        loadItemRecord(line, line.Description);
        // The name goes ahead as a command of its own, and the 0x1C command follows only if that
        // one succeeded.
        return keys(nameKeys) && keys(char(0x1C) + quantityKeys + priceKeys);
    case FiscalLineKind::Discount:
        if (text)
            return PrintLine(QStringLiteral("ΕΚΠΤΩΣΗ ΠΟΣΟΥ") + PosFixed(-line.Value, 12, decimals), 1);
        return keys(AmountKeys(line.Value) + char(0x21));
    case FiscalLineKind::Markup:
        if (text)
            return PrintLine(QStringLiteral("ΕΠΙΒΑΡΥΣΝΗ   ") + PosFixed(line.Value, 12, decimals), 1);
        return keys(AmountKeys(line.Value) + char(0x22));
    case FiscalLineKind::Coupon:
        break;
    }
    return TLetterProtocolDM::SendLine(kind, line);
}

bool TLetterPrinterDM::EndTextDocument()
{
    return SendCommand(printerKeys({'O', 0x0C}));
}

// Gives the key for a payment kind, or 0 for none. The two numberings differ: kind 2 is '6' with
// the default names and '2' without, kind 4 is '2' with them and '4' without.
quint8 TLetterPrinterDM::PaymentKey(qint32 kind, bool useDefaultNames)
{
    switch (kind) {
    case 1:
        return '1';
    case 2:
        return useDefaultNames ? '6' : '2';
    case 3:
        return '3';
    case 4:
        return useDefaultNames ? '2' : '4';
    case 5:
        return useDefaultNames ? 0 : '6';
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return useDefaultNames ? 0 : '5';
    default:
        return useDefaultNames ? 0 : '1';
    }
}

bool TLetterPrinterDM::Payment(const QString &name, qint32 kind, qint32, const QString &, const QString &,
                               bool useDefaultNames, double amount)
{
    if (Settings().PrintMode != 0) {
        // Name and amount fill 8 + 17 = 25 columns, which puts the amount under the values of the
        // sale lines.
        if (!PrintLine(name.leftJustified(8) + PosFixed(amount, 17, currencyDecimals()), 2))
            return false;
        EndTextDocument();
        return true;
    }
    QByteArray payment = AmountKeys(amount);
    // Without a key only the amount is sent.
    if (const quint8 key = PaymentKey(kind, useDefaultNames); key != 0)
        payment.append(char(key));
    return keys(payment);
}

// Nothing open counts as closed already. Otherwise key '1', the one PaymentKey gives for kind 1,
// is sent without an amount.
bool TLetterPrinterDM::CloseReceiptCash()
{
    if (ReceiptOpen == 0)
        return true;
    ResetKeyboard();
    return SendCommand("A1");
}

bool TLetterPrinterDM::CancelReceipt()
{
    return ReceiptOpen != 0 && keys(printerKeys({0x3A, 0x91}));
}

bool TLetterPrinterDM::SubtotalDiscount(const QString &, double amount)
{
    if (Settings().PrintMode != 0)
        return PrintLine(QStringLiteral("ΕΚΠΤΩΣΗ ΠΟΣΟΥ") + PosFixed(-amount, 12, currencyDecimals()), 1);
    // Presses the subtotal key first, so the 0x21 that SendLine uses for a line discount applies
    // to the subtotal here. The amount may come with either sign.
    return keys(char(0x24) + AmountKeys(qAbs(amount)) + char(0x21));
}

bool TLetterPrinterDM::PrintTextLine(const QString &text, quint8 style)
{
    PrintLine(text, style);
    return true;
}

bool TLetterPrinterDM::DisplayText(int line, const QString &text)
{
    return line == 1 && ShowOnDisplay(line, text, false);
}

bool TLetterPrinterDM::PrintLine(const QString &text, quint8 style)
{
    // ReceiptOpen is tested for each line, so the document is opened by whichever line comes
    // first.
    if (ReceiptOpen == 0)
        SendCommand(printerKeys({'O', 0x0B}));
    // The text is cut to 32 characters before it is converted. Style 2 sets the 0x08 byte; all
    // other styles print alike.
    return SendCommand(printerKeys({'O', 0x0D, 0x00, style == 2 ? 0x08 : 0x00, 0x00})
                       + ConvertCodePage(text.left(32), CodePageWindowsGreek));
}
