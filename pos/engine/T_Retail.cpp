#include "T_Retail.h"

#include "RetailConvert.h"

#include <QCoreApplication>

namespace {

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

T_Retail &CreateRetailEngine()
{
    std::unique_ptr<T_Retail> &slot = EngineSlot();
    if (!slot)
        slot = std::make_unique<T_Retail>();
    return *slot;
}

void FreeRetailEngine()
{
    EngineSlot().reset();
}

T_Retail::T_Retail()
    : GiftDetails(16, 500)
    , m_evaluator(std::make_unique<FormulaEvaluator>())
{
    ClearRecord(Status);
    m_evaluator->init(false, false, false, true, 1);
}

T_Retail::~T_Retail()
{
    m_evaluator->done();
}

qint32 T_Retail::Request(quint8 code, const QString &text)
{
    return OnCommand ? OnCommand(text, code) : 0;
}

bool T_Retail::SetState(quint8 newState)
{
    const quint8 old = Status.State;
    if (newState == old)
        return true;
    const bool allowed = OnStateChanging ? OnStateChanging(newState) : true;
    if (newState == 2 && (old == 1 || old == 6 || old == 9))
        ResetReceipt();
    if (!allowed)
        return false;
    Status.State = newState;
    ShowStatePrompt();
    if (newState <= 1) {
        std::memset(static_cast<void *>(&Status), 0, 135);
        NoReceipt = true;
    } else if (newState == 2) {
        Request(74);
        NoReceipt = false;
    } else if (newState == 3) {
        Request(74);
        if (old == 4)
            RefreshReceipt();
    }
    if (OnStateChanged)
        OnStateChanged(old);
    Request(newState == 1 || newState == 2 ? 77 : 78);
    if ((newState >= 3 && newState <= 8) || newState == 15)
        WriteJournal(0, -1, -1);
    NotifyStateChange();
    return true;
}

void T_Retail::NotifyStateChange()
{
    switch (Status.State) {
    case 2:
    case 3:
    case 4:
    case 9:
    case 14:
    case 19:
        Request(31);
        break;
    case 18:
        break;
    default:
        if (Status.State < 19)
            Request(32);
        break;
    }
}

FormulaValue T_Retail::MacroVariable(qint32 variableId) const
{
    switch (variableId) {
    case 1:
        return FormulaValue::fromNumber(Status.State);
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
    Request(9, InputText);
}

void T_Retail::FlushInput()
{
    Request(3, InputText);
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
        Request(59);
}

bool T_Retail::Confirm(const T_RMessage &message)
{
    if (!OnConfirm)
        return false;
    PushState(16);
    ShowPrompt(message.Text, message.Line1, message.Line2, false, true);
    const bool answer = OnConfirm(message);
    PopState();
    return answer;
}

bool T_Retail::Ask(const T_RMessage &message, qint32 kind)
{
    if (!OnAsk)
        return false;
    PushState(16);
    ShowPrompt(message.Text, message.Line1, message.Line2, false, true);
    QString text = message.Text;
    const bool answer = OnAsk(text, kind);
    PopState();
    return answer;
}
