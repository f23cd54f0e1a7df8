/*
 * Drives an IBM 4694 till and, as a variant, the 4610 SureMark fiscal printer through one
 * TPosSystem. OpenDevice starts that system and waits while its device-added callback fills the
 * pointers to printer, displays, keyboard, card reader, scanner and drawer; the other methods work
 * through these pointers, and CloseDevice clears them. Keyboard, card and scanner input becomes
 * keystrokes through RetailKeyHooks. Receipt methods pass printer result codes to CheckResult,
 * which keeps LastError, and several first read the printer's status record, whose byte 17 decides
 * whether a total or payment is still due.
 */
#include "IbmPos4694DM.h"

#include "core/text/ticktimer.h"
#include "framework/login/RetailKeyHooks.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cmath>

namespace ibmpos4694 {

// keepDevices tries these numbers from left to right, so the order in each list is the order of
// preference.
constexpr int DisplayNumbers[] = {32, 33, 34, 35, 36, 37, 38, 39, 42, 43, 44, 45};
constexpr int KeyboardNumbers[] = {16, 17, 18, 19, 22, 23, 25, 16, 26, 27, 28, 29};
constexpr int ScannerNumbers[] = {74, 75, 66};
constexpr int CardReaderNumber = 72;
constexpr int PrinterNumber = 56;

QString fitted(const QString &text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

QString deviceDescription(qint32 type)
{
    switch (type) {
    case 2: return QStringLiteral("Οθόνη");
    case 3: return QStringLiteral("Εκτυπωτής");
    case 4: return QStringLiteral("Αναγνώστης Barcode");
    case 5: return QStringLiteral("Μαγνητικός Αναγνώστης");
    case 6: return QStringLiteral("Συρτάρι");
    case 7: return QStringLiteral("Κουδούνι");
    case 8: return QStringLiteral("Μνήμη");
    case 9: return QStringLiteral("Πληκτρολόγιο");
    case 11: return QStringLiteral("Ζυγαριά");
    case 13: return QStringLiteral("Οθόνη Αφής");
    default: return QStringLiteral("Άγνωστο");
    }
}

// A Windows virtual key as a Qt key.
int qtKey(quint8 key)
{
    // Digits and capital letters have the same codes in both sets; function keys and the number
    // pad are shifted as blocks, so 0x73 becomes F4 and 0x65 becomes Key_5. A result of 0 means no
    // Qt key, and KeyPressed drops it.
    if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A))
        return key;
    if (key >= 0x70 && key <= 0x87)
        return Qt::Key_F1 + (key - 0x70);
    if (key >= 0x60 && key <= 0x69)
        return Qt::Key_0 + (key - 0x60);
    switch (key) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    default: return 0;
    }
}

// The card text for the trace: only the last four digits of the card number.
QString maskedCard(const QString &text)
{
    // Takes the first unbroken run of digits, so "B1234567890^X" is traced as "card ...7890, 13
    // characters".
    const QString firstNumber = [&text] {
        QString number;
        bool started = false;
        for (const QChar c : text) {
            if (c.isDigit()) {
                number += c;
                started = true;
            } else if (started) {
                break;
            }
        }
        return number;
    }();
    return QStringLiteral("card ...") + firstNumber.right(4) + QStringLiteral(", %1 characters").arg(text.size());
}

// The printer's 14-character date and time ("dd/MM/yy HH:mm").
QDateTime printerDateTime(const QString &text)
{
    // Qt reads a two-digit year as 19xx, so "24/12/26 14:35" first parses as 1926 and is moved to
    // 2026. Text that does not parse comes back as an invalid QDateTime.
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm"));
    if (parsed.isValid() && parsed.date().year() < 2000)
        parsed = parsed.addYears(100);
    return parsed;
}

} // namespace ibmpos4694

using ibmpos4694::fitted;

TIBMPos4694DM::TIBMPos4694DM(QObject *parent) : T_PointOfSalesDM(parent)
{
    ModelName = QStringLiteral("IBM 4694 POS");
    m_settings.Mode = 2;
    ParamFormKind = 8;
    DefaultParams = QByteArray(1, '\x01');
    Capabilities = 15;
}

TIBMPos4694DM::~TIBMPos4694DM()
{
    if (PosSystem)
        PosSystem->Shutdown();
}

// Rounds to the nearest cent instead of cutting: 19.99 * 100 comes out just below 1999 in a
// double, and a cut would lose a cent.
qint64 TIBMPos4694DM::Hundredths(double value)
{
    return std::llround(value * 100);
}

