/*
 * Implements the Nova dialect for two class families: one starts the device with n/1/, the other
 * with n/0/ and overrides far more operations. Both build command texts and lean on the shared
 * Micrelec helpers for firmware, payment names and Z reports. In the fiscal family DecodeStatus
 * turns the status bytes into flags, one status code and a text from the table. Z reports and card
 * payments raise a flag on the driver while they run, and a local struct's destructor lowers it
 * even when an exception passes through.
 */
#include "ProlineNova.h"

#include "MicrelecModels.h"
#include "devices/fiscal/PosFormat.h"

#include <cmath>

namespace {

// The device's own texts; 59, 80, 103 and 131 have none.
constexpr TMicrelecStatusText NovaTexts[] = {
        {1, u"The protocol command expects more fields"},
        {2, u"A protocol command field is longer than expected"},
        {3, u"A protocol command filed is smaller than expected"},
        {4, u"Check the protocol command fields"},
        {5, u"Check the protocol command fields"},
        {6, u"The protocol command is not supported"},
        {7, u"The PLU code doesn’t exist"},
        {8, u"The DPT Code doesn’t exist"},
        {9, u"Wrong VAT code"},
        {10, u"The Clerk’s index number doesn’t exist"},
        {11, u"Wrong Clerk’s password"},
        {12, u"The payment code doesn’t exist"},
        {13, u"The requested Fiscal record doesn’t exist"},
        {14, u"The requested Fiscal record type doesn’t exist"},
        {15, u"Printing type Error"},
        {16, u"The day is open, issue a Z- Report first"},
        {17, u"Disconnect Jumpers first"},
        {18, u"Wrong TIME, not allowed operation"},
        {19, u"CAN NOT PERFORM SALES"},
        {20, u"A transaction is open, close the transaction first"},
        {21, u"Receipt in Payment"},
        {22, u"CASH IN/OUT transaction in progress"},
        {23, u"Wrong VAT rate"},
        {24, u"Price Error"},
        {25, u"The online communication of the ECR is ON"},
        {26, u"The ECR is busy, try again later"},
        {27, u"Invalid sales operation"},
        {28, u"Invalid Discount/Markup type"},
        {29, u"No more headers can be programmed"},
        {30, u"A user’s report is open"},
        {31, u"A user’s report is open"},
        {32, u"The Fiscal Memory has no transactions"},
        {33, u"Discount/Markup index number Error"},
        {34, u"You can’t program any more PLUs"},
        {35, u"Error in BMP Data"},
        {36, u"The BMP index number doesn’t exist"},
        {37, u"The category index number doesn’t exist"},
        {38, u"Printer ID index Error"},
        {39, u"Error printing type"},
        {40, u"Unit ID index Error"},
        {41, u"No more sales can be performed"},
        {42, u"Keyboard Error-or keyboard disconnected"},
        {43, u"Battery Error."},
        {44, u"Τέλος Χαρτιού"},
        {45, u"Error with the cutter."},
        {46, u"The printer is disconnected"},
        {47, u"Printer overheated."},
        {48, u"The fiscal memory is offline."},
        {49, u"Fatal Error."},
        {50, u"Jumpers are still ON."},
        {51, u"The printer’s cover is open."},
        {52, u"No more VATs can be programmed"},
        {53, u"No more lines."},
        {54, u"Into Menu."},
        {55, u"No Ticket Discount."},
        {56, u"Not supported."},
        {57, u"Access not allowed for current clerk."},
        {58, u"Wrong Baud Rate."},
        {60, u"Inactive PLU."},
        {61, u"Fiscal Memory is full."},
        {62, u"Wrong Coupon Index"},
        {63, u"Larger Quantity Value than the one allowed."},
        {64, u"Inactive payment type."},
        {65, u"Inactive DPT."},
        {66, u"No more Stock"},
        {67, u"Serial port error"},
        {68, u"Cannot open Drawer."},
        {69, u"Open ticket"},
        {70, u"There is not an open receipt"},
        {71, u"Error in SD reports."},
        {72, u"Inactive ticket"},
        {73, u"Wrong coupon"},
        {74, u"Discount/Markup limit is exceeded."},
        {75, u"Zero Discount/Markup."},
        {76, u"Description is blank."},
        {77, u"Wrong barcode"},
        {78, u"Wrong Key code."},
        {79, u"EJ Transfer"},
        {81, u"The SD is full."},
        {82, u"The SD is old."},
        {83, u"Negative Receipt total."},
        {84, u"Clientindex Error"},
        {85, u"Wrong Client code."},
        {86, u"Out of limits bonus."},
        {87, u"Wrong Promotion link index."},
        {88, u"WORD NOT ALLOWED"},
        {89, u"Error in barcode data."},
        {90, u"Change is not allowed for this Payment type."},
        {91, u"Must insert the payment amount."},
        {92, u"Same Header lines."},
        {93, u"In Error Message."},
        {94, u"Not found SD data."},
        {95, u"There is no more data to read from SD."},
        {96, u"Set the limit to read SD data."},
        {97, u"Receipt sales amount exceeded."},
        {98, u"Daily sales amount exceeded."},
        {99, u"The SD is full."},
        {100, u"Wrong ticket index"},
        {101, u"Fiscal Communication problem."},
        {102, u"Cannot transfer payment amount"},
        {104, u"LCD disconnection"},
        {105, u"SD disconnection"},
        {106, u"Battery Error"},
        {107, u"NAND Memory full"},
        {108, u"Wrong TIN"},
        {109, u"Empty EJ"},
        {110, u"Invalid IP"},
        {111, u"Invalid refund"},
        {112, u"Invalid void"},
        {113, u"Exceed amount limit"},
        {114, u"Null header"},
        {115, u"Inactive clerk"},
        {116, u"Barcode error"},
        {117, u"Need program TIN"},
        {118, u"SD memory need format"},
        {119, u"Wrong Date"},
        {120, u"Wrong Time"},
        {121, u"Call technician"},
        {122, u"Cannot open EJ file"},
        {123, u"Cannot write EJ file"},
        {124, u"Cannot read EJ file"},
        {125, u"Wrong GSIS AES Key"},
        {126, u"Cannot change"},
        {127, u"Ethernet communication error"},
        {128, u"Send GSIS error"},
        {129, u"Fiscal Blank"},
        {130, u"Web Services file error"},
        {132, u"Active GPRS"},
        {133, u"Wrong Activate Services Key"},
        {134, u"Cannot open file in SD"},
        {135, u"Cannot write file in SD"},
        {136, u"Need quantity"},
        {137, u"Receipt closed"},
        {138, u"Unauthorized function"},
        {139, u"Already used coupon"},
};

} // namespace

