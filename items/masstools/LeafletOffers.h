#pragma once

#include "LeafletFile.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace fb {
class Transaction;
}

// The offer rows of a leaflet as its imports make them.

// The barcode's regular price row today as an offer row starts from it: the
// price row's columns, IT_CODE, PRICE (the regular price) and IPID (its row);
// empty when the barcode has no regular row.
QVariantMap RegularRowForOffer(fb::Transaction &transaction, const QString &barcode);

// A new offer row of the leaflet's dates from a regular row, with the defaults of
// a new row (update type 6, active "A", no points, no price list).
QVariantMap NewOfferRow(const QVariantMap &regular, const TLeafletHeader &leaflet, const QDate &workingDate);

struct TLeafletRows
{
    QList<QVariantMap> Rows;
    QStringList Errors;   // "<barcode> - Άγνωστο barcode"
};

// One row per known barcode of the lines: the line's price when it is not 0 (else
// the regular price stays), its points when not 0. With commonPrice every other
// barcode of the item gets a row the same way, by the line's price and points.
TLeafletRows LeafletOfferRows(fb::Transaction &transaction, const QList<TLeafletOffer> &offers, bool commonPrice,
                              const TLeafletHeader &leaflet, const QDate &workingDate);

// The offer row's columns that the leaflet stores into ITEMPRICE.
QStringList OfferRowColumns();

// Stores a leaflet with its offer rows in the transaction and commits: a new one
// (prsId 0) takes its key from PROSPECTUS_SEQ, a stored one gets its header
// written; rows without IP_ID are inserted, the others written by IP_ID. Any
// failure (the code of another leaflet) rolls all back and is thrown on. Returns
// the leaflet's PRS_ID.
int SaveLeaflet(fb::Transaction &transaction, int prsId, const TLeafletHeader &leaflet, const QList<QVariantMap> &rows);
// The offer rows of a leaflet's dates, each with IT_CODE, the regular price PRICE
// and its row IPID.
QList<QVariantMap> LeafletOfferRowsOf(fb::Transaction &transaction, const TLeafletHeader &leaflet);