// Has to run before each new search, because keepDevices leaves every pointer but the displays
// alone once it is set.
void TIBMPos4694DM::forgetDevices()
{
    PosDisplays.fill(nullptr);
    PosKeyboardDevice = nullptr;
    CardReader = nullptr;
    BarcodeScanner = nullptr;
    CashDrawer = nullptr;
    Printer = nullptr;
    m_terminalKeyboard.Keyboard = nullptr;
}

// Builds a new TPosSystem, waits up to DeviceSearchMs for the printer and succeeds only if the
// printer is found and enabled. Missing displays do not matter, but either of the first two must
// be enabled if it is there. When this check fails, the system keeps running and the pointers
// found stay set.
bool TIBMPos4694DM::OpenDevice()
{
    TillNumber = Settings().Params.isEmpty() ? 1 : quint8(Settings().Params.at(0));
    PrintOptions = Settings().Params.size() > 1 && Settings().Params.at(1) == 1 ? 2 : 0;
    DeviceListing.clear();
    forgetDevices();
    if (PosSystem)
        PosSystem->Shutdown();
    PosSystem = std::make_unique<TPosSystem>();
    // The model and both callbacks are set before Start, so that devices reported during the start
    // are not missed.
    PosSystem->PrinterModel = PrinterModel;
    PosSystem->OnDeviceAdded = [this](qint32 position, qint32 port, qint32 number, qint32 type, qint32 subtype) {
        onPOSSysOnLine(position, port, number, type, subtype);
    };
    PosSystem->OnDeviceRemoved = [](qint32, qint32, qint32, qint32, qint32) {};
    const qint32 started = PosSystem->Start();
    if (started != 0) {
        LastError = TPointOfSalesError{1, started, ResultText(started)};
        PosSystem.reset();
        return false;
    }
    TTickClock &clock = TickClock();
    const qint64 begin = clock.Milliseconds();
    // Printer is set by keepDevices from the device-added callback, so events have to be processed
    // while this waits.
    while (!Printer && clock.Milliseconds() - begin <= DeviceSearchMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (Printer)
            break;
        clock.Pause(10);
    }
    if (!Printer) {
        Printer = dynamic_cast<TPosFiscalPrinter *>(PosSystem->GetDevice(ibmpos4694::PrinterNumber));
        if (Printer)
            Printer->OnStatusChange = [this](quint8 h, qint32 s, qint32 l) { PrinterStatusChanged(h, s, l); };
    }
    bool ok = Printer && Printer->Enabled;
    for (int i = 0; i < 2; ++i)
        if (PosDisplays[size_t(i)] && !PosDisplays[size_t(i)]->Enabled)
            ok = false;
    if (ok) {
        auto display = std::make_unique<TIBMPos4694DisplayDM>(this);
        Displays[0] = std::move(display);
        Displays[0]->Connect(this, QByteArray());
    }
    return ok;
}

// Adds one row to the listing, its columns in the order BuildDeviceReport heads them: number,
// subtype, type, position, port. Numbers are in hex, so device 56 shows as 0x38.
void TIBMPos4694DM::onPOSSysOnLine(qint32 position, qint32 port, qint32 number, qint32 type, qint32 subtype)
{
    const QString description = ibmpos4694::deviceDescription(type);
    TraceLine(QStringLiteral("onPOSSysOnLine (+)"), description, 2);
    DeviceListing += description.leftJustified(21)
        + QString::asprintf("      0x%.2x           0x%.2x    0x%.2x   0x%.2x    0x%.2x", number, subtype, type,
                            position, port)
        + QStringLiteral("\r\n");
    keepDevices();
    TraceLine(QStringLiteral("onPOSSysOnLine (-)"), QString(), 0);
}

