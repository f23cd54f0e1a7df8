// The PROLINE ErgoSpeed printers and the ErgoSpeed 3 behaviour that the later
// printers of the line share.
#include "ErgoSpeed.h"

#include "MicrelecModels.h"
#include "ZReportForm.h"

#include <core/numbers/NumberText.h>
#include <core/text/ticktimer.h>

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

namespace ErgoSpeedTexts {

// The error texts of the ErgoSpeed 3, as the device documentation gives them.
constexpr TMicrelecStatusText StatusTexts[] = {
    {0, u"None"},
    {1, u"Check the command s field count"},
    {2, u"A field is long: check it & retry"},
    {3, u"A field is small: check it & retry"},
    {4, u"A field size is wrong: check it & retry"},
    {5, u"Check ranges or types in command"},
    {6, u"Correct the request code (unknown)"},
    {7, u"The requested fiscal record number is wrong"},
    {8, u"The requested fiscal record type is wrong"},
    {9, u"Correct the specified printing style"},
    {10, u"Issue a Z report to close the day"},
    {11, u"Short the clock jumper and retry"},
    {12, u"Λανθασμένη ημερομηνία / ώρα"},
    {13, u"No suggested action; the operation cannot be executed in the specified period"},
    {14, u"Wait for the device to get ready"},
    {15,
     u"No suggested action; the header programming cannot be executed because the Fiscal memory cannot "
     u"hold more records"},
    {16, u"The specified command requires no open signature block for proceeding. Close the block and retry"},
    {17, u"Open a transaction first"},
    {18, u"Error in signing the electronic data"},
    {19, u"error in signing"},
    {20, u"Έχουν περάσει 24 ώρες από το τελευταίο Ζ\r\nΥποχρεωτική έκδοση δελτίου Ζ"},
    {21, u"The specified Z closure number does not exist. Pass an existing Z number"},
    {22, u"The requested Z record is unreadable (damaged). Device requires service"},
    {23, u"Η συσκευή χρησιμοποιείται από το πληκτρολόγιο"},
    {24, u"Take a Z Report in order to continue issuing an invoice"},
    {25, u"Τέλος χαρτιού"},
    {26, u"Printer disconnection. Service required"},
    {27, u"Fiscal disconnection. Service required"},
    {28, u"Mostly fiscal errors. Service required"},
    {29, u"Need fiscal replacement. Service"},
    {30, u"There are no data to be signed"},
    {31, u"The signature number is not in range"},
    {32, u"If problem persists, service required"},
    {33, u"Close the day to reprint signature"},
    {34, u"Signature cannot be reprinted due to CMO error. Call service"},
    {35,
     u"This means that the RTC has invalid Data and needs to be reprogrammed. As a consequence, service "
     u"is needed"},
    {36, u"The Jumper are on, They must be removed for the operation to continue."},
    {37, u"Error Sale type It must be S/V/R"},
    {38, u"Department’s code number out of range (1-5)"},
    {39, u"Λανθασμένο ΦΠΑ"},
    {40, u"Λανθασμένος κωδ. Πληρωμής"},
    {41, u"Connection with Printer Head cannot be established"},
    {42, u"Το καπάκι του εκτυπωτή είναι ανοικτό"},
    {43, u"The slip printer is not ready"},
    {44, u"The printer s Head is damaged"},
    {45, u"Sensor is damaged"},
    {46, u"The Sensor cannot read"},
    {47, u"There are illegal receipts in the journal that must be read"},
    {48, u"There are legal receipts in the journal that must be read"},
    {49, u"The requested illegal receipt doesn’t exist in the electronic journal"},
    {50, u"CARD reading problem"},
    {51, u"The requested legal receipt doesn’t exist in the electronic journal"},
    {52, u"There are no more receipts to be read in the CARD"},
    {53,
     u"PROLINE ERGOSPEED III must first be told about the reading of the CARD before the CARD’s reading "
     u"begins"},
    {54, u"The CARD’s reading isn’t finished"},
    {55, u"A record hasn’t been read"},
    {56, u"The CARD’s reading was successful"},
    {57, u"Error reading the CARD, please try again"},
    {58,
     u"PROLINE ERGOSPEED III must first be told about the reading of the CARD before the CARD’s reading "
     u"begins"},
    {59, u"DAY isn’t opened and no transactions are present"},
    {60, u"No more than 6 comment lines can be printed on the receipt"},
    {61, u"Εκκρεμεί η μεταφορά των αρχείων στον υπολογιστή"},
    {62, u"Printer is disconnected"},
    {63, u"Another PROLINE ERGOSPEED III’s function is in progress"},
    {64, u"There is no opened receipt"},
    {65, u"Υπάρχει ανοικτή απόδειξη"},
    {66, u"No more VTA codes can be programmed in the fiscal memory"},
    {67, u"Cash in is in progress"},
    {68, u"Cash out is in progress"},
    {69, u"Payment is in progress"},
    {70, u"No zero Discount/Markup is allowed"},
    {71, u"Greater Discount than the PROLINE ERGOSPEED III’s VAT amount"},
    {72, u"The discount exceeds the minimum transaction amount"},
    {73, u"VAT’s allocation’s totals do not match"},
    {74, u"No negative sales-transactions are allowed"},
    {75, u"The receipt must be closed in order for the function to continue"},
    {76, u"CARD is full, it must be read"},
    {77, u"The VAT rate cannot be 0"},
    {78, u"No equal VAT rates in different categories"},
    {79, u"Zero sale’s price cannot occur"},
    {80, u"There are no transactions-A X Report cannot be issued"},
    {81, u"DATE/TIME Error. Call service"},
    {82, u"CARD error. The PROLINE ERGOSPEED III cannot perform sales"},
    {83, u"PLU Internal Code Error (1-200)"},
    {84, u"Category Code Error (1-20)"},
    {85, u"Department Code Error (1-5)"},
    {86, u"The BMP Index Number is not correct"},
    {87, u"Turn off the PROLINE ERGOSPEED III and try again"},
    {88, u"The Flash CARD must be read. The machine is in an after-CMOS status"},
    {89, u"There is no payment amount to be cancelled"},
    {90, u"A zero payment cannot be cancelled"},
    {91, u"The PROLINE ERGOSPEED III is not in payment mode"},
    {92, u"The Barcode Data are not valid"},
    {93, u"The BMP Data are damaged"},
    {94, u"Wrong clerk index"},
    {95, u"Wrong clerk password"},
    {96, u"Wrong Price"},
    {97, u"Invalid Discount/Markup Type"},
    {98, u"Wrong Discount/Markup Index"},
    {99, u"Maximum Number of Sales in Receipt"},
    {100, u"Battery Li error"},
    {101, u"Access Denied for current clerk"},
    {102, u"Wrong Baud Rate"},
    {103, u"Quantity error"},
    {104, u"After Ticket Discount"},
    {105, u"The ticket is inactive"},
    {106, u"Discount/Markup limit error"},
    {107, u"Blank Description is not allowed"},
    {108, u"Error in barcode"},
    {109, u"The receipt cannot close, negative total"},
    {110, u"Wrong Client index"},
    {111, u"Wrong Client code"},
    {112, u"This Payment type cannot give change"},
    {113, u"Must insert amount for payment"},
    {114, u"The header is same with previous"},
    {115, u"There is an error and must use printer keyboard"},
    {116, u"Total of receipt exceed the limit"},
    {117, u"Daily total sales exceed the limit"},
    {118, u"There is a problem with fiscal communication"},
    {119, u"NAND memory is full"},
    {120, u"Wrong AFM"},
    {121, u"The Electronic Journal is empty"},
    {122, u"Invalid IP Address"},
    {123, u"Refund is not allowed"},
    {124, u"Void is not allowed"},
    {125, u"Out of range amount"},
    {126, u"The header must have at least 1 line"},
    {127, u"Clerk is inactive"},
    {128, u"There are not daily transactions"},
    {129, u"You must programming AFM"},
    {130, u"Format SD fail, SD is unformatted"},
    {131, u"Wrong Time"},
    {132, u"You must call Technician"},
    {133, u"Cannot open EJ file"},
    {134, u"Cannot write EJ file"},
    {135, u"Cannot read EJ file"},
    {136, u"Wrong AES Code"},
    {137, u"Wrong Coupon Index/Barcode"},
    {138, u"Error in Ethernet communication"},
    {139, u"Error while upload files in GGPS"},
    {140, u"Retry/Reset"},
};

// Settings byte 14 is 1 by default on the ErgoSpeed 3 line: no transfer after each receipt.
void noTransferAtClose(QByteArray &settings)
{
    // Byte 14 counted from one is index 13. The array must already hold at least fourteen bytes
    // when this runs.
    settings[13] = 1;
}

} // namespace ErgoSpeedTexts

