/*
 * Stands in for the sales window in engine tests: it attaches itself to a T_Retail as its host and
 * plays the window's side of each call. Requests arrive through Command, which writes them down
 * and then picks an answer, while keys arrive through SendKeys and pile up in one string. The
 * remaining calls go to a std::function member if the test filled it, otherwise to the TRetailHost
 * base. The free helper above the struct edits the receipt's state record, and logIn uses it to
 * put an operator in place. The host keeps a reference to the engine, so a test must create the
 * engine first and let it outlive the host.
 */
#pragma once

#include "pos/engine/TRetailRequestLayer.h"
#include <testsupport/retailaccess.h>
#include "pos/engine/T_Retail.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <ostream>
#include <utility>

// A test arranges the receipt's state record as it needs it: a copy changed and
// put back the way the journal's read-back puts one.
template <typename Change>
void ArrangeStatus(TRetailReceipt &receipt, Change change)
{
    // Taken by value, so the receipt sees none of the changes until the whole record goes back in
    // one call, and fields that change leaves alone return as they were.
    TStatusRec status = receipt.StatusRecord();
    change(status);
    receipt.RestoreStatus(status, TestReceiptKey());
}

// Test messages show the protocol's numbers.
inline void PrintTo(RetailRequest code, std::ostream *os)
{
    *os << "request " << int(code);
}

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of their enums. The cast to int prints a number whatever the enum's underlying type
// is.
inline void PrintTo(RetailState state, std::ostream *os)
{
    *os << "state " << int(state);
}

// A scripted sales window: records every request, every typed key and message
// box, and answers requests from a table (0 when not set), or through a chain of
// request layers when layer is set. Every other call of the host is answered by
// the hook of its name when the test sets one, else as by a window without it.
struct FakeRetailHost : TRetailHost
{
    explicit FakeRetailHost(T_Retail &engine)
        : engine(engine)
    {
        // From here the engine calls this object by its address, so the host must stay where it
        // was built.
        engine.SetHost(this);
    }
    ~FakeRetailHost() override
    {
        // Detaches only if this host is still the current one. If a test builds host A and then
        // host B on one engine, destroying A must leave B attached. This runs in the destructor
        // body, while the hooks and records still exist.
        if (&engine.Host() == this)
            engine.SetHost(nullptr);
    }
    // A default copy would skip SetHost: the engine would go on calling the original, and the
    // copy's records would stay as they were when copied.
    FakeRetailHost(const FakeRetailHost &) = delete;
    FakeRetailHost &operator=(const FakeRetailHost &) = delete;

    bool Answers(RetailHostCall call) const override
    {
        // The hooks are looked at on each call, so setting or emptying one in the middle of a test
        // changes the answer from then on. Command and SendKeys are true without a hook because
        // both have a fallback of their own below. A new optional call needs its case here as well
        // as its hook, or it is reported as unanswered.
        switch (call) {
        case RetailHostCall::Command:
        case RetailHostCall::SendKeys: return true;
        case RetailHostCall::PasswordText: return bool(OnPasswordText);
        case RetailHostCall::Confirm: return bool(OnConfirm);
        case RetailHostCall::Ask: return bool(OnAsk);
        case RetailHostCall::InputText: return bool(OnInputText);
        case RetailHostCall::GetPaymentData: return bool(OnGetPaymentData);
        case RetailHostCall::GetTransactionData: return bool(OnGetTransactionData);
        case RetailHostCall::PrintCoupon: return bool(OnPrintCoupon);
        case RetailHostCall::RegisterCollection: return bool(OnRegisterCollection);
        case RetailHostCall::SplitDiscount: return bool(OnSplitDiscount);
        case RetailHostCall::GetItemStock: return bool(OnGetItemStock);
        case RetailHostCall::ShowItemPrice: return bool(OnShowItemPrice);
        case RetailHostCall::CashMachinePay: return bool(OnCashMachinePay);
        }
        return false;
    }

    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        // This hook replaces the whole method, so nothing is recorded: codes(), sent(), boxes and
        // the display texts do not see a request it takes.
        if (OnCommand)
            return OnCommand(text, code, line);
        // Recorded before it is answered, so requests that a layer or answer sends from inside its
        // own reply come later in the list, in the order they were begun.
        requests.append({code, text});
        // The box's content is read from the engine, not from the request's text, and is stored
        // now because a later message may take its place.
        if (code == RetailRequest::ShowMessageBox)
            boxes.append(engine.DisplayMessage());
        // Only the first line is taken here; display2 keeps what the last ShowDisplayLine2 gave
        // it.
        if (code == RetailRequest::ShowDisplay)
            display1 = engine.DisplayMessage().Line1;
        if (code == RetailRequest::ShowDisplayLine1)
            display1 = text;
        if (code == RetailRequest::ShowDisplayLine2)
            display2 = text;
        // The first source that is set wins: layer, then answer, then the table. With layer set,
        // an entry such as answers[code] = 5 has no effect, and a 0 from the layer is final rather
        // than a reason to look further.
        if (layer)
            return layer->RetailCommand(text, code, line);
        if (answer)
            return answer(code, text);
        // value() looks the code up without inserting it, so the table holds only what the test
        // put there.
        return answers.value(code, 0);
    }
    bool SendKeys(const QString &keys) override
    {
        if (OnSendKeys)
            return OnSendKeys(keys);
        // Calls are joined with nothing between them: "1" followed by "23" leaves "123", so a test
        // cannot tell from typed where one call ended.
        typed += keys;
        return true;
    }

    // Calls a hook when the test set one, else gives the host's default answer.
