/*
 * Reads the staged barcodes back as grouped label rows and answers whether a supplier code has
 * sold lately. Read builds one SQL statement for all the lists, varying only its status column,
 * filter and grouping. The sale check walks the price rows of a code and probes the sales of each
 * until one is found. The functions only select, on the transaction the caller passes in.
 */
#include "OkLabelLists.h"

#include <core/db/fbquery.h>

namespace OkLabelLists {

QList<TRow> Read(fb::Transaction &transaction, int list)
{
    // List 0 takes type 0 rows with a constant status; a higher list takes type 1 rows of status
    // list - 1, so list 3 reads TMP_STATUS 2.
    const bool changed = list > 0;
    const QString status = changed ? QStringLiteral("T.TMP_STATUS") : QStringLiteral("0");
    const QString filter = changed ? QStringLiteral("T.TMP_TYPE = 1 AND T.TMP_STATUS = %1").arg(list - 1)
                                   : QStringLiteral("T.TMP_TYPE = 0");
    // IT_TEXT3 is grouped but not returned, so items that differ only in it give separate rows.
    // The left joins keep a staged row whose price row is missing; its null price and id are read
    // as 0 below.
    const QString sql = QStringLiteral(
        "SELECT I.IT_SUPCODE, MAX(P.IT_BARCODE), P.IT_DESC, P.IP_PRICE, F1.IF_DESC AS F1, F2.IF_DESC AS F2, %1, "
        "MAX(P.IP_ID) FROM TMP_OK_ITEMS T LEFT JOIN ITEMPRICE P ON P.IP_ID = T.TMP_IP_ID LEFT JOIN ITEM I ON I.IT_ID "
        "= P.IT_ID LEFT JOIN ITEMFEATURE F1 ON F1.IF_ID = I.IF1_ID LEFT JOIN ITEMFEATURE F2 ON F2.IF_ID = I.IF2_ID "
        "WHERE %2 GROUP BY I.IT_SUPCODE, P.IT_DESC, P.IP_PRICE, I.IT_TEXT3, F1.IF_DESC, F2.IF_DESC%3 "
        "ORDER BY 5, 6").arg(status, filter, changed ? QStringLiteral(", T.TMP_STATUS") : QString());
    auto rows = fb::SelectRows(transaction, sql);
    QList<TRow> result;
    while (rows->next()) {
        TRow row;
        row.SupCode = rows->asString(0).trimmed();
        row.Barcode = rows->asString(1).trimmed();
        row.Desc = rows->asString(2).trimmed();
        row.Price = rows->isNull(3) ? 0 : rows->asDouble(3);
        row.Feature1 = rows->asString(4).trimmed();
        row.Feature2 = rows->asString(5).trimmed();
        row.Status = static_cast<int>(rows->asInt64(6));
        row.PriceId = rows->isNull(7) ? 0 : static_cast<int>(rows->asInt64(7));
        result << row;
    }
    return result;
}

TSaleCheck CheckRecentSale(fb::Transaction &transaction, const QString &supCode, int days)
{
    auto prices = fb::SelectRows(transaction,
                                 QStringLiteral("SELECT P.IP_ID FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                                "WHERE I.IT_SUPCODE = :CODE"),
                                 {{QStringLiteral("CODE"), supCode}});
    // Counts back from today inclusive: with 7 days on the 20th, sales from the 13th on match.
    fb::Query sale(&transaction, QStringLiteral("SELECT FIRST 1 1 FROM ITEMSALE I WHERE I.IP_ID = :IPID AND "
                                                "I.IS_DATE >= CURRENT_DATE - CAST(:DAYS AS INTEGER)"));
    TSaleCheck check;
    while (prices->next()) {
        check.HasPrices = true;
        sale.setParam(QStringLiteral("IPID"), prices->asInt64(0));
        sale.setParam(QStringLiteral("DAYS"), days);
        sale.execute();
        check.Sold = sale.next();
        // The one query serves every price row, so its cursor is closed before the next execute.
        sale.close();
        if (check.Sold)
            break;
    }
    return check;
}

bool NotSoldWithin(fb::Transaction &transaction, const QString &supCode, int days)
{
    const TSaleCheck check = CheckRecentSale(transaction, supCode, days);
    // A code without price rows also has Sold false; HasPrices keeps it from passing as "not
    // sold".
    return check.HasPrices && !check.Sold;
}

QString FeatureName(fb::Transaction &transaction, int level)
{
    return fb::SelectValue(transaction,
                           QStringLiteral("SELECT IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 AND IF_CODE = :CODE"),
                           {{QStringLiteral("CODE"), QString::number(level)}})
        .toString()
        .trimmed();
}

} // namespace OkLabelLists
