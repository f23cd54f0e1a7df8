#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

namespace fb {
class Transaction;
}

// A receipt an on-line cash register rings, as the host keeps it until the
// register reports its end, and its storing as a sales receipt (RECEIPT,
// ITEMSALE, PAYMENT) numbered from CRSEQUENCE.

// One line the register reported.
struct TOnlineSaleLine
{
    qint32 Kind = 0; // IS_KIND: 0 sale, 1 void, 2 discount, 3 return, 4 markup, 5 coupon
    QString Barcode;
    qint32 PriceId = 0;
    qint32 ItemId = 0;
    QString VatCode;
    double VatRate = 0.0; // VAT_DATA
    double Quantity = 0.0;
    double Price = 0.0;
    double Value = 0.0;    // IS_VALUE
    double NetValue = 0.0; // IS_NETVALUE
    double Disc = 0.0;     // IS_DISC
    double DiscP = 0.0;    // IS_DISCP
};

// One payment: PK_ID 41 cash, 42 card, 43 cheque.
struct TOnlinePayment
{
    qint32 PkId = 41;
    double Value = 0.0;
};

// A present or bonus given with the receipt (a RECEIPTPRESENT row).
struct TOnlinePresent
{
    qint32 PresentId = 0;
    qint32 BonusId = 0;
    QString Description;
};

// The receipt with everything its rows take.
struct TOnlineReceipt
{
    qint32 RcId = 0; // the number proposed at opening; the store takes it anew
    qint32 RcPos = 0;
    qint32 RegisterNo = 0; // CR_NO of its numbering row
    QDate Date;
    QTime Time;
    QString Number; // RC_NO as the register gave it
    qint32 Operator = 0;
    qint32 AccId = 0;
    qint32 DsId = 0;
    qint32 PaId = 0;
    double Value = 0.0;
    QString CardNo;
    double PtDeb = 0.0, PtDeb2 = 0.0, PtCred = 0.0, PtCred2 = 0.0;
    std::array<double, 9> TotNV{}; // element k: category k (1..8)
    std::array<double, 9> TotFV{};
    std::vector<TOnlineSaleLine> Lines;
    std::vector<TOnlinePayment> Payments;
    std::vector<TOnlinePresent> Presents;
    // The receipt counts as a visit of its card (RC_CARDCNT "T"); the card
    // totals of the database count the visit when the receipt is stored.
    bool CountVisit = false;
};

// Spreads a subtotal discount or markup x over the lines: totalAfter is the
// receipt total with x; each line but those of kind 6 gets its share of the
// change, rounded to the currency, and the last line absorbs the rounding.
void SpreadSubtotalAdjustment(std::vector<TOnlineSaleLine> &lines, double totalAfter, double x);

// The VAT category (1..8) of a line, 0 when its code has none.
using TVatCategoryOf = std::function<int(const QString &vatCode)>;

// Gross and net per VAT category from the lines (rates[k] the rate of category
// k), and each line's net value as its share of its category's net, so that
// the lines of a category add up exactly to it. TotNV and TotFV of the
// receipt get the nets and the VAT amounts.
void SpreadNetValues(TOnlineReceipt &receipt, const std::array<double, 9> &rates, const TVatCategoryOf &categoryOf);

// The next RC_ID of a register as CRSEQUENCE holds it now (1 without a row).
qint32 PeekReceiptNumber(fb::Transaction &transaction, qint32 registerNo);

// Stores the receipt in one unit on the transaction (started here when it is
// not): takes its number anew from CRSEQUENCE (into receipt.RcId), writes the
// header, lines and payments (posted into the period totals by the switches)
// and the presents, and commits. On any failure everything is
// rolled back and the error goes on to the caller; the receipt keeps its
// rows for another try.
void StoreOnlineReceipt(fb::Transaction &transaction, TOnlineReceipt &receipt);
