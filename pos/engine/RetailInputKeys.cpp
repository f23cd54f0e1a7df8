// The engine's input keys that run a dialog of their own: the calculator ("="
// formula, ENTER) and the function list (browsed by UP and DOWN in state 10).
#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include <QCoreApplication>

#include <utility>

using RetailTexts::StateInWords;
using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

bool T_Retail::CalculateTypedFormula()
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
        ReplayKeys(result);
        // The result stays as the input once ENTER is done.
        PendingInput = InputText;
        CalcMode = false;
    }
    return true;
}

namespace {

// The first command of a function's command text, as the macro player reads it: trimmed,
// upper-cased, without trailing blanks; empty when the text only types.
QString FirstCommandOf(const QString &commands)
{
    const qsizetype open = commands.indexOf(u'[');
    const qsizetype close = open >= 0 ? commands.indexOf(u']', open + 1) : -1;
    return close > open ? commands.mid(open + 1, close - open - 1).trimmed().toUpper() : QString();
}

// A receipt is under way in the state: from its first line to its storing, a gift or the add-ons
// chosen on the way.
bool ReceiptUnderWay(S state)
{
    switch (state) {
    case S::Sales:
    case S::Subtotal:
    case S::Payment:
    case S::Voiding:
    case S::Stored:
    case S::DeviceClosed:
    case S::GiftCode:
    case S::AddOns: return true;
    default: return false;
    }
}

} // namespace

QString RetailTexts::StateInWords(RetailState state)
{
    switch (state) {
    case S::Unknown:
    case S::Closed: return tr("δεν έχει γίνει είσοδος χειριστή");
    case S::Free: return tr("δεν υπάρχει ανοικτή απόδειξη");
    case S::Sales: return tr("υπάρχει ανοικτή απόδειξη");
    case S::Subtotal: return tr("η απόδειξη είναι στο μερικό σύνολο");
    case S::Payment: return tr("η απόδειξη είναι στην πληρωμή");
    case S::Voiding:
    case S::Stored:
    case S::DeviceClosed: return tr("η απόδειξη κλείνει");
    case S::Change: return tr("εμφανίζονται τα ρέστα της απόδειξης");
    case S::Locked: return tr("το ταμείο είναι κλειδωμένο");
    case S::DayClosing: return tr("γίνεται κλείσιμο ημέρας");
    case S::GiftCode: return tr("γίνεται επιλογή δώρου");
    case S::AddOns: return tr("γίνεται επιλογή πρόσθετων");
    default: return tr("το ταμείο είναι σε άλλη εργασία");
    }
}

RetailState T_Retail::FunctionsState() const
{
    RetailState state = Receipt.State();
    for (quint8 depth = StateDepth; depth > 0 && (state == S::External || state == S::Function); --depth)
        state = m_stack[depth - 1].state;
    return state;
}

QString T_Retail::FunctionRefusal(const TRetailRight &function) const
{
    const QString command = FirstCommandOf(function.FnData);
    if (command.isEmpty())
        return {};
    const QString name = tr("Η εργασία «%1» (%2)").arg(function.Description.trimmed(), function.FnCode);
    quint32 mask = 0;
    if (!FindCommandMask(command, mask))
        return tr("%1 δεν εκτελείται: η εντολή της [%2] δεν είναι εντολή του ταμείου.").arg(name, command);
    const quint8 state = quint8(FunctionsState());
    if (mask == 0 || (state <= 31 && (mask & (1u << state)) != 0))
        return {};
    return tr("%1 δεν εκτελείται τώρα: %2.").arg(name, StateInWords(FunctionsState()));
}

bool T_Retail::FunctionOffered(const TRetailRight &function) const
{
    if (function.FnMode <= 0)
        return false;
    const RetailState state = FunctionsState();
    const bool locked = LockedAtRecovery || state == S::Locked || Session.StateBeforeLock() != S::Unknown;
    // The situation the status digits name: nobody logged in, the till locked, a receipt open
    // (on the device, or under way in the window while the device gets it at its closing), free.
    const QChar situation = NoReceipt                                                  ? u'3'
        : locked                                                                        ? u'2'
        : Receipt.DeviceReceiptOpen() || ReceiptUnderWay(state)                        ? u'1'
                                                                                        : u'0';
    return function.FnStatus.contains(situation) && FunctionRefusal(function).isEmpty();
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
        // The typed code was the function's: it leaves the cell it was typed in.
        FlushInput();
        selected = GiftIndex;
        if (selected == 0) {
            TellCashier(tr("Ανύπαρκτη εργασία"), tr("ΑΝΥΠΑΡΚΤΗ ΕΡΓΑΣΙΑ"), QString(), 1);
            return;
        }
    }
    if (selected < 1 || std::size_t(selected) > Settings().Rights.size())
        return;
    const TRetailRight &function = Settings().Rights[std::size_t(selected - 1)];
    if (const QString refusal = FunctionRefusal(function); !refusal.isEmpty()) {
        RefuseCommandInState(refusal);
        return;
    }
    // The function's own right, as the POS rights window sets it, with the
    // approval of a supervisor where the operator's group lacks it; approved,
    // it stands for the commands it plays that carry the same right.
    if (!CheckRight(function.FnId)) {
        RefuseRight();
        return;
    }
    const qint32 approved = std::exchange(m_approvedRight, function.FnId);
    ReplayKeys(function.FnData);
    m_approvedRight = approved;
}

void T_Retail::StepFunction(qint32 step)
{
    const qint32 count = qint32(Settings().Rights.size());
    for (qint32 index = GiftIndex + step; index >= 1 && index <= count; index += step) {
        const TRetailRight &function = Settings().Rights[std::size_t(index - 1)];
        if (!FunctionOffered(function))
            continue;
        GiftIndex = index;
        ShowPrompt(function.Description, function.Description, function.FnCode, false, true);
        return;
    }
}