// Gives other printers of the line the same table. The span points at constant static data, so it
// stays valid for the whole run and nothing is copied.
std::span<const TMicrelecStatusText> ErgoSpeed3StatusTexts()
{
    return ErgoSpeedTexts::StatusTexts;
}

// ErgoSpeed.

TProlineErgoSpeedDM::TProlineErgoSpeedDM(QObject *parent) : TProlineErgoSpeedDM(119, parent) { }

TProlineErgoSpeedDM::TProlineErgoSpeedDM(qint32 code, QObject *parent) : TMicrelecJournalDM(parent)
{
    // The model values are applied after the base class is built. Constructors of derived classes
    // run later still, so whatever they assign wins over the model's values.
    ApplyMicrelecModel(*this, code);
}

// Sales, refunds and voids are sent as items of a department, and a coupon gets its own command.
// Any other kind falls through to the journal driver.
bool TProlineErgoSpeedDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &source)
{
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
        return sendJournalItemOfDepartment(kind, source);
    case FiscalLineKind::Coupon: {
        // The sign is dropped because callers may pass a coupon as -2 or as 2; both send 2 to the
        // printer.
        const double value = std::fabs(source.Value);
        const QString description = source.Description.left(35);
        // Outside receipt mode the coupon is just a printed text line with a negative amount, and
        // no coupon command is sent.
        if (Settings().PrintMode != 0)
            return PrintLine(amountLine(description, -value), 1, 0);
        // Without a VAT code a blank is converted instead, as taking the first character of an
        // empty string is not allowed.
        const QChar letter = source.VatCode.isEmpty() ? QChar(u' ') : source.VatCode.at(0);
        // The description is cut again after escaping, so that the field stays within 35
        // characters whatever escaping does to its length.
        return PosWrite(QStringLiteral("4/1/") + field(QString(ConvertVatLetter(letter, u'1')))
                        + QStringLiteral("ΕΚΠΤ. ΚΟΥΠΟΝΙ/") + field(EscapeField(description).left(35))
                        + field(FormatAmount(value)) + QStringLiteral("/////"));
    }
    default:
        return TMicrelecJournalDM::SendLine(kind, source);
    }
}

