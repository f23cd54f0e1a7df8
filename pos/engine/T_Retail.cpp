/*
 * Keeps the process's single engine and carries its state changes and its traffic with the host.
 * SetState is the centre: the host may refuse the move; otherwise the receipt takes the new state,
 * the prompt and that state's own work follow, and last come the host, the journal and the
 * window's input switch. Both Request forms go through SendRequest. Confirm and Ask hold the till
 * in a pushed External state while the host puts the question.
 */
#include "T_Retail.h"

#include "RetailConvert.h"

#include <QCoreApplication>

namespace {

// The static pointer is built at the first call and owns the engine, so an engine nobody frees is
// destroyed at process exit.
std::unique_ptr<T_Retail> &EngineSlot()
{
    static std::unique_ptr<T_Retail> engine;
    return engine;
}

} // namespace

T_Retail *RetailEngine()
{
    return EngineSlot().get();
}

// A repeated call returns the engine already there with its state untouched.
T_Retail &CreateRetailEngine()
{
    std::unique_ptr<T_Retail> &slot = EngineSlot();
    if (!slot)
        slot = std::make_unique<T_Retail>();
    return *slot;
}

// Pointers and references taken earlier dangle after this; RetailEngine() returns null until the
// next create.
void FreeRetailEngine()
{
    EngineSlot().reset();
}

T_Retail::T_Retail()
    : m_evaluator(std::make_unique<FormulaEvaluator>())
{
    Receipt.ClearStatus({});
    m_evaluator->init(false, false, false, true, 1);
}

T_Retail::~T_Retail()
{
    // A dialog still open when the engine goes no longer stands in front of it.
    for (TRetailHostOverlay *overlay : m_overlays)
        overlay->m_engine = nullptr;
    m_evaluator->done();
}

qint32 T_Retail::Request(RetailRequest code, const QString &text)
{
    return SendRequest(code, text, nullptr);
}

qint32 T_Retail::Request(RetailRequest code, const TSalesRec &line)
{
    // The carrier lives on this stack frame, so the pointer handed to the host is good only until
    // the request returns.
    const TRetailRequestLine carried{&line, nullptr};
    return SendRequest(code, QString(), &carried);
}

qint32 T_Retail::SendRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line)
{
    // A host that takes no commands gives the same 0 as a request that no layer handled.
    if (!HostAnswers(RetailHostCall::Command))
        return 0;
    return Host().Command(text, code, line);
}

void T_Retail::DeviceError(qint32 &error, QString &text)
{
    Host().GetDeviceError(error, text);
}

void T_Retail::LogDeviceError(const QString &text)
{
    Request(RetailRequest::LogDeviceError, text);
}

void T_Retail::ShowToCustomer(const QString &line1, const QString &line2)
{
    ShowPrompt(QString(), line1, line2, true, false);
}

void T_Retail::ShowFirstDisplayLine(const QString &text)
{
    // Only the first line is replaced; the second keeps its last text.
    DisplayMsg.Line1 = text;
    ShowDisplayLine(1, DisplayMsg.Line1);
}

qint32 T_Retail::AskWindowInCallback(RetailRequest code)
{
    InCallback = true;
    const qint32 answer = Request(code);
    InCallback = false;
    return answer;
}

void T_Retail::ExecuteNestedKeyMacro(const QString &text)
{
    // A command inside another is refused unless it runs as a replay; the guard
    // of the command under way is put back as it was.
    const bool replay = KeyCodeReplay;
    const bool running = MacroRunning;
    KeyCodeReplay = true;
    ExecuteKeyMacro(0, text, true);
    KeyCodeReplay = replay;
    MacroRunning = running;
}

// With duplicate ids the first entry wins. The pointer leads into the settings' vector, so it must
// not be kept across a change of that table.
const TPosTableEntry *T_Retail::CodeTableEntry(qint32 id) const
{
    for (const TPosTableEntry &entry : m_settings.PosTables) {
        if (entry.Id == id)
            return &entry;
    }
    return nullptr;
}

bool T_Retail::RecoveredReceiptStored()
{
    const bool wasRecovering = Recovering;
    Recovering = true;
    // An unhandled request answers 0 and so counts as not stored. The flag then returns to its
    // earlier value, not to false, because a recovery may already be under way.
    const bool stored = Request(RetailRequest::RecoveredReceiptStored) > 0;
    Recovering = wasRecovering;
    return stored;
}

void T_Retail::ReceiptRecovered()
{
    LockedAtRecovery = Receipt.State() == RetailState::Locked;
    NoReceipt = false;
    // A journal written before it kept the receipt's customer has none there: the
    // station's default customer, every till receipt's unless one was chosen.
    if (Receipt.Header().CustomerId == 0)
        Receipt.SetCustomerId(Session.DefaultCustomerId(), {});
    RecalcReceiptTotals();
    Payments.RecalcPaid();
}

void T_Retail::CloseTill()
{
    SetState(RetailState::Closed);
}

