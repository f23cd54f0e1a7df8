/*
 * Builds one production document from the composite items sold on a receipt.
 * CreateProductionDocument reads the sold composites, then the components of each, and appends the
 * component lines followed by the line of the composite itself, with opposite quantity signs. The
 * rows of request.Materials are matched to components purely by running position, so the order in
 * which lines are read and skipped matters. Nothing is saved until all lines are appended.
 */
#include "RetailProduction.h"

#include <pos/engine/RetailRecords.h>

#include <items/forms/ProductionDocumentDriver.h>

#include <core/data/ReturnSign.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <cmath>

namespace {

// One sale line, or one group of them when GroupPerItem is set. ReadSoldComposites fills it by
// position, so the order of the fields must match its initializer list.
struct TSoldComposite
{
    QString Description;
    QString Barcode;
    int ItemId = 0;
    int BatchSize = 0;
    double Quantity = 0;
    double Price = 0;
    SaleLineKind LineKind = SaleLineKind::Sale;
    int Sign = 1; // the line's sign over the receipt's kind (RC_KIND, read for the groups)
};

// BuyPrice stays 0 when buy prices are not asked for or the database has none.
struct TComponent
{
    QString Barcode;
    double Quantity = 0;
    double BuyPrice = 0;
};

QList<TSoldComposite> ReadSoldComposites(fb::Transaction &transaction, const TProductionRequest &request)
{
    // The grouped form keeps the line kind, the receipt's kind and the price in
    // its groups, as the document lines need them. Each carries its line's sign
    // over the receipt's kind (LineSignSql): below zero, the receipt gives the item
    // back (a cancelling receipt, a return) and the production is reversed.
    const QString sign = LineSignSql(QStringLiteral("HK"), QStringLiteral("DK"));
    // Both forms must return the same columns in the same order, because the rows are read by
    // index. The sign is not a grouping column, so the grouped form has to wrap it in an
    // aggregate.
    const QString sql =
        request.GroupPerItem
            ? QStringLiteral("SELECT IP.IT_DESC, IP.IT_BARCODE, IT.IT_ID, IT.IT_COMPOQUANT, SUM (ITS.IS_QUANT*DK.DK_ST_OQF*"
                             "DK.DK_CANC_F) AS QUANT, ITS.IS_PRICE, ITS.IS_KIND, R.RC_KIND, MIN(%1) AS LINESIGN ")
                  .arg(sign)
            : QStringLiteral("SELECT IP.IT_DESC, IP.IT_BARCODE, IT.IT_ID, IT.IT_COMPOQUANT, ITS.IS_QUANT, ITS.IS_PRICE, "
                             "ITS.IS_KIND, R.RC_KIND, %1 AS LINESIGN ")
                  .arg(sign);
    // A receipt is identified by its id and its POS together. The EXISTS keeps only items that
    // have components, and the left join keeps lines whose receipt kind has no DOCKIND row.
    QString from = QStringLiteral(
        "FROM ITEM IT JOIN ITEMPRICE IP  ON IT.IT_ID = IP.IT_ID JOIN ITEMSALE ITS ON ITS.IP_ID=IP.IP_ID JOIN RECEIPT R ON "
        "R.RC_ID=ITS.RC_ID AND R.RC_POS=ITS.IS_POS JOIN DOCKIND DK ON ITS.IS_KIND=DK.DK_ID LEFT JOIN DOCKIND HK ON "
        "HK.DK_ID = R.RC_KIND WHERE ITS.IS_DATE = :DATE1 AND R.RC_ID =:RCID  AND R.RC_POS=:RCPOS AND EXISTS (SELECT "
        "IT_ID FROM ITEMCOMPONENT IC WHERE IC.IT_ID = IT.IT_ID) ");
    // The order here also decides which materials row falls to which component later on.
    from += request.GroupPerItem
                ? QStringLiteral("GROUP BY IP.IT_DESC, IP.IT_BARCODE, IT.IT_ID, IT.IT_COMPOQUANT, ITS.IS_KIND, R.RC_KIND, "
                                 "ITS.IS_PRICE ORDER BY IP.IT_DESC")
                : QStringLiteral("ORDER BY ITS.IS_ID");
    fb::Query query(&transaction, sql + from);
    query.setParam(QStringLiteral("DATE1"), request.ReceiptDate);
    query.setParam(QStringLiteral("RCID"), request.ReceiptId);
    query.setParam(QStringLiteral("RCPOS"), request.ReceiptPos);
    query.execute();
    QList<TSoldComposite> lines;
    // A null batch size becomes 0, which turns off batch rounding, and a null sign counts as 1, an
    // ordinary sale. Column 7, the receipt's kind, is not read.
    while (query.next())
        lines.append({ query.asString(0), query.asString(1), int(query.asInt64(2)),
            query.isNull(3) ? 0 : int(std::llround(query.asDouble(3))), query.asDouble(4), query.asDouble(5),
            SaleLineKind(query.isNull(6) ? 0 : int(query.asInt64(6))),
            query.isNull(8) ? 1 : int(query.asInt64(8)) });
    return lines;
}

// Of a component's ITEMPRICE rows only the one GETPRICE returns for its barcode is kept. The list
// can therefore be empty even for an item that has ITEMCOMPONENT rows.
QList<TComponent> ReadComponents(fb::Transaction &transaction, const TProductionRequest &request, int itemId)
{
    // With the buy-price switch the components come with their average buy price
    // in the working fiscal year.
    fb::Query query(&transaction,
                    request.UseBuyPrice
                        ? QStringLiteral("SELECT IP.IT_BARCODE, IC.IC_QUANT, ITF2.IT_ABUYPRICE FROM ITEMCOMPONENT IC JOIN "
                                         "ITEMPRICE IP ON IP.IT_ID = IC.IT_ID2 LEFT OUTER JOIN ITEMFIN (IP.IT_ID,:FY_ID,-1) "
                                         "ITF2 ON IP.IT_ID = ITF2.IT_ID WHERE IC.IT_ID=:IT_ID AND IP.IP_ID = (SELECT IP_ID "
                                         "FROM GETPRICE(IP.IT_BARCODE,0,0))")
                        : QStringLiteral("SELECT IP.IT_BARCODE, IC.IC_QUANT FROM ITEMCOMPONENT IC JOIN ITEMPRICE IP ON "
                                         "IP.IT_ID = IC.IT_ID2 WHERE IC.IT_ID=:IT_ID AND IP.IP_ID = (SELECT IP_ID FROM "
                                         "GETPRICE(IP.IT_BARCODE,0,0))"));
    query.setParam(QStringLiteral("IT_ID"), itemId);
    // The FY_ID parameter exists only in the buy-price statement, so it is bound only for that
    // one.
    if (request.UseBuyPrice)
        query.setParam(QStringLiteral("FY_ID"), request.FiscalYearId);
    query.execute();
    QList<TComponent> components;
    while (query.next())
        components.append({query.asString(0), query.asDouble(1),
                           request.UseBuyPrice ? (query.isNull(2) ? 0.0 : query.asDouble(2)) : 0.0});
    return components;
}

} // namespace

