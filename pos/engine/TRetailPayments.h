#pragma once

#include "RetailRecords.h"
#include "TRetailConductorServices.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// A pay mode of the station, as the station set-up loads it.
struct TPayModeRec
{
    qint32 Id = 0;
    qint32 Code = 0;
    QString Name;
    double Rate = 1.0;      // amount in the pay mode's currency = local amount x rate
    qint32 DeviceNo = 0;    // payment number on the fiscal device; 0 follows the pay kind
    qint32 VoidKind = 0;
    qint32 PayKind = 0;     // 41 cash, 42 card, 43 to 46 the others
    qint32 CarrierGroup = 0; // the code-table entry whose entries are its carriers; 0 none
    qint32 RequestKind = 0; // data asked: 0 none, 1 credit card, 2 customer data, 3 credit coupon
    qint32 Flag = 0;        // bit 0: may be over-tendered and gives change
    bool EnablePos = false; // card payments go through the electronic payment request
    qint32 EftTerminal = 0; // card terminal 1 or 2; 0 none
    bool Preloaded = false;
};

// One entry of the station's code tables (coupons of the receipt total, transaction texts).
struct TPosTableEntry
{
    qint32 Id = 0;
    qint32 TableNo = 0;
    qint32 Type = 0;
    QString Code;
    QString Description;
};

// What a card terminal or cash machine asked for a payment answered.
enum class TPaymentAnswer {
    Taken,    // charged, or the cash counted in
    NotTaken, // refused, or nothing done
    Unknown,  // no answer came: it may have taken the money
};

class TRetailFiscal;
class TRetailJournal;
class TRetailReceipt;
class TRetailClosing;
class TRetailSession;

// What the cashier typed into a payment line's row in the window.
struct TPaymentLineEdit
{
    double CurrencyAmount = 0.0; // PT_CURRVALUE
    double Amount = 0.0;         // PT_VALUE
    qint32 PmId = 0;
    qint32 PmCode = 0;
    double Rate = 0.0;           // CUR_BALANCE
};

// A cash-transaction series: the document series and pay mode a till movement of
// its kind (1 opening, 2 deposit, 3 withdrawal, 4 closing) is stored with.
struct TCashSeries
{
    qint32 Id = 0;
    QString Description;
    qint32 SeriesId = 0;
    qint32 Kind = 0;
    qint32 PayModeId = 0;
};

// What the payments need of the engine besides what every part that runs
// commands needs. The engine implements it.
class TRetailPaymentsServices : public TRetailConductorServices
{
public:
    virtual QString AmountText(double value) const = 0;
    // Whether a receipt of total 0 may not be paid.
    virtual bool ZeroTotalForbidden() const = 0;
    // The receipt's total printed before its first payment; false when the device refuses.
    virtual bool PrintTotal() = 0;
    // The committed payment line shown.
    virtual void ShowPaymentLine(const TPayLineRec &line) = 0;

protected:
    ~TRetailPaymentsServices() = default;
};

// The payments of the receipt and the till's cash: the payment keys, the payment
// lines from their proposal to their commit (carrier, card data, card terminal,
// cash machine), the till's cash movements and the day's closing. It owns the
// station's payment settings (its pay modes, which the set-up fills, how the
// device's payment numbers and the payment key's proposal are chosen, the change
// limit, the cash series) and the provider's texts of the last card payment, which
// go with the card terminal's requests and the payment lines to the device.
// Why a till movement may not run in the operator's shift, in words, for the
// cash state of the window's check (1 opened already, 2 or 4 closed already, 3 not
// opened); empty for 0.
QString CashStateRefusal(qint32 state);

class TRetailPayments
{
public:
    TRetailPayments(TRetailPaymentsServices &engine, TRetailReceipt &receipt, TRetailFiscal &fiscal,
                    TRetailJournal &journal, TRetailSession &session, TRetailClosing &closing)
        : m_engine(engine)
        , m_receipt(receipt)
        , m_fiscal(fiscal)
        , m_journal(journal)
        , m_session(session)
        , m_closing(closing)
    {
    }
    TRetailPayments(const TRetailPayments &) = delete;
    TRetailPayments &operator=(const TRetailPayments &) = delete;

