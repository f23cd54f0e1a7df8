#pragma once

#include "DocumentModel.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

// The arithmetic of a document with item lines, without any window: the line
// price by the series' source, a line's values and units, a typed line value
// turned into a discount or a quantity, the totals pass with its eight VAT slots,
// the payable / discount / percent cycle, the slot redistribution after the VAT
// analysis, the cascaded discount, the payment sums and the document barcode.
// The document form copies field values into these structs, calls, and writes
// back the fields that changed (by more than 0.0001).

// The decimals every step rounds to (CURRENCY_, PRICE_, QUANT_, DISC_DECIMALS).
struct TCalcDecimals
{
    int Currency = 2;
    int Price = 2;
    int Quant = 0;
    int Disc = 2;
};

// The decimals of the program's settings (AppSettings()).
TCalcDecimals ProgramCalcDecimals();

// Where the automatic line price comes from (PriceSource).
enum class TPriceSource : int {
    None = 0,              // no automatic price
    RetailWithVat = 1,     // IP_PRICE, VAT included
    RetailAsNet = 2,       // IP_PRICE used as a net price
    Wholesale = 3,         // IP_WHPRICE
    LastCost = 4,          // IT_COST of the cost procedure
    StandardCost = 5,      // the line's SUGGCOST
    LastPurchaseGross = 6, // IS_PRICE of the latest purchase line
    RetailNetOfVat = 7,    // IP_PRICE net of the looked-up rate
    SuggestedRetail = 8,   // IT_SUGGPRICE
};

// The price source of a series' DS_FLAG (first match) for the series' kind. A series
// with none of the price boxes ticked takes the retail price with VAT when its kind is
// production (DK_TYPE 9) or the till's retail receipt (DK_ID 0), as the till prices
// the receipts of that kind; no automatic price otherwise.
TPriceSource PriceSourceOf(int dsFlag, const TDocKind &kind);
// The VAT-inclusive-price flag of the form: source 1 or 8 on a sales kind.
bool VatInclusiveFlag(TPriceSource source, int dkType);
// Whether the line prices include VAT: the flag, or the header kind 180
// (production) or 59 with source 1.
bool LinePricesIncludeVat(bool vatInclusiveFlag, int headerKindId, TPriceSource source);

// The values an automatic price may come from; the form fills those the source reads.
struct TPriceCandidates
{
    double Price = 0;             // PRICE (IP_PRICE of the looked-up barcode)
    double WhPrice = 0;           // WHPRICE
    double LastCost = 0;          // IT_COST of ITEMCOST
    double SuggCost = 0;          // SUGGCOST of the line
    double LastPurchasePrice = 0; // the latest purchase line's IS_PRICE
    double VatData = 0;           // the looked-up VAT_DATA
    double SuggPrice = 0;         // IT_SUGGPRICE
};

// The steps that set IS_PRICE when an item is chosen: the barcode step (IP_ID)
// sets it for sources 0-2, the item step (IT_ID) for sources 0 and 3-8.
bool BarcodeStepSetsPrice(TPriceSource source);
bool ItemStepSetsPrice(TPriceSource source);
// The automatic price of a source (0 for source 0).
double AutomaticLinePrice(TPriceSource source, const TPriceCandidates &candidates, const TCalcDecimals &decimals);

// The header values a line's calculation reads.
struct TLineContext
{
    bool PricesIncludeVat = false;   // LinePricesIncludeVat
    double HeaderDiscP = 0;          // RC_DISCP
    std::optional<int> VatFlag;      // RC_VATFLAG; 0 exempt, 2 reduced rate
    TDocKind HeaderKind;             // factors of the header's DK_ID
    TCalcDecimals Decimals;
};

// The line context of a document: the kind and DS_FLAG of its series, the
// header's RC_KIND, RC_DISCP and RC_VATFLAG (empty when null). The document
// window and the headless document build theirs through it.
TLineContext DocumentLineContext(const TDocKind &seriesKind, int seriesFlags, int headerKindId, double headerDiscP,
                                 std::optional<int> vatFlag, const TCalcDecimals &decimals);