// Runs again for each device that comes up. Displays are collected afresh each time, so their
// slots follow DisplayNumbers and not the order of arrival: if 42 was alone in slot 0 and 32 turns
// up, 32 takes slot 0 and 42 moves to slot 1. The other devices are looked up only while their
// pointer is null. A device of another type under an expected number is passed over, as the cast
// gives null.
void TIBMPos4694DM::keepDevices()
{
    PosDisplays.fill(nullptr);
    size_t kept = 0;
    for (const int number : ibmpos4694::DisplayNumbers) {
        if (kept >= PosDisplays.size())
            break;
        if (auto *display = dynamic_cast<TPosDisplay *>(PosSystem->GetDevice(number)))
            PosDisplays[kept++] = display;
    }
    if (!PosKeyboardDevice) {
        for (const int number : ibmpos4694::KeyboardNumbers) {
            if (auto *keyboard = dynamic_cast<TPosKeyboard *>(PosSystem->GetDevice(number))) {
                PosKeyboardDevice = keyboard;
                m_terminalKeyboard.Keyboard = keyboard;
                m_terminalKeyboard.OnKey = [this](int key) { KeyPressed(0, quint8(key), 0); };
                m_terminalKeyboard.OnInput = [](const QString &) {};
                // The handler looks up m_terminalKeyboard.OnKey at each key press, so whoever
                // replaces that callback later gets the keys instead of KeyPressed.
                keyboard->OnKey = [this](quint8, quint8 key, qint32) {
                    if (m_terminalKeyboard.OnKey)
                        m_terminalKeyboard.OnKey(key);
                };
                keyboard->OnKeyMarked = [](quint8, quint8, qint32) {};
                keyboard->OnData = [this](quint32 w, qint32 l) {
                    if (m_terminalKeyboard.OnInput)
                        m_terminalKeyboard.OnInput(QString::number(w) + u' ' + QString::number(l));
                };
                break;
            }
        }
    }
    if (!CardReader) {
        CardReader = dynamic_cast<TPosMSR *>(PosSystem->GetDevice(ibmpos4694::CardReaderNumber));
        if (CardReader)
            CardReader->OnData = [this](const QString &text) { onPosMSRDataAvail(text); };
    }
    if (!BarcodeScanner) {
        for (const int number : ibmpos4694::ScannerNumbers) {
            if (auto *scanner = dynamic_cast<TPosScanner *>(PosSystem->GetDevice(number))) {
                BarcodeScanner = scanner;
                scanner->OnData = [this](const QString &text) { BarcodeRead(text); };
                break;
            }
        }
    }
    if (!Printer) {
        Printer = dynamic_cast<TPosFiscalPrinter *>(PosSystem->GetDevice(ibmpos4694::PrinterNumber));
        if (Printer)
            Printer->OnStatusChange = [this](quint8 h, qint32 s, qint32 l) { PrinterStatusChanged(h, s, l); };
    }
    if (!CashDrawer) {
        CashDrawer = dynamic_cast<TPosCashDrawer *>(PosSystem->GetDevice(84));
        if (!CashDrawer)
            CashDrawer = dynamic_cast<TPosCashDrawer *>(PosSystem->GetDevice(131));
        if (CashDrawer)
            CashDrawer->OnDrawerEvent = [](quint8, bool) {};
    }
}

// Puts what stands before the first CR between % and ; and then writes % as +5 and ^ as +6:
// "B12^X\r" becomes "+5B12+6X;", which TypedText turns into "%B12^X;". Without a CR nothing of the
// text is kept and the result is "+5;".
QString TIBMPos4694DM::CardKeySequence(const QString &text)
{
    const qsizetype cr = text.indexOf(u'\r');
    const QString first = cr < 0 ? QString() : text.left(cr);
    QString sequence = u'%' + first + u';';
    sequence.replace(u'%', QStringLiteral("+5"));
    sequence.replace(u'^', QStringLiteral("+6"));
    return sequence;
}

QString TIBMPos4694DM::TypedText(const QString &sequence)
{
    QString typed = sequence;
    typed.replace(QStringLiteral("+5"), QStringLiteral("%"));
    typed.replace(QStringLiteral("+6"), QStringLiteral("^"));
    return typed;
}

void TIBMPos4694DM::typeText(const QString &text)
{
    TRetailKeyHooks &hooks = RetailKeyHooks();
    if (hooks.TypeKeys)
        hooks.TypeKeys(text);
}

// Empty text stands for a failed read: it puts a message on the display and types nothing.
void TIBMPos4694DM::onPosMSRDataAvail(const QString &text)
{
    if (text.isEmpty()) {
        DisplayText(1, QStringLiteral("ΠΡΟΒΛΗΜΑ ΣΤΗΝ"));
        DisplayText(2, QStringLiteral("ΑΝΑΓΝΩΣΗ ΤΗΣ ΚΑΡΤΑΣ"));
        return;
    }
    // Track data stays out of the trace: only the card number's last digits.
    TraceLine(QStringLiteral("onPosMSRDataAvail(+)"), QString(), 0);
    TraceLine(QStringLiteral("onPosMSRDataAvail(*)"), ibmpos4694::maskedCard(text), 0);
    const QString sequence = CardKeySequence(text);
    typeText(TypedText(sequence));
    TraceLine(QStringLiteral("onPosMSRDataAvail(-)"), QString(), 0);
}

