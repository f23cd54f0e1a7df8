#pragma once

#include "RetailKeyboard.h"

#include <pos/engine/RetailCodes.h>
#include <pos/engine/TRetailHost.h>
#include <pos/engine/TRetailRequestLayer.h>
#include <pos/engine/TRetailWindow.h>

#include <devices/fiscal/PosTransferRecords.h>

#include <QDateTime>
#include <QDialog>
#include <QKeyEvent>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QVBoxLayout;
class T_PointOfSalesDM;
class TPosCardTerminal;
class TPosDisplayAndDrawer;
class TPosReceiptPrinter;
class T_Retail;
class TRetailBaseRequests;

// A request layer whose case is a function: the window layers chain these over
// the base layer TRetailBaseRequests.
class TRetailFunctionLayer final : public TRetailRequestLayer
{
public:
    std::function<qint32(const QString &text, RetailRequest code, const TRetailRequestLine *line)> Handler;

protected:
    qint32 HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        return Handler ? Handler(text, code, line) : 0;
    }
};

// The base of every sales window: hosts the sales engine, turns every key press
// into the Windows key code the key tables store, queues it and feeds the queue
// to the engine every 55 ms, shows the engine's two-line display and state, and
// is the engine's host and answers its window requests. Device requests go to
// the station's driver through the base layer, which the window builds when the
// engine asks it to connect the device. The window itself runs no SQL.
class T_RetailForm : public QDialog, public TRetailWindow, public TRetailHost
{
    Q_OBJECT
    Q_PROPERTY(QString UserCode READ LoginText WRITE SetLoginText)
    Q_PROPERTY(int UserId READ LoginUserId WRITE SetLoginUserId)
public:
    explicit T_RetailForm(QWidget *parent = nullptr);
    ~T_RetailForm() override;

    // A log-in code given before activation; the menu names its operator by id (LoginUserId).
    QString LoginText() const { return m_loginText; }
    void SetLoginText(const QString &text) { m_loginText = text; }
    // The operator the window opens for, by USER_ID (the back office's session);
    // taken before the log-in text.
    int LoginUserId() const { return m_loginUserId; }
    void SetLoginUserId(int userId) { m_loginUserId = userId; }

    // The first activation: creates and wires the engine and starts it; false
    // when the engine could not start (the window then closes).
    bool Activate();
    bool Activated() const { return m_activated; }
    T_Retail &Engine() const { return *m_engine; }
    T_PointOfSalesDM *Driver() const { return m_driver; }

    // Injects a command text (scanner, touch keys, the database window).
    void QueueCommand(const QString &text);
    // A key press of the window or one of its controls, as the application's
    // event filter delivers it: consumed and queued.
    void QueueKey(int windowsCode, bool shift);
    const TRetailInputQueue &InputQueue() const { return m_queue; }
    // Feeds the queue to the engine (the keyboard timer's work).
    void FeedQueue();
    // The scanner's data: the code followed by ENTER.
    void ScannerData(const QString &code);

    // The station's driver; by default this computer's retail client from the
    // device registry. nullptr: the connection failed.
    std::function<T_PointOfSalesDM *()> ConnectRetailClient;
    // The retry question when the device does not connect; true retries.
    std::function<bool()> AskConnectRetry;
    // Shift as the keyboard reports it now.
    std::function<bool()> ShiftDown;
    // The computer's clock (the device clock is compared with it).
    std::function<QDateTime()> Now;

    // The device clock is more than 2 hours (0.083333 day) off the computer's.
    static bool ClockDiffers(const QDateTime &device, const QDateTime &computer);
    // The warning shown for a device clock that differs.
    static QString ClockWarning(const QDateTime &device, const QDateTime &computer);

    // Line 1 and 2 of the window's display (the last 20 characters).
    QString DisplayLine(int n) const;
    QString StatusPanel(int n) const;
    // The keyboard trace, written to "_retwin.DBG" with /DEBUG.
    const QStringList &KeyTrace() const { return m_trace; }
    bool TraceOn = false;
    // Minimal pause after a coupon print-out, at most a second.
    int CouponPauseMs = 1000;

    // TRetailWindow
    void TypeKey(int key) override;
    void ShowDisplay(const QString &line1, const QString &line2) override;
    void ShowDisplayLine(qint32 n, const QString &text) override;
    void ShowMessageBox(const T_RMessage &message) override;
    void Beep(qint32 hz, qint32 ms) override;
    void ProcessEvents() override;
    bool FillStatusPanels() override;
    void CloseWindow() override;
    void ClearInputQueue() override { m_queue.Clear(); }
    void RequestSeen() override;
    void CardTerminal(bool show, double amount) override;

