#pragma once

#include <QVariant>

class TDataSet;

// The item master's calculated values and check boxes, apart from the window.

// Markup of the indicative retail price over the contract price with VAT:
// (sugg - (1 + vat/100) x sup) x 100 / ((1 + vat/100) x sup); 0 when sup is 0.
double ItemMarkup2(double suggestedPrice, double contractPrice, double vatRate);

// Markdown of the contract price against the initial price: (net - sup) / net x
// 100 when net is above 0.0001; else 0.
double ItemMarkdown(double netCost, double contractPrice);

// The logistic pack size: the largest number from 1 to 6 that divides lotSize.
int LogisticPackSize(int lotSize);

// The check boxes of the item record.
struct TItemFlags
{
    bool Active = true;
    bool Available = true;
    bool PieceItem = false;
    bool CommonPrice = false;
    bool PercentDiscount = false;
    bool Local = true;
    bool EShop = false;
    // The e-shop box is shown only for e-shop items (IT_FLAGS 1 or 2).
    bool EShopVisible = false;
    bool Logistic = false;
};

// The boxes as the item record shows them.
TItemFlags ItemFlagsOf(const TDataSet &item);

// Stores the boxes into the item record (in edit or insert): IT_ACTIVE "I", "A" or
// "C"; bit 0 of IT_SCALEFLAG; an e-shop item's IT_FLAGS 2 or 1 (null and 0 stay);
// IT_COMMONPRICE, IT_STICKERMODE and IT_LOCAL "T" or "F".
void StoreItemFlags(TDataSet &item, const TItemFlags &flags);
