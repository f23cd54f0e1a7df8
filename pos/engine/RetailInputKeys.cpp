// The engine's input keys that run a dialog of their own: the calculator ("="
// formula, ENTER) and the function list (browsed by UP and DOWN in state 10).
#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include <QCoreApplication>

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

bool T_Retail::RunCalculator()
{
    if (Receipt.State() == S::External)
        return false;
    const QString typed = KeyCodesToText(InputText);
    if (!typed.startsWith(u'=') || typed.size() < 2)
        return false;
    const FormulaReferenceCallback reference = [this](int number, int, const QString &, FormulaValue &value, int &,
                                                   int &) { value = MacroVariable(number); };
    FormulaValue value;
    FormulaError error;
    int context = 0;
    QString result;
    if (!m_evaluator->evaluate(typed.mid(1), 0, value, error, context, {}, reference)) {
        CalcMode = false;
    } else if (value.kind == FormulaValue::Number || value.kind == FormulaValue::Integer) {
        const double number = value.kind == FormulaValue::Integer ? double(value.integer) : value.number;
        result = QString::number(RoundToDigits(2, number), 'f', 2);
    } else {
        result = value.text;
    }
    FlushInput();
    if (!result.isEmpty()) {
        ShowDisplayLine(1, tr("ΑΠΟΤΕΛΕΣΜΑ :"));
        ReplayMacro(result);
        // The result stays as the input once ENTER is done.
        PendingInput = InputText;
        CalcMode = false;
    }
    return true;
}

void T_Retail::FunctionCommand()
{
    const QString typed = KeyCodesToText(InputText);
    if (Receipt.State() != S::Function)
        GiftIndex = 0;
    qint32 selected = 0;
    if (typed.isEmpty()) {
        if (Receipt.State() == S::Function) {
            selected = GiftIndex;
            PopState();
        } else {
            PushState(S::External);
            const qint32 answer = Request(RetailRequest::Function);
            PopState();
            if (answer == 0) {
                PushState(S::Function);
                return;
            }
            selected = answer;
        }
    } else {
        if (Receipt.State() == S::Function)
            PopState();
        if (Receipt.State() == S::GiftCode) {
            GiftIndex = -1;
            return;
        }
        GiftIndex = 0;
        for (std::size_t i = 0; i < Settings().Rights.size(); ++i) {
            if (Settings().Rights[i].FnCode == typed) {
                GiftIndex = qint32(i + 1);
                break;
            }
        }
        SetInputText(QString());
        selected = GiftIndex;
        if (selected == 0) {
            Notify(tr("Ανύπαρκτη εργασία"), tr("ΑΝΥΠΑΡΚΤΗ ΕΡΓΑΣΙΑ"), QString(), 1);
            return;
        }
    }
    if (selected >= 1 && std::size_t(selected) <= Settings().Rights.size())
        ReplayMacro(Settings().Rights[std::size_t(selected - 1)].FnData);
}

void T_Retail::StepFunction(qint32 step)
{
    const qint32 count = qint32(Settings().Rights.size());
    const QChar situation = LockedAtRecovery      ? u'2'
        : NoReceipt                              ? u'3'
        : Receipt.DeviceReceiptOpen()               ? u'1'
                                                 : u'0';
    for (qint32 index = GiftIndex + step; index >= 1 && index <= count; index += step) {
        const TRetailRight &function = Settings().Rights[std::size_t(index - 1)];
        if (function.FnMode <= 0 || !function.FnStatus.contains(situation))
            continue;
        GiftIndex = index;
        ShowPrompt(function.Description, function.Description, function.FnCode, false, true);
        return;
    }
}
