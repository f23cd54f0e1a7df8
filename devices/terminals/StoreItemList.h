#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class TdxMemData;

namespace fb {
class Transaction;
}

// What the store terminals' item list is built from: ranges of barcodes and
// item codes, an item type, a supplier's account code, the date from which an
// item counts as new, the purchase and sale checks and where the short
// description comes from.
struct TStoreListFilter
{
    QString Barcode1;
    QString Barcode2;
    QString ItemCode1;
    QString ItemCode2;
    QVariant ItemType;  // ITT_ID, Null for any
    QString SupplierCode;
    QDate Date1;        // invalid: no date
    bool CheckPurchases = false;
    bool CheckSales = false;
    bool DescriptionFromBarcode = true;
};

// The statement of the list: every current price row of a barcode (GETPRICE)
// whose item has a code and is active, with the terminals' VAT letter when the
// mapping for terminals (VATREF RM_ID 8) is used. Typed values go in quoted.
QString StoreListSql(const TStoreListFilter &filter, bool vatMapping);

// Whether the terminals' VAT mapping exists.
bool HasTerminalVatMapping(fb::Transaction &transaction);

// The fields of the list: IT_ID, IT_CODE, IT_BARCODE, IT_DESC2, IP_PRICE,
// VAT_CODE, IT_LOTSIZE, IT_LOTSIZE2, IT_FLAGS, IT_ACTIVE, ACC_CODE, VR_DATA.
void DefineStoreItemList(TdxMemData &list);

// Empties the (open) list and fills it with the items the filter takes; an
// item is taken by its insertion date and, when asked, by a purchase or sale
// date in the fiscal year fyId. The row count.
int BuildStoreItemList(fb::Transaction &transaction, const TStoreListFilter &filter, int fyId, TdxMemData &list);
