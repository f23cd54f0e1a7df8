#pragma once

#include "RetailCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class T_Retail;
class TStrList;
struct T_RMessage;
struct TItemRec;
struct TPayLineRec;
struct TRetailRequestLine;

// The answer to a gift voucher offered as a payment: held for the receipt, or why not.
struct TGiftVoucherCheck
{
    enum class Outcome {
        Held,       // held for this receipt's payment: no other payment takes it meanwhile
        Invalid,    // unknown, used, of another campaign or the campaign not valid today
        InUse,      // held for a payment of another receipt (Holder: that till, empty while its hold is under way)
        AboveWorth, // the amount is more than the voucher is worth (Worth)
    };
    Outcome Result = Outcome::Invalid;
    qint32 Id = -1;     // GVB_ID of the voucher held
    double Worth = 0.0; // what it pays at most: its kept balance, else its campaign's value
    QString Holder;
};

// The calls whose absence the engine notices: without the host's answer it skips
// the step around them (the prompt and state of a dialog, the typed key, the
// question before a split discount) rather than taking a default answer.
enum class RetailHostCall {
    Command,
    SendKeys,
    PasswordText,
    Confirm,
    Ask,
    InputText,
    GetPaymentData,
    GetTransactionData,
    PrintCoupon,
    RegisterCollection,
    SplitDiscount,
    GetItemStock,
    ShowItemPrice,
    CashMachinePay, // a cash machine counts the cash in
};

// What the sales engine asks of the window it runs in. The sales windows
// implement it (one per process, attached with T_Retail::SetHost); every call has
// a do-nothing default, the answer the engine takes when no window gives one.
class TRetailHost
{
public:
    virtual ~TRetailHost() = default;

    // Whether the host answers the call at all (see RetailHostCall); the calls
    // not listed there need no such question, their default is their absence.
    virtual bool Answers(RetailHostCall) const { return false; }

    // ---- Requests, keys and state ----
    // The window's answer to a numbered request; line is the sale or payment
    // line SendSaleLine or SendPaymentLine sends, null for every other request.
    virtual qint32 Command(const QString &, RetailRequest, const TRetailRequestLine *) { return 0; }
    // The typed keys, into the window's focused control.
    virtual bool SendKeys(const QString &) { return false; }
    // The password as a log-in dialog holds it, letters as typed; without it the
    // password step reads the typed key codes, which know only capitals.
    virtual QString PasswordText() { return {}; }
    // Before the state changes: false keeps the old state.
    virtual bool StateChanging(RetailState) { return true; }
    // After the state changed from the state given.
    virtual bool StateChanged(RetailState) { return false; }

    // ---- Asking the cashier ----
    virtual bool Confirm(const T_RMessage &) { return false; }
    virtual bool Ask(QString &, qint32) { return false; }
    virtual bool InputText(const T_RMessage &, QString &, qint32) { return false; }
    // A supervisor's approval; level is the approver's level.
    virtual bool Authorize(qint32 &) { return false; }
    // The data a pay mode asks for (1 credit card, 2 customer data, 3 credit coupon).
    virtual bool GetPaymentData(qint32, TPayLineRec &) { return false; }
    // The data a transaction type asks for (1 the customer text, 2 the discount).
    virtual bool GetTransactionData(qint32 &) { return false; }
    // The code in the window's own editor, when it has one (found).
    virtual bool GetEditorCode(bool &, QString &) { return false; }
    // The customer look-up (a TCustomerSearch): 1 found, 2 unknown, 3 not confirmed.
    virtual qint32 SelectRecord(QByteArray &) { return 0; }

    // ---- Showing ----
    virtual qint32 ShowItemPrice(const QString &, qint32, const TItemRec &) { return 0; }
    // The customer screen's line (line -1 the item, 0 cleared, -2 the total).
    virtual qint32 ScreenDisplayLine(qint32, const QString &, qint32, qint32, double, qint32, qint32, const QString &)
    {
        return 0;
    }
    // The sale or payment line numbered line (1-based; 0 the last) changed.
    virtual bool SaleLineChanged(qint32 &) { return true; }
    virtual bool PaymentLineChanged(qint32 &) { return true; }
    virtual void CallerId(const QString &, qint32) { }
    // A discount shared out over the materials of line (-1 the whole receipt).
    virtual void SplitDiscount(qint32, double) { }
    // The order polling: 1 on, 0 off.
    virtual void OrdersPolling(qint32) { }

    // ---- Printing ----
    // Prints a coupon and asks the cashier whether it came out: mrYes done,
    // mrCancel given up, any other answer prints it again.
    virtual qint32 PrintCoupon(const QString &, const QString &) { return 0; }
    virtual bool PrintLines(const TStrList &) { return false; }
    // The lines of a cash report of the kind given.
    virtual bool CashReport(T_RMessage &, TStrList &, qint32) { return false; }