void TIBMPos4694DM::BarcodeRead(const QString &text)
{
    if (text.isEmpty()) {
        DisplayText(1, QStringLiteral("ΠΡΟΒΛΗΜΑ ΣΤΗΝ"));
        DisplayText(2, QStringLiteral("ΑΝΑΓΝΩΣΗ ΤΟΥ BARCODE"));
        return;
    }
    // The CR ends the code like the Enter key; text that already holds one anywhere is typed
    // unchanged.
    typeText(text.contains(u'\r') ? text : text + u'\r');
}

void TIBMPos4694DM::KeyPressed(quint8, quint8 key, qint32)
{
    QWidget *window = RetailKeyHooks().FrontWindow;
    const int qtKey = ibmpos4694::qtKey(key);
    if (!window || qtKey == 0)
        return;
    // postEvent takes ownership of the event, so it must be on the heap and must not be deleted
    // here. The window handles it later, from the event loop.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
}

QString TIBMPos4694DM::ResultText(qint32 code)
{
    switch (code) {
    case 127: return QStringLiteral("Έχουν περάσει 24 ώρες. Απαιτείται Ζ");
    case 131: return QStringLiteral("Υπάρχει κάποιο πρόβλημα στα display");
    case 136:
    case 140: return QStringLiteral("Δεν υπάρχει ανοικτή απόδειξη");
    case 142: return QStringLiteral("Δεν υπάρχουν πληρωμές στην απόδειξη");
    case 144: return QStringLiteral("Δεν έχουν ορισθεί τα στοιχεία του πελάτη");
    case 168:
    case 172: return QStringLiteral("Υπάρχει ανοικτή απόδειξη");
    case 200:
    case 206:
    case 13332:
    case 13333: return QStringLiteral("Υπάρχει πρόβλημα στο χαρτί του εκτυπωτή");
    case 317: return QStringLiteral("Τέλος χαρτιού");
    case 13335: return QStringLiteral("Το κάλυμμα του εκτυπωτή είναι ανοιχτό");
    case -1:
    case -2: return QStringLiteral("Πρόβλημα στην επικοινωνία με τo POS");
    default: return QString();
    }
}

// Clears LastError on every call, so it tells only of the latest checked command. Code 127 reads
// "127 [007F]: " and its text; a negative code is shown as unsigned 32 bits, so -1 gives FFFFFFFF.
// An unknown code has an empty text and is told by its number alone. OnErrorShown runs once
// LastError is filled.
bool TIBMPos4694DM::CheckResult(qint32 code)
{
    LastError = TPointOfSalesError{};
    if (code == 0)
        return true;
    const QString hex = QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0');
    LastError = TPointOfSalesError{1, code,
                                   QString::number(code) + QStringLiteral(" [") + hex + QStringLiteral("]: ")
                                       + ResultText(code) + QStringLiteral("\r\n")};
    if (OnErrorShown)
        OnErrorShown();
    return false;
}

// True does not prove that a printer answered: with no printer the record is all zeros and the
// result still true, so callers that need one test Printer themselves. Code 13335, the open cover,
// sets LastError but also gives true, which lets callers go on with the record.
bool TIBMPos4694DM::ReadPrinterStatus(TPosFiscalPrinter::TStatusRecord &record)
{
    record.fill(0);
    if (!Printer)
        return true;
    const qint32 r = Printer->ReadStatusRecord(record);
    if (r == 13335) {
        CheckResult(r);
        return true;
    }
    return CheckResult(r);
}

bool TIBMPos4694DM::StartDevice()
{
    if (!Printer)
        return false;
    TPosFiscalPrinter::TStatusRecord record{};
    if (ReadPrinterStatus(record)) {
        // Slot 0 stays 0, and slots 1 to 5 come from the 16-bit values at 162, 164 and so on to
        // 170, in hundredths: 2400 is 24 %. If the status cannot be read, the old table stays.
        VatRates = TArrVatData(6, 0.0);
        for (int i = 0; i < 5; ++i)
            VatRates[i + 1] = TPosFiscalPrinter::RecordUInt16(record, 162 + 2 * i) / 100.0;
    }
    return T_PointOfSalesDM::StartDevice();
}

// Answers by the printer pointer alone. The status read only refreshes date and numbers, is
// skipped while the printer is busy, and its result does not change the answer.
bool TIBMPos4694DM::IsConnected()
{
    if (!Printer)
        return false;
    if (!Printer->Busy)
        ReadFiscalNumber();
    return true;
}

bool TIBMPos4694DM::CloseDevice()
{
    // The PosSystem object itself stays until the next OpenDevice or the destructor, and both call
    // Shutdown on it again.
    if (PosSystem)
        PosSystem->Shutdown();
    forgetDevices();
    return true;
}

