/*
 * Looks up a barcode's price rows through the GETPRICE procedure and writes new retail prices into
 * rows named by their IP_ID. The lookups leave the transaction to the caller, whereas
 * WriteRetailPrices starts it when needed and ends its work with a commit or a rollback. Two small
 * comparisons choose the colour of a price cell.
 */
#include "RetailPriceLines.h"

#include "BarcodeLines.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/textparsers.h>

TBarcodePriceLine ReadBarcodePriceLine(const QString &line)
{
    // Trimming first keeps a leading blank from being taken for the separator after the barcode;
    // pos carries the place reached from one token to the next.
    const QString trimmed = line.trimmed();
    qsizetype pos = 0;
    TBarcodePriceLine result;
    NextCsvToken(pos, trimmed, result.Barcode, QLatin1Char(' '));
    NextCsvToken(pos, trimmed, result.PriceText, QLatin1Char(' '));
    result.Barcode = result.Barcode.trimmed();
    result.PriceText = result.PriceText.trimmed();
    return result;
}

bool HasBasePrice(fb::Transaction &transaction, const QString &barcode)
{
    fb::Query query(&transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    return query.next();
}

QVariant RegularPrice(fb::Transaction &transaction, const QString &barcode)
{
    fb::Query query(&transaction, QStringLiteral("SELECT I.IP_PRICE FROM GETPRICE(:IT_BARCODE, 1, 0) I"));
    query.setParam(QStringLiteral("IT_BARCODE"), barcode);
    query.execute();
    // A row whose IP_PRICE is Null also gives Null here, although HasBasePrice is true for it; a
    // price of 0 comes back as 0.
    if (!query.next() || query.isNull(0))
        return {};
    return query.asDouble(0);
}

QVariantMap PriceRowInForce(fb::Transaction &transaction, const QString &barcode)
{
    // ITEM_DESC needs its alias because IP.* already brings the price row's own IT_DESC.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT IP.*, IT.IT_CODE, IT.IT_DESC AS ITEM_DESC FROM ITEMPRICE IP "
                                   "JOIN ITEM IT ON IP.IT_ID = IT.IT_ID WHERE IP.IT_BARCODE = :BARCODE AND "
                                   "IP.IP_ID = (SELECT GP.IP_ID FROM GETPRICE(IP.IT_BARCODE, 0, 0) GP)"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    return query.next() ? MassRowValues(query) : QVariantMap();
}

QVariantMap RegularRowForComparison(fb::Transaction &transaction, const QString &barcode)
{
    // IN allows GETPRICE to give several rows; the ordering puts the earliest start date first,
    // and only that row is used.
    const auto query = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT IT.IT_ID, IT.IT_CODE, IP.IT_BARCODE, IP.IT_DESC, IP.IP_PRICE FROM ITEM IT, ITEMPRICE IP "
                       "WHERE IT.IT_ID = IP.IT_ID AND IP.IT_BARCODE = :BARCODE AND "
                       "IP.IP_ID IN (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,-1,0)) ORDER BY IP.IP_DATEVALID1"),
        {{QStringLiteral("BARCODE"), barcode}});
    return query->next() ? MassRowValues(*query) : QVariantMap();
}

QString RetailPriceWriteSql()
{
    // GEN_ID works outside transaction control, so a run that is rolled back leaves a gap in the
    // version numbers.
    return QStringLiteral("UPDATE ITEMPRICE SET IP_VERSION = GEN_ID(PRICEVER_SEQ, 1), IP_PRICE = :IP_PRICE, "
                          "IP_DATEVALID1 = CURRENT_DATE, IP_TIMEVALID1 = :IP_TIMEVALID1, "
                          "IP_UPDATETIME = CURRENT_TIMESTAMP, IP_PRICEDATE = CURRENT_TIMESTAMP, "
                          "IP_UPDATETYPE = 2 WHERE IP_ID = :OLD_IP_ID");
}

void WriteRetailPrices(fb::Transaction &transaction, const QList<TRetailPriceWrite> &lines)
{
    // Work already pending in an active transaction is committed or rolled back together with
    // these lines.
    if (!transaction.isActive())
        transaction.start();
    try {
        fb::Query update(&transaction, RetailPriceWriteSql());
        for (const TRetailPriceWrite &line : lines) {
            update.setParam(QStringLiteral("IP_PRICE"), line.Price);
            update.setParam(QStringLiteral("IP_TIMEVALID1"), line.TimeValid1);
            update.setParam(QStringLiteral("OLD_IP_ID"), line.IpId);
            update.execute();
        }
        transaction.commitRetaining();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        throw;
    }
}

bool NewPriceIsGreen(double newPrice, double regularPrice)
{
    return newPrice >= regularPrice;
}

bool TerminalPriceIsGreen(double terminalPrice, double systemPrice)
{
    // Equal prices fail this strict test but pass NewPriceIsGreen: 2.50 against 2.50 is red here
    // and green there.
    return terminalPrice < systemPrice;
}
