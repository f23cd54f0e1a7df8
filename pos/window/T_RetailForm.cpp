/*
 * Runs the retail sales window: it feeds keyboard, scanner and device input to the engine and
 * carries out what the engine asks of its host. Key presses are caught by an application-wide
 * filter, queued, and run one by one through the engine's key table, which types its result back
 * into the focused control. Activate creates or takes over the engine, sets this window as its
 * host and starts it; the device driver arrives later, through the ConnectDevice request. Until
 * then m_driver and m_base are null, and the device calls have answers for that case. State
 * changes drive the status panels and the idle timer, which in turn starts the clock on the second
 * display line.
 */
#include "T_RetailForm.h"

#include "RetailDialogs.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>

#include <devices/fiscal/PosCapabilities.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CashTerminalDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <framework/login/GetAuth.h>
#include <framework/login/RetailKeyHooks.h>

#include <core/ModalResult.h>
#include <core/appfolder.h>
#include <core/text/WindowsKeys.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using R = RetailRequest;
using S = RetailState;

// Shares of the bar and not pixels. They add up to 896, so the panel of 112 gets an eighth of the
// width.
constexpr int PanelWidths[9] = {100, 120, 120, 120, 112, 104, 50, 120, 50};

// The pointer is borrowed: the holder in the registry keeps the driver. Null covers a missing
// registry, a client that could not be created and a client of another type.
T_PointOfSalesDM *RetailClientOf(T_TerminalsDM *registry)
{
    if (!registry || !registry->CreateRetailClient())
        return nullptr;
    auto *holder = dynamic_cast<T_FiscalDeviceDM *>(registry->RetailClient.get());
    return holder ? holder->PosDriver.get() : nullptr;
}

} // namespace

T_RetailForm::T_RetailForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Orvanta Kestrano - Λιανική Πώληση"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *display = new QWidget(this);
    display->setObjectName(QStringLiteral("RetailDisplay"));
    display->setStyleSheet(QStringLiteral("background:black;"));
    auto *displayLayout = new QVBoxLayout(display);
    m_line1 = new QLabel(display);
    m_line2 = new QLabel(display);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(22);
    font.setBold(true);
    for (QLabel *label : {m_line1, m_line2}) {
        label->setFont(font);
        // Room for 20 of the widest letters, matching the 20 characters ShowDisplayLine keeps.
        label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(20, u'W')));
        displayLayout->addWidget(label);
    }
    m_line1->setStyleSheet(QStringLiteral("color:#00ff00;"));
    m_line2->setStyleSheet(QStringLiteral("color:#008040;"));
    outer->addWidget(display);
    m_layout = new QVBoxLayout;
    outer->addLayout(m_layout, 1);
    auto *status = new QStatusBar(this);
    m_status = status;
    status->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel(status);
        // A panel takes its share of the bar and cuts its text when the window is narrow.
        m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        status->addWidget(m_panels[i], PanelWidths[i]);
    }
    m_panels[0]->setText(QStringLiteral("Ver:"));
    m_panels[1]->setText(QStringLiteral("S/N:"));
    m_panels[3]->setText(tr("ΣΥΝΔΕΣΗ:"));
    outer->addWidget(status);

    m_keyboardTimer = new QTimer(this);
    m_keyboardTimer->setInterval(55);
    // Fires once for each start; FeedQueue starts it again if input is left over.
    m_keyboardTimer->setSingleShot(true);
    connect(m_keyboardTimer, &QTimer::timeout, this, &T_RetailForm::FeedQueue);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, &T_RetailForm::IdleTimeout);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &T_RetailForm::ClockTick);

    // This layer stands alone until ConnectDevice puts the device requests below it, which is why
    // the connection request itself must be handled here.
    m_formLayer.Handler = [this](const QString &text, RetailRequest code, const TRetailRequestLine *) {
        return FormRequest(text, code);
    };
    // Called once for each connection attempt, so a retry looks the client up afresh.
    ConnectRetailClient = [] { return RetailClientOf(TerminalDevicesDM); };
    AskConnectRetry = [] {
        return AskQuestion(tr("Ανεπιτυχής σύνδεση με τον ΦΗΜ\r\nΕπανάληψη διαδικασίας σύνδεσης;"), QString(), mrYes)
               == mrYes;
    };
    ShiftDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
    Now = [] { return QDateTime::currentDateTime(); };
    TraceOn = QCoreApplication::arguments().contains(QStringLiteral("/DEBUG"), Qt::CaseInsensitive);
    resize(1024, 700);
}