// One status record holds all of these, so each of the three calls refreshes the date, fiscal
// number, receipt numbers and receipt flags together.
bool TIBMPos4694DM::ReadDateTime() { return ReadDateAndNumbers(); }
bool TIBMPos4694DM::ReadFiscalNumber() { return ReadDateAndNumbers(); }
bool TIBMPos4694DM::ReadReceiptNumbers() { return ReadDateAndNumbers(); }

bool TIBMPos4694DM::ReadDateAndNumbers()
{
    TPosFiscalPrinter::TStatusRecord record{};
    if (!ReadPrinterStatus(record))
        return false;
    const auto text = [&record](int offset, int length) {
        return QString::fromLatin1(reinterpret_cast<const char *>(&record[size_t(offset)]), length);
    };
    DeviceDateTime = ibmpos4694::printerDateTime(text(1, 14));
    FiscalNumber = FormatFiscalNumber(text(172, 11).trimmed().remove(QChar(0)));
    const quint16 receipt = TPosFiscalPrinter::RecordUInt16(record, 134);
    LastReceiptNo = QString::number(receipt);
    // The sum is an int, so 65535 is followed by 65536 and not by 0.
    NextReceiptNo = QString::number(receipt + 1);
    ReceiptPhaseOpen = (record[17] & 0x80) ? 1 : 0;
    ReceiptOpen = (record[16] == 1 || ReceiptPhaseOpen) ? 1 : 0;
    return true;
}

bool TIBMPos4694DM::ReadFirmwareVersion()
{
    FirmwareVersion.clear();
    return true;
}

// Without a printer the reports and FeedPaper count as done, and so does OpenDrawer without a
// drawer; the receipt methods return false instead.
bool TIBMPos4694DM::PrintXReport()
{
    return !Printer || CheckResult(Printer->PrintXReport(Clerk, TillNumber));
}

bool TIBMPos4694DM::PrintZReport()
{
    return !Printer || CheckResult(Printer->PrintZReport(Clerk, TillNumber));
}

bool TIBMPos4694DM::OpenDrawer()
{
    return !CashDrawer || CheckResult(CashDrawer->OpenDrawer());
}

bool TIBMPos4694DM::FeedPaper(qint32 lines)
{
    return !Printer || CheckResult(Printer->Feed(lines, 1));
}

bool TIBMPos4694DM::ProgramHeader()
{
    if (!Printer)
        return true;
    // Stops at the first line refused; the lines before it have been set by then.
    for (int line = 1; line <= 6; ++line)
        if (!CheckResult(Printer->SetHeaderLine(line, HeaderLines.Strings(line - 1), 0)))
            return false;
    return true;
}

bool TIBMPos4694DM::OpenReceipt(const QString &, const QString &, const QString &)
{
    if (!Printer)
        return false;
    // The five rates go to the printer once, ahead of the first receipt. A refusal leaves the flag
    // at 0, so the next receipt tries again; slots absent from a short table are sent as 0.
    if (!VatRatesSent) {
        const auto rate = [this](int i) { return i < VatRates.size() ? VatRates[i] : 0.0; };
        VatRatesSent = CheckResult(Printer->SetVatRates(rate(1), rate(2), rate(3), rate(4), rate(5))) ? 1 : 0;
        if (!VatRatesSent)
            return false;
    }
    return CheckResult(Printer->OpenReceipt(Clerk, TillNumber));
}

// Puts a 24-character first half before the 24 of the description: "2 x 1.50" becomes "2 x 1.50 ="
// padded to 24. The quantity wins over the extra text, and with neither the text is only 24 long.
QString TIBMPos4694DM::FormatItemText(const TFiscCmdRec &line) const
{
    const QString description = fitted(line.Description, 24);
    if (!line.QuantityText.isEmpty())
        return fitted(line.QuantityText + QStringLiteral(" ="), 24) + description;
    if (!line.ExtraText.isEmpty())
        return fitted(line.ExtraText, 24) + description;
    return description;
}

QString TIBMPos4694DM::FormatFiscalNumber(const QString &text) const
{
    return text;
}

