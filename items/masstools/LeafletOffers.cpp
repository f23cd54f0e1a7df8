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
    if (SignWithTolerance(price) != 0)
        row.insert(QStringLiteral("IP_PRICE"), price);
    if (points != 0)
        row.insert(QStringLiteral("IP_POINT"), points);
}

} // namespace leafletoffers

QVariantMap RegularRowForOffer(fb::Transaction &transaction, const QString &barcode)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT IP.IP_ID, IP.IT_BARCODE, IP.IP_PRICE, IP.IT_DESC2, IP.IT_DESC, IP.ITT_ID, "
                                   "IP.IT_ID, IP.IT_LINKCODE, IP.IT_STICKERPRICE, IP.IT_FIXQUANT, IP.DP_NO, "
                                   "IP.VAT_CODE, IT.IT_CODE FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON "
                                   "IT.IT_ID = IP.IT_ID WHERE IP.IT_BARCODE = :BARCODE AND "
                                   "IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,1,0))"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    if (!query.next())
        return {};
    QVariantMap row = MassRowValues(query);
    row.insert(QStringLiteral("PRICE"), row.value(QStringLiteral("IP_PRICE")));
    row.insert(QStringLiteral("IPID"), row.take(QStringLiteral("IP_ID")));
    return row;
}

QVariantMap NewOfferRow(const QVariantMap &regular, const TLeafletHeader &leaflet, const QDate &workingDate)
{
    QVariantMap row = regular;
    row.insert(QStringLiteral("IP_DATEVALID1"), leaflet.Start);
    row.insert(QStringLiteral("IP_PRICEDATE"), leaflet.Start);
    row.insert(QStringLiteral("IP_DATEVALID2"), leaflet.End);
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
        while (others.next()) {
            const QString barcode = others.asString(0).trimmed();
            if (barcode != offer.Barcode && !barcodes.contains(barcode))
                barcodes.append(barcode);
        }
        for (const QString &barcode : std::as_const(barcodes)) {
            const QVariantMap sibling = RegularRowForOffer(transaction, barcode);
            if (sibling.isEmpty())
                continue;
            QVariantMap siblingRow = NewOfferRow(sibling, leaflet, workingDate);
            leafletoffers::ApplyLine(siblingRow, offer.Price, offer.Points);
            result.Rows.append(siblingRow);
        }
    }
    return result;
}

QStringList OfferRowColumns()
{
    return {QStringLiteral("IT_BARCODE"),    QStringLiteral("IT_DESC"),         QStringLiteral("IT_DESC2"),
            QStringLiteral("VAT_CODE"),      QStringLiteral("ITT_ID"),          QStringLiteral("IP_PRICE"),
            QStringLiteral("IP_DATEVALID1"), QStringLiteral("IP_DATEVALID2"),   QStringLiteral("IP_UPDATETIME"),
            QStringLiteral("IP_UPDATETYPE"), QStringLiteral("IT_ID"),           QStringLiteral("DP_NO"),
            QStringLiteral("ACC_PRICEID"),   QStringLiteral("IP_POINT"),        QStringLiteral("IP_ACTIVE"),
            QStringLiteral("IT_LINKCODE"),   QStringLiteral("IT_STICKERPRICE"), QStringLiteral("IT_FIXQUANT"),
            QStringLiteral("IP_PRICEDATE")};
}

int SaveLeaflet(fb::Transaction &transaction, int prsId, const TLeafletHeader &leaflet, const QList<QVariantMap> &rows)
{
    if (!transaction.isActive())
        transaction.start();
    try {
        const int id = prsId > 0 ? prsId : int(fb::GeneratorValue(transaction, QStringLiteral("PROSPECTUS_SEQ")));
        const QVariantMap header{{QStringLiteral("PRS_ID"), id},
                                 {QStringLiteral("PRS_CODE"), leaflet.Code},
                                 {QStringLiteral("PRS_DESC"), leaflet.Description},
                                 {QStringLiteral("PRS_DATESTART"), leaflet.Start},
                                 {QStringLiteral("PRS_DATEEND"), leaflet.End}};
        fb::SelectRows(transaction,
                       prsId > 0 ? QStringLiteral("UPDATE PROSPECTUS SET PRS_CODE = :PRS_CODE, PRS_DESC = :PRS_DESC, "
                                                  "PRS_DATESTART = :PRS_DATESTART, PRS_DATEEND = :PRS_DATEEND "
                                                  "WHERE PRS_ID = :PRS_ID")
                                 : QStringLiteral("INSERT INTO PROSPECTUS (PRS_ID, PRS_CODE, PRS_DESC, PRS_DATESTART, "
                                                  "PRS_DATEEND, REC_VERSION) VALUES (:PRS_ID, :PRS_CODE, :PRS_DESC, "
                                                  ":PRS_DATESTART, :PRS_DATEEND, 0)"),
                       header);
        const QStringList columns = OfferRowColumns();
        QStringList sets;
        for (const QString &column : columns)
            sets.append(column + QStringLiteral(" = :") + column);
        fb::Query insert(&transaction, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, ") + columns.join(QStringLiteral(", "))
                                           + QStringLiteral(") VALUES (GEN_ID(ITEMPRICE_SEQ,1), :")
                                           + columns.join(QStringLiteral(", :")) + QLatin1Char(')'));
        fb::Query update(&transaction, QStringLiteral("UPDATE ITEMPRICE SET ") + sets.join(QStringLiteral(", "))
                                           + QStringLiteral(" WHERE IP_ID = :IP_ID"));
        for (const QVariantMap &row : rows) {
            const bool stored = !row.value(QStringLiteral("IP_ID")).isNull();
            fb::Query &statement = stored ? update : insert;
            for (const QString &column : columns)
                statement.setParam(column, row.value(column));
            if (stored)
                statement.setParam(QStringLiteral("IP_ID"), row.value(QStringLiteral("IP_ID")));
            statement.execute();
        }
        transaction.commitRetaining();
        return id;
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        throw;
    }
}

QList<QVariantMap> LeafletOfferRowsOf(fb::Transaction &transaction, const TLeafletHeader &leaflet)
{
    QList<QVariantMap> rows;
    {
        const auto query = fb::SelectRows(
            transaction,
            QStringLiteral("SELECT IP.*, IT.IT_CODE FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                           "WHERE IP.IP_DATEVALID1 = :PRS_DATESTART AND IP.IP_DATEVALID2 = :PRS_DATEEND AND IP.IP_ID > 0 "
                           "ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1"),
            {{QStringLiteral("PRS_DATESTART"), leaflet.Start}, {QStringLiteral("PRS_DATEEND"), leaflet.End}});
        while (query->next())
            rows.append(MassRowValues(*query));
    }
    for (QVariantMap &row : rows) {
        const auto regular = fb::SelectRows(
            transaction, QStringLiteral("SELECT I.IP_ID, I.IP_PRICE FROM GETPRICE(:IT_BARCODE, 1, 0) I"),
            {{QStringLiteral("IT_BARCODE"), row.value(QStringLiteral("IT_BARCODE"))}});
        const bool found = regular->next();
        row.insert(QStringLiteral("IPID"), found ? regular->value(0) : QVariant());
        row.insert(QStringLiteral("PRICE"), found ? regular->value(1) : QVariant());
    }
    return rows;
}