    // Payments and closing. Pay takes a pay-mode code, -1 for the first cash
    // mode or -2 for the first card mode.
    void Pay(qint32 code);
    void PaymentCommand(const QString &command);
    void PrePay(const QString &command);
    void CloseReceiptCommand();
    bool CommitPayment(bool force);
    void PreparePaymentLine();
    void LeavePayment();
    // Drops every payment line; the vouchers they held go back.
    void DropPayments();
    // A recovered receipt pays with a voucher only while this till's hold of it
    // stands: each payment whose hold went (released by the back office while the
    // till was stopped) is dropped before anything is stored, the journal written
    // anew and the cashier told; the rest is asked as for any unpaid receipt.
    void DropVouchersNoLongerHeld();
    // Before the receipt's end reaches the device: every voucher its payments hold
    // still held by this till (its guard taken again where it went with the
    // connection). A payment whose hold went (released while the till had no
    // connection) is dropped as at a recovery, a device that printed it already has
    // its receipt voided and the whole receipt goes to it at closing; false then,
    // and the rest is asked.
    bool VouchersStillHeld();
    void RecalcPaid();
    // Payment line n (1 to the number of lines) takes what the cashier typed
    // into its row when the window accepts the change (PaymentLineChanged);
    // refused, it stays as it was and false is returned.
    bool ChangePaymentLine(qint32 n, const TPaymentLineEdit &edit);
    // A payment whose card terminal or cash machine was asked and whose answer
    // never came (it went silent, the till stopped while it decided), named for
    // the cashier with its pay mode, amount, terminal and time: the card terminal
    // is asked by the payment's reference where it can tell; else the cashier
    // answers from the terminal's slip or the cash machine. True when taken.
    bool SettleAsked(const TPayLineRec &payment);

    // Till cash and day closing.
    void CashFunction(qint32 kind);
    void DayClosing(qint32 step);

    // The pay mode of code; -1 names the first cash mode, -2 the first card mode.
    // Null when there is none.
    const TPayModeRec *FindPayMode(qint32 code) const;
    // Gives line the pay mode of code (its name, rate, kinds and device number);
    // false when there is none.
    bool ApplyPayMode(TPayLineRec &line, qint32 code) const;

    // The station's pay modes (the set-up fills them).
    const std::vector<TPayModeRec> &PayModes() const { return m_payModes; }
    void SetPayModes(std::vector<TPayModeRec> modes) { m_payModes = std::move(modes); }
    void AddPayMode(const TPayModeRec &mode) { m_payModes.push_back(mode); }
    // The device payment number is always the station's own.
    bool ZeroPay() const { return m_zeroPay; }
    void SetZeroPay(bool zeroPay) { m_zeroPay = zeroPay; }
    // A new receipt: the payment key proposes nothing yet.
    void StartReceipt() { m_proposeRemainder = false; }
    // The card request a payment line goes to the device with (SendPaymentLine):
    // its terminal and the provider's texts of the last card payment asked.
    TCardTerminalRequest CardRequest(const TPayLineRec &payment) const;
    // The till's cash movements: the opening amount when none is typed (below 1
    // none), the cash-desk account they are stored to (-1 no movements) and the
    // series of each kind.
    void SetDefaultCashOpening(qint32 amount) { m_defaultCashOpen = amount; }
    void SetCashDeskAccount(qint32 account) { m_cashSeriesUser = account; }
    void SetCashSeries(std::vector<TCashSeries> series) { m_cashSeries = std::move(series); }
    void AddCashSeries(const TCashSeries &series) { m_cashSeries.push_back(series); }

private:
    TRetailPaymentsServices &m_engine;
    TRetailReceipt &m_receipt;
    TRetailFiscal &m_fiscal;
    TRetailJournal &m_journal;
    TRetailSession &m_session;
    // The receipt's end once it is paid or closed, and the store of a till movement.
    TRetailClosing &m_closing;

    std::vector<TPayModeRec> m_payModes;
    bool m_zeroPay = false;
    bool m_proposeRemainder = false; // a payment key without input proposes the remainder first
    qint32 m_maxChange = 500;        // the most change a payment that gives change may leave
    // The payment provider's texts of the last card payment asked (RequestPayment).
    QString m_eftText1;
    QString m_eftText2;
    qint32 m_defaultCashOpen = 0;
    qint32 m_cashSeriesUser = 0;
    std::vector<TCashSeries> m_cashSeries;

    double Remaining() const;
    bool AskCarrier(TPayLineRec &line, const TPayModeRec &mode);
    bool CheckPaymentData(TPayLineRec &line);
    TPaymentAnswer RunElectronicPayment(TPayLineRec &line);
    // Asks the card terminal or cash machine for the payment numbered index with
    // take: the journal holds the payment as asked first and the answer after;
    // an answer that never came is settled. True when the money was taken.
    bool TakePayment(std::size_t index, const std::function<TPaymentAnswer()> &take);
    // The voucher of a coupon payment checked and held for the line, or the cashier
    // told why not.
    bool HoldGiftVoucher(TPayLineRec &line);
    // The voucher payments whose hold went, by index, last first; their coupons' codes.
    std::vector<std::size_t> VouchersGone(QStringList &codes) const;
    // Drops the payments at indexes (last first) and tells the cashier why (why: when
    // the hold went).
    void DropVoucherPayments(const std::vector<std::size_t> &indexes, const QStringList &codes, const QString &why);
    // A line that is dropped or taken again gives back the voucher it held.
    void GiveBackGiftVoucher(TPayLineRec &line);
};