bool TIBMPos4694DM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    if (!Printer)
        return false;
    // The letter becomes the printer's rate number: A is 65, so 65 - 64 gives 1, and B gives 2.
    const QChar letter = ConvertVatLetter(line.VatCode.isEmpty() ? QChar() : line.VatCode.at(0), u'A');
    const qint32 vat = letter.unicode() - 64;
    switch (kind) {
    case FiscalLineKind::Sale:
        return CheckResult(Printer->PrintItem(FormatItemText(line), Hundredths(line.Value), PrintOptions, vat));
    case FiscalLineKind::Refund:
        return CheckResult(Printer->PrintRefund(FormatItemText(line), Hundredths(line.Value), PrintOptions, vat));
    case FiscalLineKind::Void:
        return CheckResult(Printer->PrintVoid(FormatItemText(line), Hundredths(line.Value), PrintOptions, vat));
    case FiscalLineKind::Discount: {
        QString text = fitted(line.Description, 24);
        if (!line.AdjustmentText.isEmpty())
            text = fitted(line.AdjustmentText, 24) + text;
        return CheckResult(Printer->PrintItemDiscount(text, std::abs(Hundredths(line.Value)), PrintOptions, vat));
    }
    default:
        return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TIBMPos4694DM::PrintTotal(const QString &, double)
{
    TPosFiscalPrinter::TStatusRecord record{};
    if (!Printer || !ReadPrinterStatus(record))
        return false;
    // Bit 0x20 of byte 17 means that the total is already printed, so a second call prints
    // nothing.
    if (record[17] & 0x20)
        return true;
    return CheckResult(Printer->PrintTotal(4));
}

// Prints the total if it is still due, then the payment, its amount without a sign. If the total
// stood already and the payment is refused, the total is printed once more and the payment tried a
// second time; only that second result counts. With PrintOptions 2 the codes sent are 6 for the
// total and 3 for the payment.
bool TIBMPos4694DM::Payment(const QString &name, qint32, qint32, const QString &text1, const QString &text2, bool,
                            double amount)
{
    TPosFiscalPrinter::TStatusRecord record{};
    if (!Printer || !ReadPrinterStatus(record))
        return false;
    const bool totalled = record[17] & 0x20;
    if (!totalled && !CheckResult(Printer->PrintTotal(PrintOptions + 4)))
        return false;
    const qint64 cents = std::abs(Hundredths(amount));
    qint32 r = Printer->PrintPayment(name, cents, PrintOptions + 1);
    if (r != 0 && totalled) {
        Printer->PrintTotal(PrintOptions + 4);
        r = Printer->PrintPayment(name, cents, PrintOptions + 1);
    }
    if (!CheckResult(r))
        return false;
    // The payment stands by now, so the results of the extra line and the feeds do not change the
    // answer.
    const QString extra = QString(text1 + u' ' + text2).trimmed();
    if (!extra.isEmpty())
        PrintTextLine(extra, 1);
    FeedPaper(1);
    FeedPaper(2);
    return true;
}

// Expects Printer to be set, which EndReceipt checks. The comments are printed while the receipt
// is still open.
bool TIBMPos4694DM::closeAndComment()
{
    for (const QString &line : CommentLines.Lines())
        PrintTextLine(line, 1);
    return CheckResult(Printer->CloseReceipt());
}

bool TIBMPos4694DM::EndReceipt()
{
    return Printer && closeAndComment();
}

bool TIBMPos4694DM::CutPaper()
{
    if (!Printer || !CheckResult(Printer->CutPaper()))
        return false;
    FeedPaper(1);
    FeedPaper(1);
    return true;
}

// Byte 17 at 0 means nothing to close, which counts as success. Otherwise the amount is the value
// at 70 if the total is printed; if not, the total is printed now and the value at 22 is used,
// from the record read before. With bit 0x10 set and an amount of 0 or less no payment is printed:
// 0x30 and 0 goes straight to EndReceipt, while 0x20 and 1230 first pays 12.30 in cash.
bool TIBMPos4694DM::CloseReceiptCash()
{
    TPosFiscalPrinter::TStatusRecord record{};
    if (!Printer || !ReadPrinterStatus(record))
        return false;
    if (record[17] == 0)
        return true;
    qint64 amount = TPosFiscalPrinter::RecordInt32(record, 70);
    if (!(record[17] & 0x20)) {
        if (!CheckResult(Printer->PrintTotal(PrintOptions + 4)))
            return false;
        amount = TPosFiscalPrinter::RecordInt32(record, 22);
    }
    if ((!(record[17] & 0x10) || amount > 0)
        && !CheckResult(Printer->PrintPayment(QStringLiteral("ΜΕΤΡΗΤΑ"), amount, PrintOptions + 1)))
        return false;
    return EndReceipt();
}

bool TIBMPos4694DM::CancelReceipt()
{
    return Printer && CheckResult(Printer->CancelReceipt());
}

bool TIBMPos4694DM::SubtotalDiscount(const QString &text, double amount)
{
    return AdjustSubtotal(1, text, amount);
}

// The sign comes from kind and not from amount: 5.00 is sent as 500 for kinds 1 and 3 and as -500
// for the others. A total must come first and is printed if due; the result of the one printed
// afterwards is ignored.
bool TIBMPos4694DM::AdjustSubtotal(qint32 kind, const QString &text, double amount)
{
    TPosFiscalPrinter::TStatusRecord record{};
    if (!Printer || !ReadPrinterStatus(record))
        return false;
    if (!(record[17] & 0x20) && !CheckResult(Printer->PrintTotal(4)))
        return false;
    const qint64 a = std::abs(Hundredths(amount));
    qint32 r = 0;
    switch (kind) {
    case 1: r = Printer->PrintSubtotalDiscount(text, a, 0); break;
    case 2: r = Printer->PrintSubtotalDiscount(text, -a, 0); break;
    case 3: r = Printer->PrintSubtotalAdjustment1(text, a, 0); break;
    default: r = Printer->PrintSubtotalAdjustment1(text, -a, 0); break;
    }
    if (!CheckResult(r))
        return false;
    Printer->PrintTotal(4);
    return true;
}

bool TIBMPos4694DM::PrintTextLine(const QString &text, quint8)
{
    if (!Printer)
        return false;
    if (Settings().PrintMode != 0)
        return CheckResult(Printer->PrintLine38(text.left(38), PrintOptions));
    return CheckResult(Printer->PrintTextLine(text.left(30), PrintOptions));
}

bool TIBMPos4694DM::DisplayText(int line, const QString &text)
{
    // The padding to 20 overwrites what is left of a longer text shown before.
    const QString shown = fitted(text, 20);
    for (TPosDisplay *display : PosDisplays)
        if (display)
            display->ShowText(line, 1, shown);
    return true;
}

// Goes on only if l has 0x08 without 0x20 and s has 0x02 without 0x04: l 0x08 with s 0x02 passes,
// s 0x06 does not. The command is then sent only if byte 17 is 0 or has 0x10 set.
void TIBMPos4694DM::PrinterStatusChanged(quint8, qint32 s, qint32 l)
{
    if ((l & 0x20) || (s & 0x04) || !(l & 0x08) || !(s & 0x02))
        return;
    TPosFiscalPrinter::TStatusRecord record{};
    if (ReadPrinterStatus(record) && (record[17] == 0 || (record[17] & 0x10)))
        Printer->SendCommandEd();
}

TTerminalKeyboard *TIBMPos4694DM::PosKeyboard()
{
    return PosKeyboardDevice ? &m_terminalKeyboard : nullptr;
}

QString TIBMPos4694DM::DeviceReportLine(const QString &name, const TPosDevice *device) const
{
    QString line = name.leftJustified(25) + QStringLiteral("  ");
    if (!device) {
        line += QStringLiteral("ΔΕΝ ΒΡΕΘΗΚΕ");
    } else {
        line += device->Present ? QStringLiteral("ΕΝΕΡΓΗ") : QStringLiteral("ΑΝΕΝΕΡΓΗ");
        if (!device->Enabled)
            line += QStringLiteral(", ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ. ΧΡΕΙΑΖΕΤΑΙ ΕΠΑΝΕΚΚΙΝΗΣΗ.");
    }
    return line + QStringLiteral("\r\n");
}

// The rows in DeviceListing date from the last OpenDevice, which clears it first, so the report
// can be built after a failed open too.
QString TIBMPos4694DM::BuildDeviceReport()
{
    const QString crlf = QStringLiteral("\r\n");
    QString report = QString(24, u' ') + QStringLiteral("ΣΥΣΚΕΥΕΣ ΠΟΥ ΒΡΕΘΗΚΑΝ") + crlf;
    report += QStringLiteral("ΠΕΡΙΓΡΑΦΗ") + QString(15, u' ') + QStringLiteral("ΑΡΙΘΜΟΣ") + QString(3, u' ')
        + QStringLiteral("ΥΠΟΚΑΤΗΓΟΡΙΑ") + QString(3, u' ') + QStringLiteral("ΤΥΠΟΣ") + QString(3, u' ')
        + QStringLiteral("ΘΕΣΗ") + QString(3, u' ') + QStringLiteral("ΠΟΡΤΑ") + crlf;
    report += DeviceListing + crlf;
    report += QString(26, u' ') + QStringLiteral("ΚΑΤΑΣΤΑΣΗ ΣΥΣΚΕΥΩΝ") + crlf;
    report += QStringLiteral("ΣΥΣΚΕΥΗ") + QString(19, u' ') + QStringLiteral("ΚΑΤΑΣΤΑΣΗ") + crlf;
    for (int i = 0; i < 3; ++i)
        report += DeviceReportLine(QStringLiteral("Οθόνη %1").arg(i + 1), PosDisplays[size_t(i)]);
    report += DeviceReportLine(QStringLiteral("Πληκτρολόγιο"), PosKeyboardDevice);
    report += DeviceReportLine(QStringLiteral("Μαγνητικός Αναγνώστης"), CardReader);
    report += DeviceReportLine(QStringLiteral("Αναγνώστης Barcode"), BarcodeScanner);
    report += DeviceReportLine(QStringLiteral("Φορολογικός Εκτυπωτής"), Printer);
    report += DeviceReportLine(QStringLiteral("Συρτάρι"), CashDrawer);
    return report;
}

// ---- SureMark 4610

TIBMSureMark4610DM::TIBMSureMark4610DM(QObject *parent) : TIBMPos4694DM(parent)
{
    ModelName = QStringLiteral("IBM 4610 SureMark Fiscal");
    ParamFormKind = 9;
    // The second byte is 1, so with these defaults OpenDevice sets PrintOptions to 2.
    DefaultParams = QByteArray("\x01\x01", 2);
    PrinterModel = 1;
}

bool TIBMSureMark4610DM::ReadFirmwareVersion()
{
    FirmwareVersion = Printer ? QStringLiteral("0") : QString();
    return true;
}

bool TIBMSureMark4610DM::OpenDrawer()
{
    if (CashDrawer)
        return CheckResult(CashDrawer->OpenDrawer());
    return !Printer || CheckResult(Printer->OpenDrawer());
}

// Breaks the text at CR LF or CR, so "A\r\nB\rC" prints three lines; a line end at the very end
// prints one more, empty line. Stops at the first line refused, with the earlier ones already
// printed.
bool TIBMSureMark4610DM::PrintCouponText(const QString &text)
{
    if (!Printer)
        return false;
    QString rest = text;
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QStringList lines = rest.split(u'\r');
    for (const QString &line : lines) {
        TraceLine(QStringLiteral("PrintlineDI"), line, 1);
        const qint32 r = Printer->PrintWideLine(line, 16);
        TraceLine(QStringLiteral("PrintlineDI"), QString::number(r), 2);
        if (!CheckResult(r))
            return false;
    }
    return true;
}

// Compares the code itself instead of using CheckResult, so a failure leaves LastError as it was.
bool TIBMSureMark4610DM::FinishCoupon()
{
    return Printer && Printer->SendCommandEf() == 0;
}

// Puts Θ in place of the second character, so "AB1234" becomes "AΘ1234"; the Latin-1 text from the
// status record cannot hold that letter.
QString TIBMSureMark4610DM::FormatFiscalNumber(const QString &text) const
{
    if (text.size() < 2)
        return text;
    QString number = text;
    number.replace(1, 1, QStringLiteral("Θ"));
    return number;
}

// The description comes first here, 29 wide, then 26 for quantity or extra text: 55 in all, in the
// reverse of the 4694 order.
QString TIBMSureMark4610DM::FormatItemText(const TFiscCmdRec &line) const
{
    const QString description = fitted(line.Description, 29);
    if (!line.QuantityText.isEmpty())
        return description + fitted(line.QuantityText + QStringLiteral(" ="), 26);
    if (!line.ExtraText.isEmpty())
        return description + fitted(line.ExtraText, 26);
    return description;
}

// Only traces; unlike the 4694 version it sends the printer nothing.
void TIBMSureMark4610DM::PrinterStatusChanged(quint8, qint32 s, qint32 l)
{
    TraceLine(QStringLiteral("PrnSattusChange (+)"), QString::number(l) + u' ' + QString::number(s), 2);
}

// Closes first and prints the comments afterwards, even if closing failed; the answer is that of
// the closing alone.
bool TIBMSureMark4610DM::closeAndComment()
{
    const bool closed = CheckResult(Printer->CloseReceipt());
    for (const QString &line : CommentLines.Lines())
        PrintTextLine(line, 1);
    return closed;
}

// ---- display

TIBMPos4694DisplayDM::TIBMPos4694DisplayDM(TIBMPos4694DM *owner, QObject *parent)
    : T_CustomerDisplayDM(parent), m_owner(owner)
{
}

// The base class takes text by reference and may change it, so it has to run first; the owner's
// displays then show the text as it was left.
bool TIBMPos4694DisplayDM::WriteLine(int line, QString &text, int mode)
{
    const bool written = T_CustomerDisplayDM::WriteLine(line, text, mode);
    m_owner->DisplayText(line, text);
    return written;
}