// Which quantity the user typed (the others follow from it).
enum class TQuantUnit { None, Base, Second, Third, Fourth };

// One ITEMSALE line: its stored inputs, its stored results and its display values.
struct TDocLine
{
    // inputs
    double Quant = 1;       // IS_QUANT
    double Quant2 = 0;      // IS_QUANT2
    double Quant4 = 0;      // IS_QUANT4
    double Quant5 = 0;      // IS_QUANT5
    double Price = 0;       // IS_PRICE
    double DiscP = 0;       // IS_DISCP
    double VatData = 0;     // VAT_DATA of the line
    double VatData2 = 0;    // VAT_DATA2 (reduced rate)
    QString VatCode;        // VAT_CODE
    double StockValue2 = 0; // IT_STOCKVALUE2..4: base units per unit
    double StockValue3 = 0;
    double StockValue4 = 0;
    int KindId = 0;         // IS_KIND
    TDocKind Kind;          // the factors joined on the line's own IS_KIND
    // stored results
    double Disc2 = 0;       // DISC2: share of the header discount
    double Value = 0;       // IS_VALUE
    double NetValue = 0;    // IS_NETVALUE
    double Disc = 0;        // IS_DISC
    // display values (never stored)
    double LV1 = 0;
    double NV1 = 0;
    double NPrice = 0;
    double LineVal = 0;     // LINEVAL
    double NV2 = 0;
    double Disc1 = 0;
    double TotVal = 0;      // TOTVAL
    double Disc2P = 0;
    double NDisc2 = 0;
    double FV = 0;
    double AppliedRate = 0; // VATDATA, stored into VAT_DATA when the line is posted
};

// CalcLineFields: fills the display values and, with store, the stored results
// and the quantities of the other units from the typed one. Returns whether a
// stored value changed by more than 0.0001.
bool CalcLine(TDocLine &line, const TLineContext &context, bool store, TQuantUnit typed = TQuantUnit::None);

// A value typed into LINEVAL turned into IS_DISCP (or, at price 0, IS_PRICE).
// Returns whether IS_DISCP or IS_PRICE changed; the caller then runs CalcLine.
bool LineValueToDiscount(TDocLine &line, double value, const TCalcDecimals &decimals);
// A value typed into LINEVAL turned into IS_QUANT (and IS_DISCP for the rest of
// the difference). A new quantity that rounds to 0 leaves the discount as it was.
bool LineValueToQuantity(TDocLine &line, double value, const TCalcDecimals &decimals);

// The quantity a line moves in stock: IS_QUANT x (DK_ST_IQF - DK_ST_OQF) of the
// header kind (or of the line's own kind when IS_KIND differs), kept for
// purchases and stock counts, negated for sales, 0 for other types.
double LineStockQuantity(const TDocLine &line, const TDocKind &headerKind);

// DocTotals: the running sums of a totals pass.
struct TDocTotals
{
    std::array<double, 8> SlotGross{};
    std::array<double, 8> SlotNet{};
    std::array<double, 8> SlotVat{};
    std::array<double, 8> SlotRate{}; // of the last line in the slot
    double Gross = 0;                 // sum of TOTVAL
    double Net = 0;                   // sum of IS_NETVALUE
    double Vat = 0;                   // sum of IS_VALUE - IS_NETVALUE
    double Quantity = 0;              // sum of LineStockQuantity
    double Pieces = 0;                // sum of IS_QUANT
    double HeaderDisc = 0;            // RC_DISC kept
};

// The slot of a VAT code, 1-8, 0 for none (VatCodeToIndex of its first character).
int VatSlotOf(const QString &vatCode);

// The totals pass: CalcLine on every line (with store, the stored results) and
// the sums. HeaderDisc stays 0: the caller keeps RC_DISC in it.
TDocTotals RecalcTotals(std::span<TDocLine> lines, const TLineContext &context, bool store);