    // ---- Looking up ----
    // 1 found; mode 1 the exact code, else the codes it starts.
    virtual qint32 FindItem(const QString &, qint32, TItemRec &) { return -1; }
    virtual double GetItemStock(qint32) { return 0.0; }
    // Whether the barcode's item is left out of the bonus rule numbered.
    virtual bool GetItemAttributes(const QString &, qint32) { return false; }
    // The loyalty card (a card request): 1 found, 2 unknown, 3 checked offline.
    virtual qint32 FindCard(QByteArray &) { return 0; }
    // True when the card's previous bonus is recent enough for a rule of that period.
    virtual bool CheckCardLastUse(const QString &, qint32) { return false; }
    // A receipt's barcode: 1 recall, 8 recall as a copy, other numbers why not; -1 none.
    virtual qint32 FindReceiptByBarcode(const QString &) { return -1; }
    // An order by its number: 1 found, 0 not found; -1 no order search.
    virtual qint32 FindOrder(const QString &, QByteArray &) { return -1; }
    virtual qint32 LoadOrder(const QString &, QByteArray &) { return 0; }
    // Checks the gift voucher of a code for a payment of the amount (local
    // currency) and holds it for the receipt at once. The store uses the vouchers
    // the receipt's payments hold when it stores the receipt (request 58) and gives
    // them back when it is voided.
    virtual TGiftVoucherCheck CheckGiftVoucher(const QString &, double) { return {}; }
    // Gives back the voucher held for a payment line that was dropped.
    virtual void ReleaseGiftVoucher(qint32) { }
    // Whether this till's hold of the voucher still stands (the back office may
    // have released it while the till was stopped); without a window it does.
    virtual bool GiftVoucherHeld(qint32) { return true; }
    // At start, once the journal's receipt is resolved: the vouchers its payments
    // hold; every other voucher this till holds is given back.
    virtual void KeepGiftVouchers(const QList<qint32> &) { }
    virtual double GetCashTotal(qint32) { return 0.0; }
    virtual qint32 GetCashState(qint32) { return 0; }
    // As a receipt opens, with the number the device gave it: why the receipt may
    // not open, when the series it is stored in holds that number already; empty
    // when it may. The number found taken is spent: the device never gives it again.
    virtual QString TakenReceiptNumber() { return {}; }
    // Why the last store of a receipt (request 57 or 58) did not store it, in
    // words; empty when it stored it or the window does not say.
    virtual QString StoreRefusal() { return {}; }
    // Why the receipt, as its lines stand (the one being entered with them), could
    // not be sent to the tax platform, in words; empty when it could or the window
    // does not say. closing: at the subtotal, when the receipt is to be paid.
    virtual QString PlatformRefusal(bool) { return {}; }
    // Reads an operator's stored password key and salt from USERS by USER_ID; the
    // journal never keeps them, so a recovered receipt gets them back from here.
    virtual bool LoadUserSecrets(qint32, QString &, QString &) { return false; }

    // ---- Devices ----
    virtual bool GetDeviceError(qint32 &, QString &) { return false; }
    // The provider's signature of a card payment of the amount: its two texts,
    // which go with the card payment to the terminal and the device.
    virtual bool RequestPayment(double, QString &, QString &) { return true; }
    virtual bool RegisterCollection(const QString &, double) { return false; }
    virtual bool CloseEftBatch(qint32) { return true; }
    virtual bool CashMachinePay(double) { return true; }
    // After CashMachinePay answered false: whether that is certain; false when
    // the machine was asked and its answer never came (it may have the cash).
    virtual bool CashMachineAnswered() { return true; }
    virtual bool CashMachineFinish() { return true; }
};

// A host that stands in front of the engine's host for a while (a dialog that
// takes the request channel and the typed keys): every call it does not take
// goes on to the host below it. Overlays may end in any order: the engine keeps
// them in the order they came and takes out the one that ends, wherever it is.
class TRetailHostOverlay : public TRetailHost
{
public:
    // Stands in front of the engine's host from now on (no engine: nothing).
    explicit TRetailHostOverlay(T_Retail *engine);
    ~TRetailHostOverlay() override;
    TRetailHostOverlay(const TRetailHostOverlay &) = delete;
    TRetailHostOverlay &operator=(const TRetailHostOverlay &) = delete;

    // Steps out of the engine's way for good; a call it still gets answers nothing.
    void Withdraw();
    // The host the calls it does not take go to.
    TRetailHost &Below() const;

