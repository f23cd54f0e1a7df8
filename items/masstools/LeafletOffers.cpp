/*
 * Turns leaflet lines into offer rows for the price table; it reads from the database and writes
 * nothing to it. For a line, LeafletOfferRows fetches the barcode's regular row, NewOfferRow
 * copies it and sets the leaflet's dates and defaults, and ApplyLine then lays the line's price
 * and points over the copy. That order matters, because ApplyLine leaves a zero price or zero
 * points as the earlier steps set them. The rows are maps keyed by column name, so the names in
 * the SQL, in NewOfferRow and in OfferRowColumns must agree.
 */
#include "LeafletOffers.h"

#include "BarcodeLines.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QSet>

namespace leafletoffers {

void ApplyLine(QVariantMap &row, double price, int points)
{
    // A line with price 0 and 50 points therefore keeps the regular price and gets the 50 points.
    if (SignWithTolerance(price) != 0)
        row.insert(QStringLiteral("IP_PRICE"), price);
    if (points != 0)
        row.insert(QStringLiteral("IP_POINT"), points);
}

} // namespace leafletoffers

QString LeafletRegularRowsSql()
{
    // PRICE repeats IP_PRICE so that the regular price is still in the row after ApplyLine has
    // replaced IP_PRICE. Left unreplaced, the marker is a plain SQL comment and the query is still
    // valid.
    return QStringLiteral("SELECT IP.IP_ID AS IPID, IP.IT_BARCODE, IP.IP_PRICE, IP.IP_PRICE AS PRICE, IP.IT_DESC2, "
                          "IP.IT_DESC, IP.ITT_ID, IP.IT_ID, IP.IT_LINKCODE, IP.IT_STICKERPRICE, IP.IT_FIXQUANT, "
                          "IP.DP_NO, IP.VAT_CODE, IT.IT_CODE FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON "
                          "IT.IT_ID = IP.IT_ID WHERE /*FLT1*/ IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,1,0))");
}

QVariantMap RegularRowForOffer(fb::Transaction &transaction, const QString &barcode)
{
    // The condition ends in AND because the GETPRICE comparison follows the marker directly.
    fb::Query query(&transaction,
                    LeafletRegularRowsSql().replace(QStringLiteral("/*FLT1*/"), QStringLiteral("IP.IT_BARCODE = :BARCODE AND")));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    return query.next() ? MassRowValues(query) : QVariantMap();
}

QVariantMap NewOfferRow(const QVariantMap &regular, const TLeafletHeader &leaflet, const QDate &workingDate)
{
    QVariantMap row = regular;
    row.insert(QStringLiteral("IP_DATEVALID1"), leaflet.Start);
    row.insert(QStringLiteral("IP_PRICEDATE"), leaflet.Start);
    row.insert(QStringLiteral("IP_DATEVALID2"), leaflet.End);
    // Midnight of the working date, not the clock time, so the rows of one run share the same
    // stamp.
    row.insert(QStringLiteral("IP_UPDATETIME"), QDateTime(workingDate, QTime(0, 0)));
    row.insert(QStringLiteral("IP_ACTIVE"), QStringLiteral("A"));
    row.insert(QStringLiteral("IP_UPDATETYPE"), 6);
    row.insert(QStringLiteral("IP_POINT"), 0);
    row.insert(QStringLiteral("ACC_PRICEID"), 0);
    return row;
}

TLeafletRows LeafletOfferRows(fb::Transaction &transaction, const QList<TLeafletOffer> &offers, bool commonPrice,
                              const TLeafletHeader &leaflet, const QDate &workingDate)
{
    TLeafletRows result;
    const QString unknown = QCoreApplication::translate("MassTools", " - Άγνωστο barcode");
    for (const TLeafletOffer &offer : offers) {
        const QVariantMap regular = RegularRowForOffer(transaction, offer.Barcode);
        // An unknown barcode costs only its own line: it is reported and the loop goes on.
        if (regular.isEmpty()) {
            result.Errors.append(offer.Barcode + unknown);
            continue;
        }
        QVariantMap row = NewOfferRow(regular, leaflet, workingDate);
        leafletoffers::ApplyLine(row, offer.Price, offer.Points);
        result.Rows.append(row);
        if (!commonPrice)
            continue;
        fb::Query others(&transaction,
                         QStringLiteral("SELECT IP.IT_BARCODE FROM ITEMPRICE IP WHERE IT_ID = :IT_ID AND IP_ID IN "
                                        "(SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,-1,0)) "
                                        "ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1"));
        others.setParam(QStringLiteral("IT_ID"), regular.value(QStringLiteral("IT_ID")));
        others.execute();
        QStringList barcodes;
        // A barcode can have several price rows, so repeats are dropped, as is the line's own
        // barcode, which already has its row. For an item with rows 100, 200, 200 and a line for
        // 100, only 200 remains.
        while (others.next()) {
            const QString barcode = others.asString(0).trimmed();
            if (barcode != offer.Barcode && !barcodes.contains(barcode))
                barcodes.append(barcode);
        }
        for (const QString &barcode : std::as_const(barcodes)) {
            const QVariantMap sibling = RegularRowForOffer(transaction, barcode);
            // This query and RegularRowForOffer pass GETPRICE different arguments, so a sibling
            // may have no regular row; it is passed over without an error entry.
            if (sibling.isEmpty())
                continue;
            // The sibling starts from its own regular row, so it keeps its own description and VAT
            // code, and its own price when the line's price is 0.
            QVariantMap siblingRow = NewOfferRow(sibling, leaflet, workingDate);
            leafletoffers::ApplyLine(siblingRow, offer.Price, offer.Points);
            result.Rows.append(siblingRow);
        }
    }
    return result;
}

QStringList OfferRowColumns()
{
    // IPID, PRICE and IT_CODE are in the rows but not listed here, so they serve the list only and
    // are not stored.
    return {QStringLiteral("IT_BARCODE"),    QStringLiteral("IT_DESC"),         QStringLiteral("IT_DESC2"),
            QStringLiteral("VAT_CODE"),      QStringLiteral("ITT_ID"),          QStringLiteral("IP_PRICE"),
            QStringLiteral("IP_DATEVALID1"), QStringLiteral("IP_DATEVALID2"),   QStringLiteral("IP_UPDATETIME"),
            QStringLiteral("IP_UPDATETYPE"), QStringLiteral("IT_ID"),           QStringLiteral("DP_NO"),
            QStringLiteral("ACC_PRICEID"),   QStringLiteral("IP_POINT"),        QStringLiteral("IP_ACTIVE"),
            QStringLiteral("IT_LINKCODE"),   QStringLiteral("IT_STICKERPRICE"), QStringLiteral("IT_FIXQUANT"),
            QStringLiteral("IP_PRICEDATE")};
}