// Rounds to a whole number first and then fills up the batch: 7.4 with a batch of 5 becomes 7,
// leaves a remainder of 2, gains 3 and gives 10. A quantity of 10 stays 10.
qint64 ProductionQuantity(double quantity, int batchSize)
{
    qint64 whole = std::llround(quantity);
    if (batchSize != 0 && whole % batchSize != 0)
        whole += batchSize - whole % batchSize;
    return whole;
}

// The range check lets the caller count on past the end of the materials list; the -1 then leaves
// the line's seller unset.
int GetLineSeller(const TProductionRequest &request, int n)
{
    return n >= 1 && n <= request.Materials.size() ? request.Materials.at(n - 1).first : -1;
}

double GetLineValue(const TProductionRequest &request, int n)
{
    return n >= 1 && n <= request.Materials.size() ? request.Materials.at(n - 1).second : 0.0;
}

int CreateProductionDocument(fb::Transaction &transaction, const TProductionRequest &request)
{
    if (!ProductionDocumentFactory()) {
        ShowMessageKind(QCoreApplication::translate(
                            "TProductMas1", "Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση"),
                        QString(), MessageIcon::Warning);
        return 0;
    }
    try {
        // Read inside the try, so a failing statement also ends in 0 instead of an exception for
        // the caller.
        const QList<TSoldComposite> lines = ReadSoldComposites(transaction, request);
        std::unique_ptr<TProductionDocument> document = ProductionDocumentFactory()();
        if (!document)
            return 0;
        document->Prepare();
        TProductionHeader header;
        header.CustomerId = request.CustomerId;
        if (request.SellerId > 0)
            header.SellerId = request.SellerId;
        header.OperatorId = request.OperatorId;
        document->SetHeader(header);
        document->SetComment(QStringLiteral("Αυτ.παραγωγή (") + request.SeriesPrefix + request.Number
                             + QStringLiteral(" - ") + request.ReceiptDate.toString(QStringLiteral("dd/MM/yyyy"))
                             + QStringLiteral(")"));
        // The number of component lines already written for earlier composites. With two
        // components in the first composite and three in the second, they take materials rows 1 to
        // 2 and 3 to 5.
        int position = 0;
        for (const TSoldComposite &sold : lines) {
            const QList<TComponent> components = ReadComponents(transaction, request, sold.ItemId);
            // Lines of another kind produce nothing and leave position where it is, so they use up
            // no materials rows.
            if (sold.LineKind != SaleLineKind::Sale)
                continue;
            const bool reversed = sold.Sign < 0;
            const QString comment = sold.Barcode + QStringLiteral(" - ") + sold.Description;
            // Without components the produced quantity is 0, but the composite's own line is still
            // appended.
            const qint64 produced = components.isEmpty() ? 0 : ProductionQuantity(sold.Quantity, sold.BatchSize);
            int count = 0;
            for (const TComponent &component : components) {
                ++count;
                TProductionLine line;
                line.Comment = comment;
                line.Barcode = component.Barcode;
                line.Quantity = component.Quantity * double(reversed ? produced : -produced);
                if (request.UseBuyPrice)
                    line.Price = component.BuyPrice;
                line.LineValue = -GetLineValue(request, position + count);
                if (request.PerLineSeller) {
                    if (const int seller = GetLineSeller(request, position + count); seller >= 0)
                        line.SellerId = seller;
                }
                document->AppendLine(line);
            }
            TProductionLine item;
            item.Comment = comment;
            item.Barcode = sold.Barcode;
            item.Quantity = double(reversed ? -produced : produced);
            item.DiscountPercent = 0;
            item.Price = sold.Price;
            // Takes the document's value as it stands with this composite's components in it, so
            // this line must be built after the component loop.
            item.LineValue = -document->DocumentValue();
            document->AppendLine(item);
            position += count;
        }
        return document->Save() ? 1 : 0;
    } catch (const std::exception &) {
        // The document is dropped unsaved with its window.
        return 0;
    }
}