#define FAKE_HOOK(name, base, ...) (name ? name(__VA_ARGS__) : TRetailHost::base(__VA_ARGS__))
    // The macro's fallback names TRetailHost explicitly, which makes the call non-virtual; a plain
    // call would come back to this override and recurse without end.
    QString PasswordText() override { return FAKE_HOOK(OnPasswordText, PasswordText); }
    bool StateChanging(RetailState s) override { return FAKE_HOOK(OnStateChanging, StateChanging, s); }
    bool StateChanged(RetailState s) override { return FAKE_HOOK(OnStateChanged, StateChanged, s); }
    bool Confirm(const T_RMessage &m) override { return FAKE_HOOK(OnConfirm, Confirm, m); }
    bool Ask(QString &t, qint32 k) override { return FAKE_HOOK(OnAsk, Ask, t, k); }
    bool InputText(const T_RMessage &m, QString &t, qint32 k) override { return FAKE_HOOK(OnInputText, InputText, m, t, k); }
    // The level goes out through the reference, so a hook must write it as well as return its
    // verdict; approveAs sets up such a hook.
    bool Authorize(qint32 &l) override { return FAKE_HOOK(OnAuthorize, Authorize, l); }
    bool GetPaymentData(qint32 k, TPayLineRec &l) override { return FAKE_HOOK(OnGetPaymentData, GetPaymentData, k, l); }
    bool GetTransactionData(qint32 &k) override { return FAKE_HOOK(OnGetTransactionData, GetTransactionData, k); }
    bool GetEditorCode(bool &f, QString &c) override { return FAKE_HOOK(OnGetEditorCode, GetEditorCode, f, c); }
    qint32 SelectRecord(QByteArray &r) override { return FAKE_HOOK(OnSelectRecord, SelectRecord, r); }
    qint32 ShowItemPrice(const QString &c, qint32 m, const TItemRec &i) override
    {
        return FAKE_HOOK(OnShowItemPrice, ShowItemPrice, c, m, i);
    }
    qint32 ScreenDisplayLine(qint32 l, const QString &t, qint32 a, qint32 b, double v, qint32 c, qint32 d,
                             const QString &t2) override
    {
        return FAKE_HOOK(OnScreenDisplayLine, ScreenDisplayLine, l, t, a, b, v, c, d, t2);
    }
    bool SaleLineChanged(qint32 &l) override { return FAKE_HOOK(OnSaleLineChanged, SaleLineChanged, l); }
    bool PaymentLineChanged(qint32 &l) override { return FAKE_HOOK(OnPaymentLineChanged, PaymentLineChanged, l); }
    // For the void calls both arms of the macro's conditional are void, which C++ allows, so one
    // macro serves them too.
    void CallerId(const QString &n, qint32 l) override { FAKE_HOOK(OnCallerId, CallerId, n, l); }
    void SplitDiscount(qint32 l, double p) override { FAKE_HOOK(OnSplitDiscount, SplitDiscount, l, p); }
    void OrdersPolling(qint32 m) override { FAKE_HOOK(OnOrdersPolling, OrdersPolling, m); }
    qint32 PrintCoupon(const QString &t, const QString &h) override { return FAKE_HOOK(OnPrintCoupon, PrintCoupon, t, h); }
    bool PrintLines(const TStrList &l) override { return FAKE_HOOK(OnPrintLines, PrintLines, l); }
    bool CashReport(T_RMessage &m, TStrList &l, qint32 k) override { return FAKE_HOOK(OnCashReport, CashReport, m, l, k); }
    qint32 FindItem(const QString &c, qint32 m, TItemRec &i) override { return FAKE_HOOK(OnFindItem, FindItem, c, m, i); }
    double GetItemStock(qint32 i) override { return FAKE_HOOK(OnGetItemStock, GetItemStock, i); }
    bool GetItemAttributes(const QString &b, qint32 r) override
    {
        return FAKE_HOOK(OnGetItemAttributes, GetItemAttributes, b, r);
    }
    qint32 FindCard(QByteArray &c) override { return FAKE_HOOK(OnFindCard, FindCard, c); }
    bool CheckCardLastUse(const QString &c, qint32 d) override { return FAKE_HOOK(OnCheckCardLastUse, CheckCardLastUse, c, d); }
    qint32 FindReceiptByBarcode(const QString &b) override
    {
        return FAKE_HOOK(OnFindReceiptByBarcode, FindReceiptByBarcode, b);
    }
    qint32 FindOrder(const QString &t, QByteArray &r) override { return FAKE_HOOK(OnFindOrder, FindOrder, t, r); }
    qint32 LoadOrder(const QString &t, QByteArray &r) override { return FAKE_HOOK(OnLoadOrder, LoadOrder, t, r); }
    TGiftVoucherCheck CheckGiftVoucher(const QString &b, double a) override
    {
        return FAKE_HOOK(OnCheckGiftVoucher, CheckGiftVoucher, b, a);
    }
    void ReleaseGiftVoucher(qint32 v) override { FAKE_HOOK(OnReleaseGiftVoucher, ReleaseGiftVoucher, v); }
    void KeepGiftVouchers(const QList<qint32> &v) override { FAKE_HOOK(OnKeepGiftVouchers, KeepGiftVouchers, v); }
    double GetCashTotal(qint32 u) override { return FAKE_HOOK(OnGetCashTotal, GetCashTotal, u); }
    qint32 GetCashState(qint32 k) override { return FAKE_HOOK(OnGetCashState, GetCashState, k); }
    bool LoadUserSecrets(qint32 u, QString &k, QString &s) override
    {
        return FAKE_HOOK(OnLoadUserSecrets, LoadUserSecrets, u, k, s);
    }
    bool GetDeviceError(qint32 &c, QString &t) override { return FAKE_HOOK(OnGetDeviceError, GetDeviceError, c, t); }
    bool RequestPayment(double a, QString &t1, QString &t2) override
    {
        return FAKE_HOOK(OnRequestPayment, RequestPayment, a, t1, t2);
    }
    bool RegisterCollection(const QString &d, double a) override
    {
        return FAKE_HOOK(OnRegisterCollection, RegisterCollection, d, a);
    }
    bool CloseEftBatch(qint32 t) override { return FAKE_HOOK(OnCloseEftBatch, CloseEftBatch, t); }
    bool CashMachinePay(double a) override { return FAKE_HOOK(OnCashMachinePay, CashMachinePay, a); }
    bool CashMachineAnswered() override { return FAKE_HOOK(OnCashMachineAnswered, CashMachineAnswered); }
    bool CashMachineFinish() override { return FAKE_HOOK(OnCashMachineFinish, CashMachineFinish); }