// Timers and the key filter go first, so nothing calls into an engine being torn down. The engine
// loses its host before it is freed, and the driver loses its handler, which captures this window,
// before the client is released.
T_RetailForm::~T_RetailForm()
{
    StopTimers();
    qApp->removeEventFilter(this);
    TRetailKeyHooks &hooks = RetailKeyHooks();
    // Hooks that another front window has installed since are left alone.
    if (hooks.FrontWindow == this || !hooks.FrontWindow)
        hooks = TRetailKeyHooks();
    // m_engine stays null when Activate found another window's till running, so that engine is not
    // freed from here.
    if (m_activated && m_engine) {
        m_engine->SetHost(nullptr);
        FreeRetailEngine();
    }
    if (m_driver)
        m_driver->SetRequestDataHandler(nullptr);
    if (m_driver && TerminalDevicesDM)
        TerminalDevicesDM->FreeRetailClient();
}

// Takes effect once; a later call just tells whether this window has an engine. False means the
// window could not start and has queued its own closing.
bool T_RetailForm::Activate()
{
    if (m_activated)
        return m_engine != nullptr;
    m_activated = true;
    // One till to a journal: the engine of this process runs another window's
    // till already, and this window touches neither.
    if (T_Retail *running = RetailEngine(); running && running->Journal.Claimed()) {
        RetailShowMessage(nullptr, running->Journal.HeldHere(), QString(), MessageIcon::Error);
        // Queued, so that Activate returns before the window closes and deletes itself.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    m_engine = RetailEngine() ? RetailEngine() : &CreateRetailEngine();
    T_Retail &engine = *m_engine;
    TRetailKeyHooks &hooks = RetailKeyHooks();
    hooks.FrontWindow = this;
    // These hooks capture this window, so they may not outlive it; the destructor resets them.
    hooks.TypeKeys = [this](const QString &keys) { return SendKeysToControl(keys); };
    hooks.ExecuteKeyMacro = [this](qint32 key, const QString &text, bool echo) {
        m_engine->ExecuteKeyMacro(key, text, echo);
    };
    hooks.KeyEvent = [this](const QString &text, int) {
        QueueCommand(text);
        return 1;
    };
    // The journal path and the host must be set before Start, which depends on the journal and may
    // already call back to connect the device.
    engine.Journal.SetPath(ProgramFolder() + QStringLiteral("/tmprec.dat"));
    engine.SetHost(this);
    EngineStarted();
    qApp->installEventFilter(this);
    if (!engine.Start()) {
        // Refused before the device is connected, the engine's box has no window
        // layer to reach yet.
        if (!engine.Journal.Refusal().isEmpty())
            RetailShowMessage(nullptr, engine.Journal.Refusal(), QString(), MessageIcon::Error);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    // The operator of the back office's session, by his id: a code could name
    // another row as the database compares it.
    const bool found = m_loginUserId > 0 ? LoginByUserId(m_loginUserId) == 1
                       : !m_loginText.isEmpty() ? (engine.Request(R::LoginByUserCode, m_loginText), true)
                                                : false;
    // A state of Free or beyond means a session is already running, for example from a recovered
    // receipt, and it must not be begun again.
    if (found && engine.State() < S::Free)
        engine.Session.BeginSession(engine.Session.LoginRecord());
    return true;
}

// ---- What the window does for the engine ----

bool T_RetailForm::Answers(RetailHostCall call) const
{
    switch (call) {
    case RetailHostCall::Command:
    case RetailHostCall::SendKeys:
    case RetailHostCall::Confirm:
    case RetailHostCall::Ask:
    case RetailHostCall::InputText:
    case RetailHostCall::GetPaymentData:
    case RetailHostCall::GetTransactionData:
    case RetailHostCall::PrintCoupon:
    case RetailHostCall::ShowItemPrice: return true;
    case RetailHostCall::CashMachinePay: return m_driver && m_driver->GetCashMachine();
    default: return false;
    }
}

qint32 T_RetailForm::Command(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    return TopLayer().RetailCommand(text, code, line);
}

bool T_RetailForm::SendKeys(const QString &keys)
{
    return SendKeysToControl(keys);
}

bool T_RetailForm::Confirm(const T_RMessage &message)
{
    return RetailAskYesNo(message.Text, QString(), mrYes) == mrYes;
}

bool T_RetailForm::Ask(QString &text, qint32)
{
    return RetailAskYesNo(text, QString(), mrYes) == mrYes;
}

// Kind 3 is the unlock prompt, shown with the clerk held in the receipt's status record; other
// kinds use the plain input dialog with the message's own lines.
bool T_RetailForm::InputText(const T_RMessage &message, QString &text, qint32 kind)
{
    if (kind == 3)
        return TRetailUnLockForm::Ask(m_engine, this, m_engine->Receipt.StatusRecord().ClerkCode.text(),
                                      m_engine->Receipt.StatusRecord().ClerkName.text(), text);
    return TRetailInputDataForm::Ask(m_engine, this, message.Line1, message.Line2, message.Text, text);
}

// The level is written only on success. Both the dialog's OK and its accepted password are
// required, so a dialog closed any other way grants nothing.
bool T_RetailForm::Authorize(qint32 &level)
{
    // Modal over the sales window: nothing typed there runs meanwhile.
    TGetAuthForm form(this);
    form.setWindowModality(Qt::ApplicationModal);
    const int result = form.ShowAndWait();
    activateWindow();
    if (result != mrOk || !form.PasswordAccepted)
        return false;
    level = form.AcceptedGroupId;
    return true;
}

// Kind 1 fills the line from the card dialog, kind 3 asks for a document number, and other kinds
// are declined. A cancelled dialog also gives false.
bool T_RetailForm::GetPaymentData(qint32 kind, TPayLineRec &line)
{
    if (kind == 1)
        return TRetailCCardForm::Ask(m_engine, this, line);
    if (kind == 3) {
        QString number;
        if (!TRetailInputDataForm::AskCode(m_engine, this, tr("ΠΙΣΤΩΤΙΚΟ/ΚΟΥΠΟΝΙ"), tr("ΑΡΙΘΜΟΣ ΕΝΤΥΠΟΥ:"),
                                           tr("Στοιχεία Πιστωτικού σημειώματος / κουπονιού"), number))
            return false;
        // A longer number is cut: of 22 characters the first 19 stay.
        line.CardNo.setText(number.left(19));
        return true;
    }
    return false;
}

// Kind 1 stores the customer text, cut to 20 characters, and kind 2 a discount percentage.
// Cancelling gives false and stores nothing. Other kinds need no data and answer true.
bool T_RetailForm::GetTransactionData(qint32 &kind)
{
    QString text;
    if (kind == 1) {
        if (!TRetailInputDataForm::Ask(m_engine, this, tr("Συναλλαγή"), tr("Στοιχεία Πελάτη:"),
                                       tr("Στοιχεία πελάτη συναλλαγής"), text))
            return false;
        m_engine->Session.SetTransactionCustomer(text.left(20));
    } else if (kind == 2) {
        if (!TRetailInputDataForm::Ask(m_engine, this, tr("Εκπτωτικό παραστατικό"), tr("Ποσοστό έκπτωσης:"),
                                       tr("Ποσοστό έκπτωσης πελάτη"), text))
            return false;
        double percent = 0.0;
        // Text that is not a number leaves the discount as it was.
        if (!ParseNumber(text, percent))
            return false;
        m_engine->Session.SetCustomerDiscount(percent);
    }
    return true;
}

// A missing printer answers like a cancelled coupon. The printer's answer is kept before the
// pause, so what happens during the pause does not change it.
qint32 T_RetailForm::PrintCoupon(const QString &text, const QString &title)
{
    TPosReceiptPrinter *printer = Printer();
    if (!printer)
        return qint32(mrCancel);
    const int answer = printer->PrintCoupon(text, title);
    // A short pause for the paper to be taken, the window kept alive.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < CouponPauseMs) {
        // Each turn handles pending events for up to 50 ms and then sleeps 10 ms, so the wait does
        // not load the processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return qint32(answer);
}

// Printing stops at the first line that fails. Closing the document, cutting and restoring the
// print mode still follow, so a failure does not leave the printer in the mode set here.
bool T_RetailForm::PrintLines(const TStrList &lines)
{
    TPosReceiptPrinter *printer = Printer();
    if (!printer)
        return false;
    const quint8 mode = printer->GetPrintMode();
    printer->SetPrintMode(1);
    bool ok = true;
    for (qint32 i = 0; i < lines.Count() && ok; ++i)
        ok = printer->PrintComment(lines.Get(i), 1);
    // Eight empty lines move the text forward before the cut; their results do not affect the
    // answer.
    for (int i = 0; ok && i < 8; ++i)
        printer->PrintComment(QString(), 1);
    printer->CloseNonFiscal();
    printer->CutReceipt();
    printer->SetPrintMode(mode);
    // Input typed ahead is dropped, so it does not run on after a failed print.
    if (!ok)
        m_queue.Clear();
    return ok;
}

qint32 T_RetailForm::ShowItemPrice(const QString &, qint32, const TItemRec &item)
{
    // The label takes 13 characters, which leaves 7 of the 20 that ShowDisplayLine keeps for the
    // amount.
    const QString line2 = QStringLiteral("TIMH        :") + FormatNumber(7, m_engine->Settings().CurrencyDecimals, item.Price);
    ShowDisplay(item.Description, line2);
    if (TPosDisplayAndDrawer *displays = Displays())
        displays->ShowOnCustomerDisplays(item.Description, line2, 0);
    return 1;
}

// Code and text are filled in whenever a driver is connected, even when the answer is false;
// without a driver they stay untouched.
bool T_RetailForm::GetDeviceError(qint32 &code, QString &text)
{
    if (!m_driver)
        return false;
    code = m_driver->GetLastError().Code;
    text = m_driver->GetLastError().Text;
    return m_driver->GetLastError().Failed != 0;
}

// This window has no item source of its own: the record is emptied, so no old item is left in it,
// and 0 is returned.
qint32 T_RetailForm::FindItem(const QString &, qint32, TItemRec &item)
{
    item = TItemRec();
    return 0;
}

// The engine's wider call, reduced to the four values the display line is built from.
qint32 T_RetailForm::ScreenDisplayLine(qint32 line, const QString &code, qint32, qint32, double amount, qint32, qint32,
                                       const QString &description)
{
    return ScreenDisplayLine(line, code, amount, description);
}

// With no card terminal there is no batch to close, which counts as success.
bool T_RetailForm::CloseEftBatch(qint32 terminal)
{
    TPosCardTerminal *cardTerminal = CardTerminal();
    return !cardTerminal || cardTerminal->CloseEftBatch(terminal);
}

// Without a cash machine this gives true, as CashMachineAnswered and CashMachineFinish do, so that
// a till without one is not held up.
bool T_RetailForm::CashMachinePay(double amount)
{
    return !m_driver || !m_driver->GetCashMachine() || m_driver->GetCashMachine()->StartPayment(amount);
}

bool T_RetailForm::CashMachineAnswered()
{
    return !m_driver || !m_driver->GetCashMachine() || m_driver->GetCashMachine()->PaymentOutcomeKnown();
}

bool T_RetailForm::CashMachineFinish()
{
    return !m_driver || !m_driver->GetCashMachine() || m_driver->GetCashMachine()->CancelPayment();
}

qint32 T_RetailForm::FormRequest(const QString &, RetailRequest code)
{
    if (code == R::ConnectDevice)
        return ConnectDevice();
    if (code == R::NewLineOpened)
        ShowNewLinesOnScreenDisplay();
    return 0;
}

qint32 T_RetailForm::ScreenDisplayLine(qint32 line, const QString &code, double amount, const QString &description)
{
    if (line == 0)
        m_screenLinesShown = 0;
    TPosDisplayAndDrawer *displays = Displays();
    if (!displays)
        return 1;
    const TReceiptRec &receipt = m_engine->Receipt.Header();
    const TSaleLine *current = code.isEmpty() ? nullptr : m_engine->Receipt.CurrentLine();
    const qint32 kind = current ? qint32(current->rec.Kind) : 0;
    try {
        displays->ShowLineOnScreenDisplay(line, kind, description, code, receipt.TransName.text(), receipt.Total, 0.0,
                                          amount, 0.0);
    } catch (const std::exception &) {
    }
    return 1;
}

void T_RetailForm::ShowNewLinesOnScreenDisplay()
{
    const TSaleLinesView lines = m_engine->Receipt.Lines();
    // Committed lines stay in their receipt and the line opening now is not one
    // of them: fewer lines than were shown means a new receipt.
    if (std::size_t(m_screenLinesShown) >= lines.size())
        m_screenLinesShown = 0;
    TPosDisplayAndDrawer *displays = Displays();
    if (!displays)
        return;
    const TReceiptRec &receipt = m_engine->Receipt.Header();
    while (std::size_t(m_screenLinesShown) < lines.size() && lines[std::size_t(m_screenLinesShown)].rec.Committed) {
        const TSalesRec &line = lines[std::size_t(m_screenLinesShown)].rec;
        // Counted before the call: the display numbers lines from 1, and a line whose call throws
        // is not sent again by this loop.
        ++m_screenLinesShown;
        try {
            displays->ShowLineOnScreenDisplay(m_screenLinesShown, qint32(line.Kind), line.Description.text(),
                                              line.Code.text(), receipt.TransName.text(), receipt.Total, line.Value,
                                              line.Price, line.Quantity);
        } catch (const std::exception &) {
        }
    }
}

// The device getters go through m_base, so they give null until ConnectDevice has built it.
TPosReceiptPrinter *T_RetailForm::Printer() const
{
    return m_base ? m_base->Printer() : nullptr;
}

TPosCardTerminal *T_RetailForm::CardTerminal() const
{
    return m_base ? m_base->CardTerminal() : nullptr;
}

TPosDisplayAndDrawer *T_RetailForm::Displays() const
{
    return m_base ? m_base->Displays() : nullptr;
}

bool T_RetailForm::ClockDiffers(const QDateTime &device, const QDateTime &computer)
{
    return std::abs(double(device.msecsTo(computer))) / 86400000.0 > 0.083333;
}

QString T_RetailForm::ClockWarning(const QDateTime &device, const QDateTime &computer)
{
    const QString format = QStringLiteral("dd-MM-yyyy HH:mm");
    return tr("ΠΡΟΣΟΧΗ: Η ώρα του ταμειακού σύστηματος και του υπολογιστή δεν συμφωνούν\r\n")
           + device.toString(format) + QStringLiteral(" / ") + computer.toString(format);
}

// Repeats until a driver is there or the operator declines, which gives 255 and leaves the window
// without a device. On success the device layer is built, the driver's events are routed here and
// the engine's set-up takes over the device's values; the answer is then 1.
qint32 T_RetailForm::ConnectDevice()
{
    T_PointOfSalesDM *driver = nullptr;
    for (;;) {
        driver = ConnectRetailClient ? ConnectRetailClient() : nullptr;
        if (driver)
            break;
        if (!AskConnectRetry || !AskConnectRetry())
            return 255;
    }
    m_driver = driver;
    m_base = std::make_unique<TRetailBaseRequests>(*m_engine, driver, *this);
    m_base->MonitorOn = driver->GetMonitor() != nullptr;
    m_formLayer.SetLowerLayer(m_base.get());
    driver->SetRequestDataHandler([this](qint32 kind, TRequestData &data) { DriverEvent(kind, data); });
    const QDateTime now = Now();
    // A device that gives no valid time is not compared. A difference only warns; the connection
    // goes on.
    if (driver->GetDeviceDateTime().isValid() && ClockDiffers(driver->GetDeviceDateTime(), now))
        ShowMessageKind(ClockWarning(driver->GetDeviceDateTime(), now), QString(), MessageIcon::Warning);
    // A device that reports no width keeps the line width already set.
    if (driver->GetPrintWidth() > 0)
        m_engine->SetupSettings().LineWidth = driver->GetPrintWidth();
    m_engine->SetupSettings().DeviceOptions = quint32(driver->GetCapabilities());
    SetStatusPanel(4, driver->GetModelName());
    setFocus();
    return 1;
}

// Starting a running timer restarts its 55 ms, so a quick burst of keys gathers in the queue and
// is fed in one run after the last of them.
void T_RetailForm::QueueCommand(const QString &text)
{
    m_queue.AppendCommand(text);
    Trace(QStringLiteral("rtKeyDown"), text);
    m_keyboardTimer->start();
}

void T_RetailForm::QueueKey(int windowsCode, bool shift)
{
    // Code 0 stands for a key without a code here, and would queue an empty step.
    if (windowsCode == 0)
        return;
    m_queue.AppendKey(windowsCode, shift);
    Trace(QStringLiteral("Child"), QString::number(windowsCode));
    m_keyboardTimer->start();
}

// The code is run as one command with its own Enter: 123 is queued as 123[ENTER].
void T_RetailForm::ScannerData(const QString &code)
{
    QueueCommand(code + QStringLiteral("[ENTER]"));
}

// Empties the queue into the engine in the order of arrival. A command is passed as text with key
// 0, a key as its code with an empty text. Running an item can open a dialog that pumps events, so
// this method can be entered again before it returns.
void T_RetailForm::FeedQueue()
{
    m_keyboardTimer->stop();
    if (!m_engine)
        return;
    struct Release
    {
        bool &busy;
        ~Release() { busy = false; }
    };
    while (!m_queue.IsEmpty()) {
        const RetailState state = m_engine->State();
        // A nested run (a dialog pumping events) must not break an open receipt.
        if (m_queueBusy && state >= S::Sales && state <= S::Payment)
            break;
        const bool outer = !m_queueBusy;
        m_queueBusy = true;
        Release release{m_queueBusy};
        // Taken out before it runs, so a nested run finds the next item and not this one again.
        const TRetailInputQueue::TItem item = m_queue.TakeNext();
        if (item.IsCommand) {
            Trace(QStringLiteral("Keyboard"), item.Command);
            m_engine->ExecuteKeyMacro(0, item.Command, true);
        } else {
            Trace(QStringLiteral("Keyboard"), QString::number(item.Key));
            m_engine->ExecuteKeyMacro(item.Key, QString(), true);
        }
        if (!outer)
            release.busy = true;
    }
    // Input held back by the open receipt is tried again after the timer's interval.
    if (!m_queue.IsEmpty())
        m_keyboardTimer->start();
}

// Shift arrives as a key of its own before the one it changes, and yields no event by itself:
// Shift followed by A is delivered as one stroke of A with the Shift modifier. The pending flag is
// a member, so a Shift at the end of one call still applies to the first key of the next.
bool T_RetailForm::SendKeysToControl(const QString &keys)
{
    for (const QChar c : keys) {
        const int code = c.unicode();
        if (code == RetailKey::Shift) {
            m_shiftPending = true;
            continue;
        }
        QString text = KeyCodesToText(m_shiftPending ? QString(QChar(RetailKey::Shift)) + c : QString(c));
        const Qt::KeyboardModifiers modifiers = m_shiftPending ? Qt::ShiftModifier : Qt::NoModifier;
        // Whether the text may be traced is decided before delivery, since the key can change the
        // state.
        Trace(QStringLiteral("rtSendVKeys"), TraceMasked() ? QStringLiteral("*") : text);
        DeliverKey(QtKeyStroke(code).Key, modifiers, text);
        m_shiftPending = false;
    }
    return true;
}

// For keys that act without producing text.
void T_RetailForm::TypeKey(int key)
{
    DeliverKey(key, Qt::NoModifier, QString());
}

void T_RetailForm::DeliverKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Delivered now, to the control that has the focus now: the first key of a
    // code may open the cell's editor, and the next one goes into that editor.
    // A key left for later would reach whatever the window shows by then, after
    // the engine has taken the code and moved on to the next line (a scanner's
    // keys are all fed in one run).
    QWidget *target = QApplication::focusWidget();
    // A focus in another window, or none, sends the key to this window itself.
    if (!target || target->window() != window())
        target = this;
    TRetailTypedKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus, for example into an editor it opened, so the control for
    // the release is looked up again.
    QWidget *after = QApplication::focusWidget();
    if (!after || after->window() != window())
        after = this;
    TRetailTypedKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(after, &release);
}

QString T_RetailForm::DisplayLine(int n) const
{
    return (n == 1 ? m_line1 : m_line2)->text();
}

// Panels are numbered from 1 to 9, one above their index; other numbers give an empty text.
QString T_RetailForm::StatusPanel(int n) const
{
    return n >= 1 && n <= 9 ? m_panels[std::size_t(n - 1)]->text() : QString();
}

// Applies the window's scale to the bar. At y 1.5 the height of 22 becomes 33, but it never falls
// below what the bar needs; at x 0.5 a share of 50 becomes 25, with 1 as the least.
void T_RetailForm::ScaleStatusBar(double x, double y)
{
    m_status->setFixedHeight(std::max(m_status->minimumSizeHint().height(), int(std::lround(22 * y))));
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        // A share is given when a widget is added, so each panel is taken out and added again.
        // Removing hides it, hence the show() below.
        m_status->removeWidget(m_panels[i]);
        m_status->addWidget(m_panels[i], std::max(1, int(std::lround(PanelWidths[i] * x))));
        m_panels[i]->show();
    }
}

