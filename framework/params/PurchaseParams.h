#pragma once

#include <QString>

// The three switches of a price recalculation mode (PURCHASE_RECALCMODE and
// PURCHASE_WHRECALCMODE): bit 0 the margin is on the sales price, bit 1 the total
// discount and bit 2 the line discount lower the purchase cost.
struct TRecalcMode
{
    bool MarkupOnPrice = false;
    bool TotalDiscount = true;
    bool LineDiscount = false;

    static TRecalcMode FromBits(int bits);
    int Bits() const;
};

// The purchase parameters (APPINFO PURCHASE_*, SHOW_RECALC_FINANCIAL).
struct TPurchaseParams
{
    int DocSeries = -1;
    QString Supplier;
    bool ShowFinancial = false;
    bool RetailRecalc = true;
    TRecalcMode Retail;
    bool PrintLabel = true;   // shown ticked only while RetailRecalc is on
    bool CustPrices = true;   // likewise
    bool WholesaleRecalc = true;
    TRecalcMode Wholesale;
};

TPurchaseParams LoadPurchaseParams();
// PURCHASE_PRINTLABEL and PURCHASE_CUSTPRICES are stored "T" when their box's
// state equals the retail box's state.
void SavePurchaseParams(const TPurchaseParams &params);

// The formula texts the window shows; empty when the recalculation is off.
QString RetailRecalcFormula(bool on, const TRecalcMode &mode);
QString WholesaleRecalcFormula(bool on, const TRecalcMode &mode);
