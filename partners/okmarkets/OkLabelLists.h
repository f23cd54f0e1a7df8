#pragma once

#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// The four lists of the shelf-label wizard over TMP_OK_ITEMS: new barcodes (0),
// changed ones of the normal (1), in-store (2) and leaflet (3) price kinds.
namespace OkLabelLists {

// One row of a list: one group of supplier code, description, price, master
// barcode and feature names; the price row printed is the greatest of the group.
struct TRow
{
    QString SupCode;
    QString Barcode; // the greatest of the group
    QString Desc;
    double Price = 0;
    QString Feature1;
    QString Feature2;
    int Status = 0;  // TMP_STATUS
    int PriceId = 0; // IP_ID
    int Mark = 1;    // CHECKID: 1 printed, 0 not
};

// The rows of a list, ordered by the first and then the second feature name.
QList<TRow> Read(fb::Transaction &transaction, int list);

// Whether the items of the supplier code have price rows, and whether one of
// them has a sale line dated within the last days (the price rows are tried in
// turn; the search stops at the first sale).
struct TSaleCheck
{
    bool HasPrices = false;
    bool Sold = false;
};
TSaleCheck CheckRecentSale(fb::Transaction &transaction, const QString &supCode, int days);

// A row "not sold": the items of the supplier code have at least one price row
// and none of them has a sale line dated within the last days.
bool NotSoldWithin(fb::Transaction &transaction, const QString &supCode, int days);

// The names of item features 1 and 2 (IF_TBNO 0, IF_CODE "1" and "2").
QString FeatureName(fb::Transaction &transaction, int level);

} // namespace OkLabelLists