// Sends nothing and reports success, so a caller that sets the clerk first can go on.
bool TProlineErgoSpeedDM::SendClerkName(const QString &name)
{
    Q_UNUSED(name);
    return true;
}

bool TProlineErgoSpeedDM::SendCommentLines()
{
    // The three comment fields travel in one command, each with "0/" in front of it, and "/0"
    // closes the command.
    QString command = QStringLiteral("Y/");
    for (const QString &part : commentFields(3, PrintWidth, true))
        command += QStringLiteral("0/") + part;
    return PosWrite(command + QStringLiteral("/0"));
}

bool TProlineErgoSpeedDM::PrintTextLine(const QString &text, quint8 style)
{
    // The width is applied before escaping, so it counts characters of the text and not those
    // added by escaping.
    return PosWrite(QStringLiteral("P/") + field(EscapeField(text.left(PrintWidth))) + field(style)
                    + QStringLiteral("0/"));
}

// The ErgoSpeed 3 line.

TErgoSpeed3LineDM::TErgoSpeed3LineDM(qint32 code, QObject *parent) : TProlineErgoSpeedDM(code, parent)
{
    // These values are set after the base constructor has applied the model for the code, so they
    // hold for all models of the line, whatever the model's own values are.
    EnqWaitBySlowCommand = 1;
    DescriptionWidth = 30;
    ErgoSpeedTexts::noTransferAtClose(DefaultParams);
}

QDateTime TErgoSpeed3LineDM::ParseDeviceDateTime(const QString &text)
{
    return ParseJournalDateTime(text);
}

std::span<const TMicrelecStatusText> TErgoSpeed3LineDM::StatusTexts() const
{
    // DecodeStatus fetches its texts through this virtual method, so a model with other texts can
    // replace the table without touching the decoding.
    return ErgoSpeedTexts::StatusTexts;
}

bool TErgoSpeed3LineDM::OpenDevice()
{
    // The call names TMicrelecDM directly and so passes over the classes in between. The two
    // options below are read even when opening failed.
    const bool opened = TMicrelecDM::OpenDevice();
    // Just the value 1 switches an option on; any other value in the settings byte counts as off.
    InvoiceCopiesAtZ = settingsByte(15) == 1 ? 1 : 0;
    AmountsWithoutVat = settingsByte(16) == 1 ? 1 : 0;
    return opened;
}

