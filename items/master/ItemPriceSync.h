#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

namespace fb {
class Transaction;
}

// The three sets of an item's price rows, in the order a save walks them.
enum class TPriceRowKind { Barcode, Offer, CustomerPrice };

// The item's values that every price row repeats.
struct TItemPriceValues
{
    QVariant Desc;
    QVariant DpNo;
    QVariant IggId;
    QVariant IttId;
    QVariant LinkCode;
    QVariant LinkCodeQuant;
    QVariant FixQuant;
    QVariant StickerPrice;
    QVariant StickerMode;
    // The VAT code of the item's VAT category (VT_CODE).
    QVariant VatCode;
    QVariant Active;
};

// Reads the values from the current record of an item dataset (ITEM columns and VT_CODE).
TItemPriceValues ItemPriceValuesOf(const TDataSet &item);

// The kind of a stored price row: a price list above 0 is a customer price, an
// end date an offer, anything else a barcode row.
TPriceRowKind PriceRowKindOf(const TDataSet &row);

// The current price row repeats another description, kind, department, group,
// package, discount, VAT code or status than the item's, or has a blank short description.
bool PriceRowOutOfStep(const TDataSet &row, const TItemPriceValues &item);

// Brings the current row of a price set in step with the item: an out-of-step row
// takes the item's values (VAT code and department as BarcodeVatMode rules), and a
// rewritten row gets its empty change date, change kind, points and price list
// filled. The row is posted into its set; true when it was rewritten.
bool SyncPriceRow(TDataSet &rows, TPriceRowKind kind, const TItemPriceValues &item, bool barcodeVatMode,
    const QDateTime &workingDate);

// SyncPriceRow over every row of a set, from the first; returns the rows rewritten.
int SyncPriceRows(TDataSet &rows, TPriceRowKind kind, const TItemPriceValues &item, bool barcodeVatMode,
    const QDateTime &workingDate);

// Carries the stored item's values into all its ITEMPRICE rows (barcode rows, then
// offers, then customer prices) on transaction: one transaction, committed here when
// it was not active before and rolled back on failure; an active transaction is
// left to its owner. Returns the rows rewritten.
int PropagateItemPrices(
    fb::Transaction &transaction, int itemId, bool barcodeVatMode, const QDateTime &workingDate);