void T_RetailForm::SetStatusPanel(int n, const QString &text)
{
    // Numbers outside the bar are ignored, so callers need no check.
    if (n < 1 || n > 9)
        return;
    QLabel *panel = m_panels[std::size_t(n - 1)];
    panel->setText(text);
    // Its share of the bar is the least a panel takes: a text wider than that (the device's
    // model name) widens it, so that what it says is never cut while the bar has room.
    panel->setMinimumWidth(text.isEmpty() ? 0 : panel->sizeHint().width());
}

void T_RetailForm::ShowDisplay(const QString &line1, const QString &line2)
{
    ShowDisplayLine(1, line1);
    ShowDisplayLine(2, line2);
}

void T_RetailForm::ShowDisplayLine(qint32 n, const QString &text)
{
    QLabel *label = n == 1 ? m_line1 : m_line2;
    // The end of a long text is kept, so the latest typed characters stay in view: of 23
    // characters the first 3 are cut.
    label->setText(text.right(20));
    // The second line's colour depends on the first line's text, so each new first line sets it,
    // also back to the normal green.
    if (n == 1)
        m_line2->setStyleSheet(text == u"ΚΩΔΙΚΟΣ ΔΩΡΟΥ" ? QStringLiteral("color:#0000f9;")
                                                        : QStringLiteral("color:#008040;"));
}