bool TErgoSpeed3LineDM::startErgoSpeed3()
{
    // The fiscal number is not asked for when the version could not be read, and a failure of
    // either ends the start with false.
    bool ok = ReadFirmwareVersion() && ReadFiscalNumber();
    if (ok) {
        // The result is ignored on purpose of the checks below: what counts is the status code
        // that the answer leaves behind.
        PosWrite(QStringLiteral("9/"));
        // Code 23 means that the device is in use from its keyboard, and "%/" takes it back. If
        // that fails, the start fails.
        if (StatusCode == 23)
            ok = PosWrite(QStringLiteral("%/"));
        // Code 61 means that files still wait to be transferred, which the Z report does. The code
        // is looked at after the take-back, so a 61 that appears then is caught too. The outcome
        // of the report does not change the result of the start.
        if (StatusCode == 61)
            PrintZReport();
    }
    return ok && WriteDeviceOptions();
}

bool TErgoSpeed3LineDM::StartDevice()
{
    return startErgoSpeed3();
}

bool TErgoSpeed3LineDM::WriteDeviceOptions()
{
    // The first command reads the current options. Its first field is sent back unchanged in the
    // second, so writing the two flags does not wipe the text stored beside them.
    if (!PosWrite(QStringLiteral(":/1/0/0/0/")))
        return false;
    return PosWrite(QStringLiteral(":/0/") + field(AnswerField(1)) + field(AmountsWithoutVat != 0 ? 1 : 0)
                    + field(InvoiceCopiesAtZ != 0 ? 1 : 0));
}

bool TErgoSpeed3LineDM::ReadReceiptNumbers()
{
    if (!QueryStatus() || !PosWrite(QStringLiteral("#/")))
        return false;
    // The device reports the last number and the next one is counted from it: 41 gives "41" and
    // "42". When either query fails, both texts keep their earlier values.
    const qint32 last = ParseNumber(AnswerField(2));
    LastReceiptNo = QString::number(last);
    NextReceiptNo = QString::number(last + 1);
    return true;
}

bool TErgoSpeed3LineDM::ReadDateAndNumbers()
{
    if (!ReadDateTime())
        return false;
    if (ReadReceiptNumbers())
        return true;
    // Just a device held by its keyboard gets a second try, and just one; any other failure is
    // returned at once.
    if (StatusCode != 23)
        return false;
    // The device is used from its keyboard: take it back and read once more.
    PosWrite(QStringLiteral("%/"));
    return ReadReceiptNumbers();
}

void TErgoSpeed3LineDM::fillZRecord(TZRecord &record)
{
    // Works on the answer held at the moment, so it has to run before another command replaces it.
    // Date and time come in two fields and are joined with nothing between them for the parser.
    record.ZDateTime = ParseDeviceDateTime(AnswerField(1) + AnswerField(2));
    record.Text1 = AnswerField(3).left(40);
    record.Text2 = AnswerField(4).left(40);
    record.ZNumber = ParseNumber(AnswerField(5));
}

bool TErgoSpeed3LineDM::sendThenStatus(const QString &command)
{
    const bool sent = PosWrite(command);
    // Decoding a status replaces LastError, so the error of the command is put aside and restored
    // after the query. The caller gets fresh status flags together with the command's own error
    // and result.
    const TPointOfSalesError error = LastError;
    QueryStatus();
    LastError = error;
    return sent;
}

bool TErgoSpeed3LineDM::StartZ()
{
    // The flag stays up through the retry, the pause and the status query. If one of them throws,
    // PrintZReport lowers it.
    SlowCommand = 1;
    bool started = PosWrite(QStringLiteral("A/"));
    // An answer of exactly 81 is tried once more; other refusals are final.
    if (AnswerText == u"81")
        started = PosWrite(QStringLiteral("A/"));
    // Taken after the retry, so the error that is kept belongs to the last attempt and not to the
    // first.
    const TPointOfSalesError error = LastError;
    // The device prepares its files; the program waits without taking events.
    if (started)
        TickClock().Pause(15000);
    QueryStatus();
    LastError = error;
    SlowCommand = 0;
    return started;
}