    bool Answers(RetailHostCall call) const override { return Below().Answers(call); }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        return Below().Command(text, code, line);
    }
    bool SendKeys(const QString &keys) override { return Below().SendKeys(keys); }
    QString PasswordText() override { return Below().PasswordText(); }
    bool StateChanging(RetailState state) override { return Below().StateChanging(state); }
    bool StateChanged(RetailState state) override { return Below().StateChanged(state); }
    bool Confirm(const T_RMessage &message) override { return Below().Confirm(message); }
    bool Ask(QString &text, qint32 kind) override { return Below().Ask(text, kind); }
    bool InputText(const T_RMessage &message, QString &text, qint32 kind) override
    {
        return Below().InputText(message, text, kind);
    }
    bool Authorize(qint32 &level) override { return Below().Authorize(level); }
    bool GetPaymentData(qint32 kind, TPayLineRec &line) override { return Below().GetPaymentData(kind, line); }
    bool GetTransactionData(qint32 &kind) override { return Below().GetTransactionData(kind); }
    bool GetEditorCode(bool &found, QString &code) override { return Below().GetEditorCode(found, code); }
    qint32 SelectRecord(QByteArray &record) override { return Below().SelectRecord(record); }
    qint32 ShowItemPrice(const QString &code, qint32 mode, const TItemRec &item) override
    {
        return Below().ShowItemPrice(code, mode, item);
    }
    qint32 ScreenDisplayLine(qint32 line, const QString &text, qint32 a, qint32 b, double amount, qint32 c, qint32 d,
                             const QString &text2) override
    {
        return Below().ScreenDisplayLine(line, text, a, b, amount, c, d, text2);
    }
    bool SaleLineChanged(qint32 &line) override { return Below().SaleLineChanged(line); }
    bool PaymentLineChanged(qint32 &line) override { return Below().PaymentLineChanged(line); }
    void CallerId(const QString &number, qint32 line) override { Below().CallerId(number, line); }
    void SplitDiscount(qint32 line, double percent) override { Below().SplitDiscount(line, percent); }
    void OrdersPolling(qint32 mode) override { Below().OrdersPolling(mode); }
    qint32 PrintCoupon(const QString &text, const QString &title) override { return Below().PrintCoupon(text, title); }
    bool PrintLines(const TStrList &lines) override { return Below().PrintLines(lines); }
    bool CashReport(T_RMessage &message, TStrList &lines, qint32 kind) override
    {
        return Below().CashReport(message, lines, kind);
    }
    qint32 FindItem(const QString &code, qint32 mode, TItemRec &item) override
    {
        return Below().FindItem(code, mode, item);
    }
    double GetItemStock(qint32 itemId) override { return Below().GetItemStock(itemId); }
    bool GetItemAttributes(const QString &barcode, qint32 rule) override
    {
        return Below().GetItemAttributes(barcode, rule);
    }
    qint32 FindCard(QByteArray &card) override { return Below().FindCard(card); }
    bool CheckCardLastUse(const QString &code, qint32 days) override { return Below().CheckCardLastUse(code, days); }
    qint32 FindReceiptByBarcode(const QString &barcode) override { return Below().FindReceiptByBarcode(barcode); }
    qint32 FindOrder(const QString &text, QByteArray &record) override { return Below().FindOrder(text, record); }
    qint32 LoadOrder(const QString &text, QByteArray &record) override { return Below().LoadOrder(text, record); }
    TGiftVoucherCheck CheckGiftVoucher(const QString &barcode, double amount) override
    {
        return Below().CheckGiftVoucher(barcode, amount);
    }
    void ReleaseGiftVoucher(qint32 voucherId) override { Below().ReleaseGiftVoucher(voucherId); }
    bool GiftVoucherHeld(qint32 voucherId) override { return Below().GiftVoucherHeld(voucherId); }
    void KeepGiftVouchers(const QList<qint32> &voucherIds) override { Below().KeepGiftVouchers(voucherIds); }
    double GetCashTotal(qint32 user) override { return Below().GetCashTotal(user); }
    qint32 GetCashState(qint32 kind) override { return Below().GetCashState(kind); }
    QString TakenReceiptNumber() override { return Below().TakenReceiptNumber(); }
    QString StoreRefusal() override { return Below().StoreRefusal(); }
    QString PlatformRefusal(bool closing) override { return Below().PlatformRefusal(closing); }
    bool LoadUserSecrets(qint32 userId, QString &key, QString &salt) override
    {
        return Below().LoadUserSecrets(userId, key, salt);
    }
    bool GetDeviceError(qint32 &code, QString &text) override { return Below().GetDeviceError(code, text); }
    bool RequestPayment(double amount, QString &text1, QString &text2) override
    {
        return Below().RequestPayment(amount, text1, text2);
    }
    bool RegisterCollection(const QString &document, double amount) override
    {
        return Below().RegisterCollection(document, amount);
    }
    bool CloseEftBatch(qint32 terminal) override { return Below().CloseEftBatch(terminal); }
    bool CashMachinePay(double amount) override { return Below().CashMachinePay(amount); }
    bool CashMachineAnswered() override { return Below().CashMachineAnswered(); }
    bool CashMachineFinish() override { return Below().CashMachineFinish(); }

private:
    friend class T_Retail;
    T_Retail *m_engine = nullptr; // the engine it stands in front of; null once withdrawn
};