QString NovaStatusText(int code)
{
    return MicrelecStatusText(NovaTexts, code);
}

// On-line.

TProlineNovaDM::TProlineNovaDM(QObject *parent) : TProlineNovaDM(39, parent) {}

TProlineNovaDM::TProlineNovaDM(qint32 code, QObject *parent) : TMicrelecDM(parent)
{
    // Runs after the base constructor has filled in the general defaults, so the values it assigns
    // for this model replace them.
    ApplyMicrelecModel(*this, code);
}

bool TProlineNovaDM::StartDevice()
{
    if (!PosWrite(QStringLiteral("n/1/")))
        return false;
    // Neither read decides the result: once the mode command is accepted the device counts as
    // started, even if a number or version could not be read.
    ReadFiscalNumber();
    ReadFirmwareVersion();
    return true;
}

bool TProlineNovaDM::ReadFirmwareVersion()
{
    return readNovaFirmwareVersion();
}

bool TProlineNovaDM::ReadPaymentNames()
{
    // False keeps the blanks around the name; the fiscal class passes true and trims them.
    return readNovaPaymentName(false);
}

bool TProlineNovaDM::PrintZReport()
{
    return novaZReport();
}

// Fiscal.

TProlineNovaFiscalDM::TProlineNovaFiscalDM(QObject *parent) : TProlineNovaFiscalDM(151, parent) {}

TProlineNovaFiscalDM::TProlineNovaFiscalDM(qint32 code, QObject *parent) : TMicrelecDM(parent)
{
    ApplyMicrelecModel(*this, code);
}

bool TProlineNovaFiscalDM::StartDevice()
{
    if (!PosWrite(QStringLiteral("n/0/")))
        return false;
    ReadFiscalNumber();
    ReadFirmwareVersion();
    return true;
}

bool TProlineNovaFiscalDM::ReadFirmwareVersion()
{
    return readNovaFirmwareVersion();
}

bool TProlineNovaFiscalDM::ReadPaymentNames()
{
    return readNovaPaymentName(true);
}

bool TProlineNovaFiscalDM::ProgramFooterLines()
{
    // Six style and text pairs, with up to 40 characters of text each. Lines that are not set go
    // out as empty fields, so the number of fields stays the same.
    return PosWrite(QStringLiteral("F/") + footerParts(6, 40));
}

bool TProlineNovaFiscalDM::SendCommentLines()
{
    // Each comment line is cut at the model's print width rather than at a fixed number.
    return PosWrite(QStringLiteral("j/") + commentParts(6, PrintWidth) + QStringLiteral("0/"));
}

bool TProlineNovaFiscalDM::OpenDrawer()
{
    return PosWrite(QStringLiteral("q/1/"));
}

bool TProlineNovaFiscalDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/////"));
}

bool TProlineNovaFiscalDM::PrintZReport()
{
    // With no extra fields the commands stay x/7/, x/2/ and x/10/.
    return runZReport(QString());
}

bool TProlineNovaFiscalDM::runZReport(const QString &extraFields)
{
    ZReportRunning = 1;
    // The destructor lowers the flag on return and on an exception, which novaZReport passes on.
    // The flag also covers the status query and the x/10/ command that novaZReport sends at its
    // end; left raised, it would hide status 79 in later commands.
    struct TRunning
    {
        quint8 &flag;
        ~TRunning() { flag = 0; }
    } running{ZReportRunning};
    return novaZReport(extraFields);
}

