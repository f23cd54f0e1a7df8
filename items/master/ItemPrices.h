#pragma once

#include <items/master/ItemPriceSync.h>

#include <QDate>
#include <QDateTime>
#include <QString>

class TDataSet;

namespace fb {
class Transaction;
}

// The item's price rows as the item master edits them: barcode rows, offers and
// customer prices (ITEMPRICE), their defaults, barcode checks and commands.

// Fills a new price row of kind from the item record: the columns both carry
// (IT_ID, IT_BARCODE, descriptions, VAT code, kind, points, department, package
// and discount data, accounting group; prices too), then the kind's own start
// values. With barcodeVatMode an offer or customer price takes VAT code and
// department from barcodeRow (the barcode row in use) when one is given.
void SetPriceRowDefaults(TDataSet &row, const TDataSet &item, TPriceRowKind kind, bool barcodeVatMode,
    const TDataSet *barcodeRow, const QDate &today, const QDateTime &workingDate);

// A retail price of a stored row (in edit) that differs from the stored one empties IP_UPDATETIME (the save
// fills it) and sets IP_PRICEDATE to the working date; for the OnChange of IP_PRICE.
void NotePriceChange(TDataSet &row, const QDateTime &workingDate);

// The first barcode of rows (from the first row) that an ITEMPRICE row with a
// start date of another item than itemId holds: "To Barcode <barcode> είναι ήδη
// καταχωρημένο (<that item's code>)"; empty when none. The current row is kept.
QString BarcodeConflictMessage(fb::Transaction &transaction, const QVariant &itemId, TDataSet &rows);

// True when a document line (ITEMSALE) refers to the price row priceRowId.
bool PriceRowHasDocumentLines(fb::Transaction &transaction, const QVariant &priceRowId);

// The check of a barcode change of a row: refused with "Έχει κινηθεί. Δεν
// μεταβάλεται" (EAbort) when a document line refers to the row.
void CheckBarcodeChange(fb::Transaction &transaction, const TDataSet &row);

// "Διόρθωση": 14 digits keep the first and make the other 13 a valid EAN-13; 12 or
// 13 digits become an EAN-13, 7 or 8 an EAN-8; anything else comes back unchanged.
QString CorrectedBarcode(const QString &code);

// How the first barcode of an item is marked on the record page.
enum class TBarcodeMark { None, Valid, MissingCheckDigit, WrongCheckDigit };
TBarcodeMark BarcodeMarkOf(const QString &barcode);

// Writes the retail and wholesale price of the current row into every row of
// rows (each posted) and returns the current row's IP_ID; the current row is kept.
QVariant ApplyCommonPrice(TDataSet &rows);

// Stock of a barcode in fiscal year fyId over every price row carrying it (base
// prices, offers and customer prices); 0 when none answers.
double BarcodeStock(fb::Transaction &transaction, const QString &barcode, int fyId);

// Empties the validity dates of the current row before it is deleted (so that a
// delete carried out as an update leaves no price behind).
void ClearValidityBeforeDelete(TDataSet &row);