bool TErgoSpeed3LineDM::PrintZReport()
{
    // The old value is restored at the end instead of being cleared, because the report can run
    // inside another command that has set the flag itself.
    const quint8 saved = CommandInProgress;
    CommandInProgress = 1;
    std::unique_ptr<TZReportForm> form = showZReportForm(nullptr);
    bool result = false;
    try {
        // Files are fetched only after the Z has started; otherwise the result stays false.
        if (StartZ())
            result = TransferZFiles();
    } catch (...) {
        // An exception passes on to the caller, but first the slow flag, the form and the progress
        // flag are put back, or the driver would stay marked as busy.
        SlowCommand = 0;
        endZReport(form);
        CommandInProgress = saved;
        throw;
    }
    endZReport(form);
    CommandInProgress = saved;
    return result;
}

bool TErgoSpeed3LineDM::TransferZFiles()
{
    // This window belongs to the transfer and goes away on return; runFileTransfer just borrows
    // the pointer.
    std::unique_ptr<TZReportForm> window = showZReportForm(nullptr);
    QueryStatus();
    return runFileTransfer(QStringLiteral("Q/"), window.get(), true);
}

bool TErgoSpeed3LineDM::TransferFiles()
{
    // The same query as for the Z, but without a window and without the closing Z command.
    return runFileTransfer(QStringLiteral("Q/"), nullptr, false);
}

// Repeats one query and lets the first answer field decide: 0 starts a file, 1 brings a line, 2
// ends a file with more to come and 3 ends the last one. With the answers 0, 1, 1, 2, 0, 1, 3 two
// files are stored and the loop ends. The window may be null. A query that fails ends the transfer
// with false.
bool TErgoSpeed3LineDM::runFileTransfer(const QString &query, TZReportForm *window, bool printZ)
{
    qint32 phase = 0;
    // The name and the last line outlive a round, because the end of a file is handled with values
    // from earlier answers.
    QString name;
    QString line;
    while (phase < 3) {
        if (!PosWrite(query))
            return false;
        phase = ParseNumber(AnswerField(1));
        switch (phase) {
        case 0:
            name = AnswerField(3);
            if (window) {
                window->Label2->setText(name);
                window->Panel2->show();
                // The loop does not return to the event loop, so the new file name would not be
                // painted without this call.
                QCoreApplication::processEvents();
            }
            journalBegin(name);
            break;
        case 1:
            line = transferredLine();
            // A line the holder could not store stops the transfer before the
            // Z, and a Z report left unprinted so has failed.
            if (!journalLine(line, name)) {
                journalAbort(ZAbortLineRefused);
                return !printZ;
            }
            break;
        case 2:
        case 3:
            if (!journalStore(line, name))
                return true;
            // The closing command goes out after the last file is stored, not after each one, and
            // its success becomes the result of the whole transfer.
            if (phase == 3 && printZ)
                return PosWrite(QStringLiteral("x/2/"));
            break;
        // A phase outside 0 to 3 ends the transfer and counts as success.
        default:
            return true;
        }
    }
    return true;
}

// Nothing is sent for a clerk on this line; the true result lets the caller carry on.
bool TErgoSpeed3LineDM::SetClerk(qint32 clerk)
{
    Q_UNUSED(clerk);
    return true;
}

bool TErgoSpeed3LineDM::SendCommentLines()
{
    // This line takes its three comment lines in an "m/" command, in place of the "Y/" command of
    // the older ErgoSpeed.
    return PosWrite(QStringLiteral("m/") + commentParts(3, PrintWidth));
}

bool TErgoSpeed3LineDM::OpenReceipt(const QString &taxNumber, const QString &customerName,
                                    const QString &text3)
{
    // A plain receipt carries no customer data here; OpenInvoice is the method that sends it.
    Q_UNUSED(taxNumber);
    Q_UNUSED(customerName);
    Q_UNUSED(text3);
    SlowCommand = 1;
    // The status query after the command brings the receipt flag up to date, while LastError still
    // tells how the opening went.
    const bool opened = sendThenStatus(QStringLiteral("O/0/"));
    SlowCommand = 0;
    return opened;
}