bool TProlineNovaFiscalDM::PrintClerkReport(qint32 clerk)
{
    // The clerk number goes out twice, in two neighbouring fields.
    return PosWrite(QStringLiteral("x/6/") + field(clerk) + QString::number(clerk) + QStringLiteral("///"));
}

bool TProlineNovaFiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // Adjustment texts are cut at 15 characters. A coupon gets code 0, the same as a discount, and
    // differs from it only by its fixed label.
    return sendLineOfModel(kind, line, 15, 0);
}

bool TProlineNovaFiscalDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                                   const QString &text2, bool useDefaultNames, double amount)
{
    QString payName = EscapeField(name);
    const QString texts = paymentTexts(EscapeField(text1), EscapeField(text2));
    // The name field then goes out empty. This test comes before the print mode branch, so a
    // printed payment line loses its name too.
    if (useDefaultNames && DefaultNameUsed != 0)
        payName.clear();
    payName = payName.left(8);
    // Prints the payment as plain text, 8 columns of name and 32 of amount, and returns before any
    // payment command or refresh.
    if (Settings().PrintMode != 0)
        return PrintLine(PosLeftAligned(payName, 8, int(payName.size())) + PosFixed(amount, 32, currencyDecimals()),
                         1, 0);

    // The kind is sent as it came, without the mapping of PaymentCode that the shared Payment
    // applies.
    const QString command = QStringLiteral("5/") + field(kind) + FormatAmount(amount) + u'/' + texts
        + QStringLiteral("/1.00/") + payName + u'/';
    bool paid = false;
    if (cardTerminal < 1) {
        paid = PosWrite(command);
    } else {
        // Raised only around the command that involves the card terminal. The block ends before
        // the refresh below, so those reads run with the flag down again.
        LongAnswerWait = 1;
        struct TLongWait
        {
            quint8 &flag;
            ~TLongWait() { flag = 0; }
        } longWait{LongAnswerWait};
        // The command already ends in a slash, so the extra one leaves an empty field before the
        // terminal number.
        paid = PosWrite(command + QStringLiteral("/") + field(cardTerminal));
    }
    // Paper that runs out while the receipt is being closed makes the command fail although the
    // payment went through. With the receipt closed it counts as paid; otherwise the caller would
    // be told that a finished receipt is unpaid.
    if (PaperEnd != 0 && ReceiptOpen == 0)
        paid = true;
    // Its reads do not change the result: a failed clock or receipt number read leaves the payment
    // as decided above.
    refreshAfterPayment();
    return paid;
}

bool TProlineNovaFiscalDM::CheckEftTerminal()
{
    return PosWrite(QStringLiteral("\\/13/1/////////////////"));
}

bool TProlineNovaFiscalDM::OpenCollection(const QString &documentNo, const QString &seriesAndNumber, double amount)
{
    Q_UNUSED(seriesAndNumber);
    Q_UNUSED(amount);
    // Only the document number is sent; the series and the amount are not part of this command.
    return PosWrite(QStringLiteral("6/0/1/") + EscapeField(documentNo) + u'/');
}

bool TProlineNovaFiscalDM::EndCollection()
{
    return PosWrite(QStringLiteral("O/1/"));
}

bool TProlineNovaFiscalDM::SendClerkName(const QString &name)
{
    Q_UNUSED(name);
    // Nothing is sent, and true lets a caller that sets up clerks go on.
    return true;
}

void TProlineNovaFiscalDM::DecodeStatus()
{
    // Each flag is one bit of its status byte. A StatusByte2 of 0x44 has bits 6 and 2 set, which
    // gives PrinterTimeout 1 and PaperEnd 1 and leaves the other three at 0.
    PrinterTimeout = (StatusByte2 >> 6) & 1;
    PrinterOffline = (StatusByte2 >> 4) & 1;
    PaperEnd = (StatusByte2 >> 2) & 1;
    FatalError = (StatusByte2 >> 1) & 1;
    BusyFlag = StatusByte2 & 1;
    PaymentPhaseFlag = (StatusByte3 >> 4) & 1;
    ReceiptOpenFlag = (StatusByte3 >> 2) & 1;
    // A code reported by the device wins over the flags. Without one, the first raised flag in
    // this order supplies it, since each later test needs StatusCode to be still 0: paper end,
    // timeout, fatal error, offline. The 0x44 above therefore ends as 251, not 250.
    if (StatusCode == 0 && PaperEnd != 0)
        StatusCode = 251;
    if (StatusCode == 0 && PrinterTimeout != 0)
        StatusCode = 250;
    if (StatusCode == 0 && FatalError != 0)
        StatusCode = 255;
    if (StatusCode == 0 && PrinterOffline != 0)
        StatusCode = 254;
    // Starts from a fresh error record so that nothing of the previous command's error remains.
    // The table ends at 139, so it holds no text for the codes 250 to 255 substituted above.
    LastError = TPointOfSalesError();
    LastError.Text = NovaStatusText(StatusCode);
    // Comes after the lookup, which has just stored the text of 79, and so has to clear both.
    // Outside a Z report the code and its text stay.
    if (ZReportRunning != 0 && StatusCode == 79) {
        StatusCode = 0;
        LastError.Text.clear();
    }
}
