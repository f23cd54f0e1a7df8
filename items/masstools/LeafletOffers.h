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

// The regular price rows in force today as offer rows start from them, with the
// filter marker "/*FLT1*/" for a condition: the price row's columns, IT_CODE, the
// regular price again as PRICE and the row's key as IPID (never IP_ID, so that an
// offer row copying them stays a row of its own).
QString LeafletRegularRowsSql();

// The barcode's regular price row today as an offer row starts from it (the
// columns above); empty when the barcode has no regular row.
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
