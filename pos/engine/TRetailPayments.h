#pragma once

#include "RetailRecords.h"

#include <QString>
#include <QtGlobal>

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

class T_Retail;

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

// The payments of the receipt and the till's cash: the payment keys, the payment
// lines from their proposal to their commit (carrier, card data, card terminal,
// cash machine), the till's cash movements and the day's closing. It owns the
// station's payment settings (its pay modes, which the set-up fills, how the
// device's payment numbers and the payment key's proposal are chosen, the change
// limit, the cash series) and the last card payment's result on its way from the
// request layer to its payment line.
class TRetailPayments
{
public:
    explicit TRetailPayments(T_Retail &engine) : m_engine(engine) {}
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
    void RecalcPaid();
    // Payment line n (1 to the number of lines) takes what the cashier typed
    // into its row when the window accepts the change (PaymentLineChanged);
    // refused, it stays as it was and false is returned.
    bool ChangePaymentLine(qint32 n, const TPaymentLineEdit &edit);

    // Till cash and day closing.
    void CashFunction(qint32 kind);
    void DayClosing(qint32 step);

    // The pay mode of code; -1 names the first cash mode, -2 the first card mode.
    // Null when there is none.
    const TPayModeRec *FindPayMode(qint32 code) const;
    // Gives line the pay mode of code (its name, rate, kinds and device number);
    // false when there is none.
    bool ApplyPayMode(TPayLineRec &line, qint32 code) const;

    std::vector<TPayModeRec> PayModes;
    bool ZeroPay = false;           // the device payment number is always the station's own
    bool ProposeRemainder = false;  // a payment key without input proposes the remainder first
    // The result of the last card payment, copied into its payment line.
    TCardPaymentResult LastCardPayment;
    qint32 MaxChange = 500;         // the most change a payment that gives change may leave
    qint32 EftTerminal = 0; // card terminal of the card payment under way, 1 or 2; other values: none
    // The card terminal's texts of the card payment under way.
    QString EftText1;
    QString EftText2;
    qint32 DefaultCashOpen = 0;     // the till's opening amount when none is typed; below 1 none
    qint32 CashSeriesUser = 0;      // the cash-desk account of the till movements; -1 no movements
    std::vector<TCashSeries> CashSeries;

private:
    T_Retail &m_engine;

    double Remaining() const;
    bool AskCarrier(TPayLineRec &line, const TPayModeRec &mode);
    bool CheckPaymentData(TPayLineRec &line);
    bool RunElectronicPayment(TPayLineRec &line);
};