void TErgoSpeed3LineDM::SetDocumentText(const QString &text)
{
    // The current text is read first, both to compare it and to get the two flags that must be
    // written back with it. An empty text leaves the device as it is.
    if (text.isEmpty() || !PosWrite(QStringLiteral(":/1/0/0/0/")))
        return;
    // A text that is already set is not written again, and one longer than ten characters is left
    // out rather than cut.
    if (AnswerField(1) == text || text.size() > 10)
        return;
    // The command is built in full before it is sent, as its answer replaces the fields used here.
    // Each flag is cut to its first character.
    const QString command = QStringLiteral(":/0/") + field(text) + field(AnswerField(2).left(1))
        + field(AnswerField(3).left(1));
    PosWrite(command);
    // The stored command is repeated once on code 142. The method reports no result, so the
    // invoice goes on either way.
    if (StatusCode == 142)
        PosWrite(command);
}

bool TErgoSpeed3LineDM::OpenInvoice(const TFiscAccRec &account)
{
    SlowCommand = 1;
    bool opened = false;
    try {
        // The series text is set before the invoice is opened. A failure here does not stop the
        // opening.
        SetDocumentText(account.SeriesCode);
        // Escaping comes before the cut, so no field can exceed its width: an escaped name of 40
        // characters goes out as 35.
        const auto text
            = [this](const QString &value, int width) { return field(EscapeField(value).left(width)); };
        opened = sendThenStatus(QStringLiteral("I/") + text(account.TaxNumber, 9) + text(account.Name, 35)
                                + text(account.Occupation, 35) + text(account.TradeName, 35)
                                + text(account.Address, 35) + text(account.TaxOffice, 35)
                                + text(account.Phone, 12));
    } catch (...) {
        // The flag must come down on an exception too, or later quick commands would be treated as
        // slow ones.
        SlowCommand = 0;
        throw;
    }
    SlowCommand = 0;
    return opened;
}

bool TErgoSpeed3LineDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                                const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(cardTerminal);
    // The default name needs both an empty name and the caller's consent. Without that consent an
    // empty name is passed on as empty.
    const QString payName = name.isEmpty() && useDefaultNames ? journalPaymentName(kind) : name;
    return sendJournalPayment(payName, kind, text1, text2, QString(), amount);
}

bool TErgoSpeed3LineDM::CloseReceiptCash()
{
    bool closed = false;
    // The rest of the total is paid in cash before closing. When that step returns false there is
    // nothing left to send, and the value it put into "closed" is the result.
    if (!payRestInCash(closed))
        return closed;
    SlowCommand = 1;
    const bool sent = sendThenStatus(QStringLiteral("O/1/"));
    SlowCommand = 0;
    // The transfer runs after the closing command whether or not that succeeded, and its own
    // result is dropped: the caller learns about the receipt, not about the files.
    if (ReadFilesAtClose != 0)
        TransferFiles();
    return sent;
}

void TErgoSpeed3LineDM::DecodeStatus()
{
    // Each flag is one bit shifted down to 0 or 1. A second status byte of 0x14 has bits 4 and 2
    // set, which gives printer offline and paper end with the other flags at 0.
    FiscalMemoryOffline = (StatusByte2 >> 6) & 1;
    FiscalMemoryFull = (StatusByte2 >> 5) & 1;
    PrinterOffline = (StatusByte2 >> 4) & 1;
    PaperEnd = (StatusByte2 >> 2) & 1;
    FatalError = (StatusByte2 >> 1) & 1;
    BusyFlag = StatusByte2 & 1;
    PaymentPhaseFlag = (StatusByte3 >> 3) & 1;
    ReceiptOpenFlag = (StatusByte3 >> 2) & 1;
    // The code is derived after the flags are set and before the text is looked up, since the text
    // depends on it.
    deriveStatusCode();
    // The whole error is reset and just its text filled in again. An earlier command error is lost
    // here, which is why sendThenStatus and StartZ keep a copy.
    LastError = TPointOfSalesError();
    LastError.Text = MicrelecStatusText(StatusTexts(), StatusCode);
}

// ErgoSpeed 3 and Citizen Fiscal.

TProlineErgoSpeed3DM::TProlineErgoSpeed3DM(QObject *parent) : TProlineErgoSpeed3DM(152, parent) { }

// Lets a derived model pass its own code up to the place where the model values are applied.
TProlineErgoSpeed3DM::TProlineErgoSpeed3DM(qint32 code, QObject *parent) : TErgoSpeed3LineDM(code, parent) { }

// Behaves as the ErgoSpeed 3 in all that is defined here and differs by its model code, 160
// instead of 152.
TCitizenFiscalDM::TCitizenFiscalDM(QObject *parent) : TProlineErgoSpeed3DM(160, parent) { }