    // TRetailHost: requests go down the window's layers, keys into its focused
    // control, the cashier is asked in the till's own dialogs.
    bool Answers(RetailHostCall call) const override;
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override;
    bool SendKeys(const QString &keys) override;
    bool Confirm(const T_RMessage &message) override;
    bool Ask(QString &text, qint32 kind) override;
    bool InputText(const T_RMessage &message, QString &text, qint32 kind) override;
    // The approval dialog "Έγκριση": an approver's code and password; true with
    // the approver's group as the level when they are accepted.
    bool Authorize(qint32 &level) override;
    bool GetPaymentData(qint32 kind, TPayLineRec &line) override;
    bool GetTransactionData(qint32 &kind) override;
    qint32 PrintCoupon(const QString &text, const QString &title) override;
    bool PrintLines(const TStrList &lines) override;
    qint32 ShowItemPrice(const QString &code, qint32 mode, const TItemRec &item) override;
    bool GetDeviceError(qint32 &code, QString &text) override;
    qint32 FindItem(const QString &code, qint32 mode, TItemRec &item) override;
    qint32 ScreenDisplayLine(qint32 line, const QString &code, qint32, qint32, double amount, qint32, qint32,
                             const QString &description) override;
    bool CloseEftBatch(qint32 terminal) override;
    bool CashMachinePay(double amount) override;
    bool CashMachineAnswered() override;
    bool CashMachineFinish() override;
    // The window shows the state the engine changed to from old.
    bool StateChanged(RetailState old) override;

protected:
    // This window's layer of the request chain; descendants chain theirs above it.
    TRetailFunctionLayer &FormLayer() { return m_formLayer; }
    // The top of the chain, which the engine's requests reach first.
    virtual TRetailRequestLayer &TopLayer() { return m_formLayer; }
    // Descendants build what their answers to the engine need once it is their host.
    virtual void EngineStarted() { }
    // Fills the engine's log-in record with the operator of this USER_ID, as request
    // 13 does by code; 0 when there is none who may log in.
    virtual qint32 LoginByUserId(qint32 userId)
    {
        Q_UNUSED(userId);
        return 0;
    }
    // The driver's request for data of a kind (wired when the device connects);
    // the base leaves the data as it is.
    virtual void DriverEvent(qint32 kind, TRequestData &data)
    {
        Q_UNUSED(kind);
        Q_UNUSED(data);
    }
    virtual qint32 FormRequest(const QString &text, RetailRequest code);
    void SetStatusPanel(int n, const QString &text);
    // The status bar at the screen's factors: its height 22 times y, each panel's
    // share of the width its design width times x. The panels share whatever
    // width the window has, so the bar never holds the window wider.
    void ScaleStatusBar(double x, double y);
    QVBoxLayout *MainLayout() const { return m_layout; }
    // The device's faces the request layer holds, for the window's own answers to the
    // device; null until the device is connected.
    TPosReceiptPrinter *Printer() const;
    TPosCardTerminal *CardTerminal() const;
    TPosDisplayAndDrawer *Displays() const;
    // Stops every timer of the window (keyboard queue, idle and clock, a
    // descendant's polls): called as the window closes and first thing in each
    // destructor, so that nothing fires on a half torn-down window while the
    // device's disconnection lets the event loop run.
    void StopTimers();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qint32 ConnectDevice();
    bool SendKeysToControl(const QString &keys);
    // One key pressed and released on the control with the focus, at once.
    void DeliverKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void IdleTimeout();
    void ClockTick();
    void WriteTrace();
    // Keys that must not reach the trace: passwords, log-in codes and card data.
    bool TraceMasked() const;
    void Trace(const QString &kind, const QString &value);
    // The engine's receipt events for the maker's receipt display (0 a new
    // receipt, -1 a price check, -2 back from it): the item's code and
    // description, the amount as the unit price, the receipt's total and name.
    qint32 ScreenDisplayLine(qint32 line, const QString &code, double amount, const QString &description);
    // The committed sale lines the receipt display has not been given yet, each
    // with the receipt's total (a new line opens once the last one is in).
    void ShowNewLinesOnScreenDisplay();

    T_Retail *m_engine = nullptr;
    T_PointOfSalesDM *m_driver = nullptr;
    std::unique_ptr<TRetailBaseRequests> m_base;
    // The card-terminal wait window while a payment line goes through a card terminal.
    std::unique_ptr<QWidget> m_cardTerminalWait;
    TRetailFunctionLayer m_formLayer;
    TRetailInputQueue m_queue;
    bool m_queueBusy = false;
    bool m_shiftPending = false;
    bool m_activated = false;
    bool m_closing = false;
    QString m_loginText;
    int m_loginUserId = 0;
    QStringList m_trace;
    QTimer *m_keyboardTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_clockTimer = nullptr;
    QLabel *m_line1 = nullptr;
    QLabel *m_line2 = nullptr;
    std::array<QLabel *, 9> m_panels{};
    class QStatusBar *m_status = nullptr;
    QVBoxLayout *m_layout = nullptr;
    int m_idleLongMs = 5000;
    int m_idleShortMs = 500;
    // The sale lines of the receipt the receipt display has been given.
    qint32 m_screenLinesShown = 0;
};