// The header fields a totals pass with store writes.
struct THeaderTotals
{
    std::array<double, 8> TotNV{}; // RC_TOTNV1..8
    std::array<double, 8> TotFV{}; // RC_TOTFV1..8
    double Value = 0;              // RC_VALUE
    double NetVal = 0;             // RC_NETVAL
    double Fpa = 0;                // RC_FPA
    double Quant = 0;              // RC_QUANT
};
THeaderTotals HeaderTotalsOf(const TDocTotals &totals, int currencyDecimals);

// The three header fields of the payable / discount / percent cycle.
enum class THeaderDiscountField { Payable, Discount, Percent };
struct THeaderDiscount
{
    double Value = 0; // RC_VALUE
    double Disc = 0;  // RC_DISC
    double DiscP = 0; // RC_DISCP
};
double DiscountFromPayable(double gross, double payable, int currencyDecimals);
double PercentFromDiscount(double gross, double discount);
double PayableFromPercent(double gross, double percent, int currencyDecimals);
// One turn of the cycle from the typed field: the typed field stays, the other
// two follow in the cycle's order. The caller writes the three and then spreads
// the percent over the lines once (RecalcTotals with store and HeaderDiscP).
THeaderDiscount HeaderDiscountCycle(THeaderDiscountField typed, double typedValue, double gross, int currencyDecimals);

// RC_VALUE after the VAT analysis: the sum of RC_TOTNV1..8 and RC_TOTFV1..8.
double TotalsFromVatSlots(const std::array<double, 8> &totNV, const std::array<double, 8> &totFV, int currencyDecimals);
// DistributeSlotTotals: the lines of each slot share its net total in proportion
// to their IS_NETVALUE and its VAT total in proportion to their VAT; IS_VALUE,
// IS_NETVALUE and IS_DISC (from NV1, so CalcLine must have run) are rewritten.
// A slot whose lines weigh nothing keeps its lines as they are.
void DistributeSlotTotals(std::span<TDocLine> lines, const std::array<double, 8> &totNV,
                          const std::array<double, 8> &totFV, int currencyDecimals);

// The cascaded three-step line discount.
struct TCascadeDiscount
{
    double Val1 = 0;
    double Val2 = 0;
    double Val3 = 0;
    double TotalPercent = 0; // TDISC
};
// previousTotal is kept as TDISC when the base is not above 0.
TCascadeDiscount CascadeDiscount(double base, double disc1, double disc2, double disc3, double previousTotal);
// Whether the dialog starts from the stored steps: the base equals IS_TEMPVALUE
// or the line already has a discount.
bool CascadeStartsFromStoredSteps(double base, double tempValue, double lineDiscP);

// PT_VALUE from PT_CURRVALUE at the rate CUR_BALANCE (0 counts as 1).
double PaymentValueFromCurrency(double currValue, double rate);

// The payment sums of a document.
struct TPaymentSums
{
    double Paid = 0;    // every PT_VALUE
    double Refunds = 0; // the negative PT_VALUEs (a negative number)
    double Payment() const { return Paid; }          // DOC_PAYMENT
    double PayRefund() const { return -Refunds; }    // DOC_PAYREFUND
    double PayTotal() const { return Paid - Refunds; } // DOC_PAYTOTAL
};
TPaymentSums SumPayments(std::span<const double> values);
// What is left to pay: gross - header discount - paid.
double PaymentRest(double gross, double headerDisc, double paid);
// The payment dialog's over-payment test: the row's PT_VALUE + the sum of
// payments - the row's amount before the edit - the gross of the lines is above
// 0.0001.
bool IsOverPayment(double rowValue, double paymentsSum, double rowValueBefore, double gross);

// RC_BARCODE: "R" + |1,000,000,000 - workstation position| + RC_ID as "%8.8d".
QString DocumentBarcode(qint64 rcId, qint64 workstationPosition);
