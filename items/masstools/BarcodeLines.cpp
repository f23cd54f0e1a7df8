/*
 * Turns barcode text into price row ids and fetches the values shown for such a row.
 * ReadBarcodeLines resolves each line to an item through FindItemByBarcode, then queries that
 * item's price rows or the one GETPRICE yields. MassLookupRow runs the look-up list narrowed to
 * one price row and passes the fetched row to MassRowValues. All queries run in the caller's
 * transaction, and nothing here commits it.
 */
#include "BarcodeLines.h"

#include "MassListFilter.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

int FindItemByBarcode(fb::Transaction &transaction, const QString &barcode)
{
    if (barcode.isEmpty())
        return -1;
    fb::Query query(&transaction, QStringLiteral("SELECT IT.IT_ID, IP.IT_BARCODE FROM ITEMPRICE IP JOIN ITEM IT "
                                                 "ON IP.IT_ID = IT.IT_ID WHERE IP.IT_BARCODE = :BARCODE"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    return query.next() ? int(query.asInt64(0)) : -1;
}

TBarcodeLineRows ReadBarcodeLines(fb::Transaction &transaction, const QStringList &lines, bool allRows)
{
    TBarcodeLineRows result;
    const QString unknown = QCoreApplication::translate("MassTools", " - Άγνωστο barcode");
    const QString failed = QCoreApplication::translate("MassTools", " - Μη αναμενόμενο σφάλμα");
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        try {
            qsizetype pos = 0;
            QString barcode;
            // Only the first field counts: "1001 5" looks up 1001, though an error would quote the
            // whole line.
            NextCsvToken(pos, line, barcode, QLatin1Char(' '));
            const int item = FindItemByBarcode(transaction, barcode.trimmed());
            if (item < 1) {
                result.Errors.append(line + unknown);
                continue;
            }
            fb::Query rows(&transaction,
                           allRows ? QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP WHERE IP.IT_ID = :KEY")
                                   : QStringLiteral("SELECT GP.IP_ID FROM GETPRICE(:KEY, 0, 0) GP"));
            // The key changes with the query: the item's number for all its rows, the barcode text
            // for GETPRICE.
            rows.setParam(QStringLiteral("KEY"), allRows ? QVariant(item) : QVariant(barcode.trimmed()));
            rows.execute();
            bool any = false;
            while (rows.next()) {
                // A row with a null id does not count as found, so a line yielding only such rows
                // is reported as failed.
                if (rows.isNull(0))
                    continue;
                result.PriceRows.append(int(rows.asInt64(0)));
                any = true;
            }
            if (!any)
                result.Errors.append(line + failed);
        } catch (const std::exception &) {
            // One failing line does not stop the rest; ids it had already added stay in the
            // result.
            result.Errors.append(line + failed);
        }
    }
    return result;
}

QVariantMap MassLookupRow(fb::Transaction &transaction, int priceRow)
{
    QString sql = MassLookupListSql(true);
    // The inserted condition ends in AND, so the list's SQL must have another condition right
    // after the marker.
    sql.replace(QStringLiteral("/*FLT1*/"), QStringLiteral("IP.IP_ID = :IP_ID AND"));
    fb::Query query(&transaction, sql);
    query.setParam(QStringLiteral("IP_ID"), priceRow);
    query.execute();
    return query.next() ? MassRowValues(query) : QVariantMap();
}

QVariantMap MassRowValues(const fb::Query &query)
{
    QVariantMap row;
    for (int n = 0; n < query.columnCount(); ++n) {
        const QString name = query.column(n).name;
        // QVariantMap::insert would overwrite, so without this test the last column of a name
        // would win.
        if (!row.contains(name))
            row.insert(name, query.value(n));
    }
    return row;
}