#undef FAKE_HOOK

    // Keeps order and repeats and drops the texts, so a test can compare a whole exchange with a
    // list of codes.
    QList<RetailRequest> codes() const
    {
        QList<RetailRequest> result;
        for (const auto &r : requests)
            result.append(r.first);
        return result;
    }

    // Looks back only as far as the last clear().
    bool sent(RetailRequest code) const { return codes().contains(code); }

    // Forgets what was recorded but leaves display1, display2, the answers, the layer and the
    // hooks, so a display text seen afterwards may date from before the call.
    void clear()
    {
        requests.clear();
        boxes.clear();
        typed.clear();
    }

    // An approver of the level who approves while approve is set; asked counts
    // the approvals asked for.
    void approveAs(qint32 level, const bool &approve, qint32 &asked)
    {
        // The level is copied, but approve and asked are held by reference: the test can flip
        // approve between two approvals, and both variables must live as long as the hook. Pass a
        // named variable for approve, since a literal true would be a temporary gone before the
        // hook runs.
        OnAuthorize = [level, &approve, &asked](qint32 &approver) {
            // Refusals count too, and the level is written either way: one refusal followed by one
            // approval adds 2 to asked.
            ++asked;
            approver = level;
            return approve;
        };
    }

    // Logs an operator in the way the log-in handler leaves the engine: the
    // operator's record in the state record, then the free till.
    void logIn(qint32 level)
    {
        // The order matters: the state record is copied after the move to Closed, so putting it
        // back does not undo that move, and the operator is in place before the till becomes Free.
        engine.SetState(RetailState::Closed);
        ArrangeStatus(engine.Receipt, [&](TStatusRec &s) {
            // Only the level varies between log-ins: logIn(1) followed by logIn(2) is the same
            // user 7 with another level, not a second operator.
            s.UserId = 7;
            s.ClerkCode.setText(QStringLiteral("0007"));
            // These are Greek letters, so a test comparing the name must not type the Latin ones
            // that look alike.
            s.ClerkName.setText(QStringLiteral("ΜΑΡΙΑ"));
            s.UserKey.setText(QString(64, u'A'));
            s.UserSalt.setText(QStringLiteral("SALTSALTSALTSALT"));
            s.UserLevel = level;
            s.ClerkNo = 3;
        });
        engine.SetState(RetailState::Free);
    }

    T_Retail &engine;
    // When set, requests go down this chain of layers (after being recorded).
    TRetailRequestLayer *layer = nullptr;
    // Each request's code and text in order of arrival; the line pointer passed to Command is not
    // kept.
    QList<std::pair<RetailRequest, QString>> requests;
    // One entry for each recorded ShowMessageBox, in the same order, so the second box belongs to
    // the second such request since clear().
    QList<T_RMessage> boxes;
    // One fixed answer for each code, whatever the text; use answer when the reply depends on the
    // text or changes from call to call.
    QMap<RetailRequest, qint32> answers;
    // When set, answers every request in place of the table.
    std::function<qint32(RetailRequest code, const QString &text)> answer;
    QString typed;
    QString display1;
    QString display2;

    // The hooks a test sets; an unset hook is a window without that answer.
    std::function<qint32(const QString &text, RetailRequest code, const TRetailRequestLine *line)> OnCommand;
    // A hook set here takes the keys instead of typed, which then stays unchanged.
    std::function<bool(const QString &keys)> OnSendKeys;
    std::function<QString()> OnPasswordText;
    std::function<bool(RetailState)> OnStateChanging;
    std::function<bool(RetailState)> OnStateChanged;
    std::function<bool(const T_RMessage &)> OnConfirm;
    std::function<bool(QString &, qint32)> OnAsk;
    std::function<bool(const T_RMessage &, QString &, qint32)> OnInputText;
    // Non-const reference parameters in these hooks are how results get back to the engine, so a
    // hook that only returns true leaves the caller's variable as it was.
    std::function<bool(qint32 &)> OnAuthorize;
    std::function<bool(qint32, TPayLineRec &)> OnGetPaymentData;
    std::function<bool(qint32 &)> OnGetTransactionData;
    std::function<bool(bool &, QString &)> OnGetEditorCode;
    std::function<qint32(QByteArray &)> OnSelectRecord;
    std::function<qint32(const QString &, qint32, const TItemRec &)> OnShowItemPrice;
    std::function<qint32(qint32, const QString &, qint32, qint32, double, qint32, qint32, const QString &)>
        OnScreenDisplayLine;
    std::function<bool(qint32 &)> OnSaleLineChanged;
    std::function<bool(qint32 &)> OnPaymentLineChanged;
    std::function<void(const QString &, qint32)> OnCallerId;
    std::function<void(qint32, double)> OnSplitDiscount;
    std::function<void(qint32)> OnOrdersPolling;
    std::function<qint32(const QString &, const QString &)> OnPrintCoupon;
    std::function<bool(const TStrList &)> OnPrintLines;
    // Both the message and the list are passed by reference for the hook to fill; the return value
    // is separate from them.
    std::function<bool(T_RMessage &, TStrList &, qint32)> OnCashReport;
    std::function<qint32(const QString &, qint32, TItemRec &)> OnFindItem;
    std::function<double(qint32)> OnGetItemStock;
    std::function<bool(const QString &, qint32)> OnGetItemAttributes;
    std::function<qint32(QByteArray &)> OnFindCard;
    std::function<bool(const QString &, qint32)> OnCheckCardLastUse;
    std::function<qint32(const QString &)> OnFindReceiptByBarcode;
    std::function<qint32(const QString &, QByteArray &)> OnFindOrder;
    std::function<qint32(const QString &, QByteArray &)> OnLoadOrder;
    std::function<TGiftVoucherCheck(const QString &, double)> OnCheckGiftVoucher;
    std::function<void(qint32)> OnReleaseGiftVoucher;
    std::function<void(const QList<qint32> &)> OnKeepGiftVouchers;
    std::function<double(qint32)> OnGetCashTotal;
    std::function<qint32(qint32)> OnGetCashState;
    std::function<bool(qint32, QString &, QString &)> OnLoadUserSecrets;
    std::function<bool(qint32 &, QString &)> OnGetDeviceError;
    std::function<bool(double, QString &, QString &)> OnRequestPayment;
    std::function<bool(const QString &, double)> OnRegisterCollection;
    std::function<bool(qint32)> OnCloseEftBatch;
    std::function<bool(double)> OnCashMachinePay;
    std::function<bool()> OnCashMachineAnswered;
    std::function<bool()> OnCashMachineFinish;
};