// Kind 2 is an error and kind 1 a warning; other kinds show as information.
void T_RetailForm::ShowMessageBox(const T_RMessage &message)
{
    const MessageIcon icon = message.MsgKind == 2   ? MessageIcon::Error
                             : message.MsgKind == 1 ? MessageIcon::Warning
                                                    : MessageIcon::Information;
    RetailShowMessage(m_engine, message.Text, QString(), icon);
}

// Without an installed tone player the beep is silent.
void T_RetailForm::Beep(qint32 hz, qint32 ms)
{
    if (RetailTonePlayer())
        RetailTonePlayer()(hz, ms);
}

void T_RetailForm::ProcessEvents()
{
    QCoreApplication::processEvents();
}

bool T_RetailForm::FillStatusPanels()
{
    SetStatusPanel(1, QStringLiteral("Ver:") + QCoreApplication::applicationVersion());
    // The number is 0 until there is an engine to read it from.
    SetStatusPanel(2, QStringLiteral("S/N:") + QString::number(m_engine ? m_engine->Settings().PosNo : 0));
    return true;
}

void T_RetailForm::CloseWindow()
{
    // Queued, because the engine may be in the middle of a call to this window, which deletes
    // itself when closed.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Reaches any timer that is a child of this window, not just the three made in the constructor.
void T_RetailForm::StopTimers()
{
    for (QTimer *timer : findChildren<QTimer *>())
        timer->stop();
}

// A request is activity, so the clock must stop writing over the second display line.
void T_RetailForm::RequestSeen()
{
    m_clockTimer->stop();
}

// The old wait window goes first, so two are not open at once; with show false that is all that
// happens. No window appears where none is registered.
void T_RetailForm::CardTerminal(bool show, double amount)
{
    m_cardTerminalWait.reset();
    const auto &waitWindow = PeripheralRegistry().EftWaitWindow;
    if (show && waitWindow)
        m_cardTerminalWait = waitWindow(amount);
}

// Stops the idle timer first, so time spent in the old state does not count in the new one, then
// sets the panels and restarts the timer in the states that wait for a customer.
bool T_RetailForm::StateChanged(RetailState old)
{
    m_idleTimer->stop();
    const RetailState state = m_engine->State();
    if (TraceOn)
        SetStatusPanel(8, QStringLiteral("(%1) %2").arg(m_engine->PushedStates()).arg(int(state)));
    if (state == S::Locked) {
        SetStatusPanel(3, QString());
        SetStatusPanel(6, tr("ΚΛΕΙΔΩΜΕΝΟ"));
    } else if (state == S::Unknown || state == S::Closed) {
        SetStatusPanel(3, QString());
        SetStatusPanel(6, tr("ΚΛΕΙΣΤΟ"));
    } else if (!m_engine->RecoveredLocked()) {
        SetStatusPanel(6, QString());
    }
    // A session begins (a log-in, or a receipt recovered with its operator) or
    // goes on after the till was unlocked: the lock emptied the operator's panel.
    if ((old == S::Unknown || old == S::Closed || old == S::Locked || old == S::GetUnlock) && state != S::Unknown
        && state != S::Closed && state != S::Locked && state != S::GetUnlock)
        SetStatusPanel(3, m_engine->Receipt.StatusRecord().ClerkName.text());
    if (state == S::Closed || state == S::Free || state == S::Change) {
        const TReceiptRec &receipt = m_engine->Receipt.Header();
        // Change due keeps the longer time: with a total of 10.00, 20.00 paid takes the long
        // interval and 10.00 paid the short one. The 0.0001 absorbs rounding in the sums.
        m_idleTimer->start(receipt.Paid > receipt.Total + 0.0001 ? m_idleLongMs : m_idleShortMs);
    }
    return true;
}

// In Closed and Free the timer is started again and the clock appears, unless input has been typed
// that it would overwrite. In Change the wait is over and the engine goes to Free.
void T_RetailForm::IdleTimeout()
{
    const RetailState state = m_engine->State();
    if (state == S::Closed || state == S::Free) {
        m_idleTimer->start();
        if (m_engine->TypedKeys().isEmpty())
            m_clockTimer->start();
    } else if (state == S::Change) {
        m_engine->SetState(S::Free);
    }
}

// Overwrites the second display line each second, so key presses and requests stop the clock
// before that line is used again.
void T_RetailForm::ClockTick()
{
    ShowDisplayLine(2, QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy  HH:mm:ss")));
}

// True where typed characters may be secret: while a user or an unlock is asked for, in password
// mode 11, and under the card dialog, which is recognised by its class name.
bool T_RetailForm::TraceMasked() const
{
    if (!m_engine)
        return false;
    const RetailState state = m_engine->State();
    return state == S::GetUser || state == S::GetUnlock || m_engine->CurrentInputMode() == 11
           || (QApplication::activeModalWidget() && QApplication::activeModalWidget()->inherits("TRetailCCardForm"));
}

void T_RetailForm::Trace(const QString &kind, const QString &value)
{
    if (!TraceOn)
        return;
    // Masked when recorded, since the state at the time of writing the file says nothing about
    // this entry.
    m_trace << kind + QStringLiteral("(") + (TraceMasked() ? QStringLiteral("*") : value) + QStringLiteral(")");
}

// Writes the whole trace at once and replaces the file of an earlier run. Nothing is written when
// tracing is off or no entry was made.
void T_RetailForm::WriteTrace()
{
    if (!TraceOn || m_trace.isEmpty())
        return;
    QFile file(ProgramFolder() + QStringLiteral("/_retwin.DBG"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Access is narrowed to the owner before any content goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(m_trace.join(QStringLiteral("\r\n")).toUtf8());
}

bool T_RetailForm::event(QEvent *event)
{
    return QDialog::event(event);
}

// Installed on the application, so it sees events for other objects too; WindowKeyEvent picks the
// ones that count. Those are swallowed, press and release alike: the control gets its text later
// from the engine, through SendKeysToControl.
bool T_RetailForm::eventFilter(QObject *watched, QEvent *event)
{
    const QKeyEvent *key = WindowKeyEvent(watched, event, this);
    if (!key)
        return false;
    if (key->type() == QEvent::KeyPress) {
        // The clock stops at the press, before the queue has run, so that it does not write over
        // the input that follows.
        m_clockTimer->stop();
        QueueKey(RetailKeyCode(*key), ShiftDown ? ShiftDown() : false);
    }
    return true;
}

void T_RetailForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued so that the window is shown before Activate, which can open message boxes or wait for
    // the device. Later shows find m_activated set.
    if (!m_activated)
        QMetaObject::invokeMethod(this, [this] { Activate(); }, Qt::QueuedConnection);
}

// Closing is allowed where no receipt or other procedure is open. Elsewhere the operator gets a
// message and the event is ignored. Once accepted, m_closing lets a repeated close pass without
// the check.
void T_RetailForm::closeEvent(QCloseEvent *event)
{
    if (m_engine && !m_closing) {
        const RetailState state = m_engine->State();
        const bool allowed = state == S::Unknown || state == S::Closed || state == S::Free || state == S::Change
                             || state == S::OrderSelect;
        if (!allowed) {
            T_RMessage message;
            SetMessage(tr("Υπάρχει ανοιχτή απόδειξη / διαδικασία\r\nΗ εργασία δεν μπορεί να διακοπεί"), QString(),
                       QString(), 1, message);
            m_engine->ShowMessage(message);
            event->ignore();
            return;
        }
    }
    m_closing = true;
    // The window is deleted later, not here, so timers and the key filter are stopped now to keep
    // input from reaching the engine in between.
    StopTimers();
    qApp->removeEventFilter(this);
    WriteTrace();
    event->accept();
    QDialog::closeEvent(event);
}