bool T_Retail::LoadUserSecrets(qint32 userId, QString &key, QString &salt)
{
    return Host().LoadUserSecrets(userId, key, salt);
}

bool T_Retail::SetState(RetailState newState)
{
    using S = RetailState;
    const RetailState old = Receipt.State();
    // Setting the current state again succeeds without a reset, a request or a journal record.
    if (newState == old)
        return true;
    // The host is asked while the receipt still holds the old state; its answer is applied only
    // after the reset below.
    const bool allowed = Host().StateChanging(newState);
    if (newState == S::Free && (old == S::Closed || old == S::Voiding || old == S::Change))
        ResetReceipt();
    if (!allowed)
        return false;
    Receipt.ChangeState(newState, {});
    ShowStatePrompt();
    // This and the range tests below depend on the numeric order of RetailState, so a state
    // inserted there changes which branch runs.
    if (newState <= S::Closed) {
        Receipt.ForgetLogin(135, {});
        NoReceipt = true;
    } else if (newState == S::Free) {
        Request(RetailRequest::HeaderChanged);
        NoReceipt = false;
    } else if (newState == S::Sales) {
        Request(RetailRequest::HeaderChanged);
        // Coming back from the subtotal refreshes the receipt; entering Sales from any other state
        // does not.
        if (old == S::Subtotal)
            RefreshReceipt();
    } else if (newState == S::Subtotal && old == S::Sales) {
        Loyalty.EvaluateLoyalty();
    }
    // The host gets the old state as argument, while State() already gives the new one.
    Host().StateChanged(old);
    SendTillActivity();
    if ((newState >= S::Sales && newState <= S::DeviceClosed) || newState == S::Locked)
        Journal.WriteJournal(JournalRecord::Status, -1, -1);
    NotifyStateChange();
    return true;
}

void T_Retail::SendTillActivity()
{
    const bool idle = Receipt.State() == RetailState::Closed || Receipt.State() == RetailState::Free;
    Request(idle ? RetailRequest::TillIdle : RetailRequest::TillBusy);
}

void T_Retail::NotifyStateChange()
{
    using S = RetailState;
    switch (Receipt.State()) {
    case S::Free:
    case S::Sales:
    case S::Subtotal:
    case S::Change:
    case S::VerifyPrice:
    case S::GiftCode:
        Request(RetailRequest::InputEnabled);
        break;
    case S::DayClosing:
        break;
    // States below GiftCode that are not listed switch input off. Unlisted states above it send
    // nothing, like DayClosing, so the window keeps its last setting.
    default:
        if (Receipt.State() < S::GiftCode)
            Request(RetailRequest::InputDisabled);
        break;
    }
}

// Variable 1 gives the state as a number, 2 the typed text and 3 the input mode; an unknown id
// gives an empty text, not an error.
FormulaValue T_Retail::MacroVariable(qint32 variableId) const
{
    switch (variableId) {
    case 1:
        return FormulaValue::fromNumber(quint8(Receipt.State()));
    case 2:
        return FormulaValue::fromText(InputText);
    case 3:
        return FormulaValue::fromNumber(InputMode);
    default:
        return FormulaValue::fromText(QString());
    }
}

void T_Retail::SetInputText(const QString &text)
{
    InputText = text;
    Request(RetailRequest::InputChanged, InputText);
}

void T_Retail::FlushInput()
{
    // Clear must go first, since it carries the typed text that the next line empties.
    Request(RetailRequest::Clear, InputText);
    SetInputText(QString());
    EchoInput();
}

void T_Retail::CloseCommand()
{
    T_RMessage message;
    SetMessage(QCoreApplication::translate("T_Retail", "Τερματισμός λειτουργίας;"),
               QCoreApplication::translate("T_Retail", "ΤΕΡΜΑΤΙΣΜΟΣ"),
               QCoreApplication::translate("T_Retail", "ΛΕΙΤΟΥΡΓΙΑΣ;"), 1, message);
    if (Confirm(message))
        Request(RetailRequest::CloseWindow);
}

bool T_Retail::Confirm(const T_RMessage &message)
{
    if (!HostAnswers(RetailHostCall::Confirm))
        return false;
    // Pushed only after the check above, so each push meets its PopState. The prompt is shown
    // after the push, within the External state.
    PushState(RetailState::External);
    ShowPrompt(message.Text, message.Line1, message.Line2, false, true);
    const bool answer = Host().Confirm(message);
    PopState();
    return answer;
}

bool T_Retail::Ask(const T_RMessage &message, qint32 kind)
{
    if (!HostAnswers(RetailHostCall::Ask))
        return false;
    PushState(RetailState::External);
    ShowPrompt(message.Text, message.Line1, message.Line2, false, true);
    // The host works on a copy, so the caller's message stays as it was.
    QString text = message.Text;
    const bool answer = Host().Ask(text, kind);
    PopState();
    return answer;
}
