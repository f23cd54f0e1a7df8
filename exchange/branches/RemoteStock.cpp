/*
 * Reads an item's stock from another store's own database. The local BRANCH table gives the stores
 * to choose from and, for a chosen serial, the server and database path; GetRemoteStock points the
 * caller's connection at that path and runs ReadStoreStock there in a transaction of its own.
 * Query exceptions become false or -1 in the functions that read BRANCH, while ReadStoreStock lets
 * them through to its caller.
 */
#include "RemoteStock.h"

#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

bool IsHeadOfficeSerialText(qint64 serial)
{
    // The test is on the decimal digits, so 1003 and 100312 both match, while the 0 given to a
    // null BR_SN does not.
    return QString::number(serial).startsWith(QLatin1String("1003"));
}

bool ListStoreBranches(fb::Transaction &local, qint64 ownSerial, QList<TStoreBranch> &stores)
{
    // Rows gather in a local list first, so a query that fails half way leaves the caller's stores
    // as they were.
    QList<TStoreBranch> read;
    try {
        const auto rows = fb::SelectRows(local, QStringLiteral("SELECT BR_CODE, BR_DESC, BR_SN FROM BRANCH ORDER BY BR_CODE"));
        while (rows->next())
            read.append({rows->asString(0).trimmed(), rows->asString(1), rows->isNull(2) ? 0 : rows->asInt64(2)});
    } catch (const std::exception &) {
        return false;
    }
    if (read.isEmpty())
        return false;
    // From here the result is true even when the filter drops every row, so true can come with an
    // empty list.
    stores.clear();
    for (const TStoreBranch &store : std::as_const(read))
        if (!IsHeadOfficeSerialText(store.Serial) && store.Serial != ownSerial)
            stores.append(store);
    return true;
}

QList<TRemoteStockRow> ReadStoreStock(fb::Transaction &store, const QString &storeDesc, const QString &itemCode)
{
    const QVariant year = fb::SelectValue(
        store, QStringLiteral("SELECT FY_ID FROM FISCALYEAR WHERE CURRENT_DATE >= FY_DATE1 AND CURRENT_DATE <= FY_DATE2"));
    // The outer join with COALESCE keeps item prices without totals as rows of stock 0. The period
    // test sits in the join because in WHERE it would drop them. Without a current fiscal year, -1
    // is bound as the year.
    const auto rows = fb::SelectRows(
        store,
        QStringLiteral(
            "SELECT IP.IT_BARCODE, IP.IP_COLOR, IP.IP_SIZE, "
            "COALESCE(SUM(CASE WHEN T.ITL_TYPE = 0 THEN T.ITL_Q1 END), 0) AS INV_IMP, "
            "COALESCE(SUM(CASE WHEN T.ITL_TYPE = 0 THEN T.ITL_Q2 END), 0) AS INV_EXP, "
            "COALESCE(SUM(CASE WHEN T.ITL_TYPE = 1 THEN T.ITL_Q1 END), 0) AS IMP, "
            "COALESCE(SUM(CASE WHEN T.ITL_TYPE = 1 THEN T.ITL_Q2 END), 0) AS EXP "
            "FROM ITEM I JOIN ITEMPRICE IP ON IP.IT_ID = I.IT_ID "
            "LEFT OUTER JOIN ITEMPTOTAL T ON T.IP_ID = IP.IP_ID AND T.FP_ID IN "
            "(SELECT FP_ID FROM FISCALPERIOD WHERE FP_TYPE = 1 AND FY_ID = :FY_ID) "
            "WHERE I.IT_CODE = :IT_CODE GROUP BY IP.IP_ID, IP.IT_BARCODE, IP.IP_COLOR, IP.IP_SIZE ORDER BY IP.IP_ID"),
        {{QStringLiteral("FY_ID"), year.isValid() ? year : QVariant(-1)}, {QStringLiteral("IT_CODE"), itemCode}});
    QList<TRemoteStockRow> stock;
    // Opening in 10, movements in 5, opening out 2 and out 4 give 10 + 5 - 2 - 4 = 9.
    while (rows->next())
        stock.append({storeDesc, itemCode, rows->asString(0), rows->asString(1), rows->asString(2),
                      rows->asDouble(3) + rows->asDouble(5) - rows->asDouble(4) - rows->asDouble(6)});
    return stock;
}

int GetRemoteStock(fb::Transaction &local, TIBData &remote, qint64 serial, const QString &itemCode,
                   QList<TRemoteStockRow> &rows)
{
    QString desc;
    QString path;
    try {
        const auto branch = fb::SelectRows(
            local, QStringLiteral("SELECT BR_DESC, BR_SERVER, BR_DATABASE FROM BRANCH WHERE BR_SN = :BRSN"),
            {{QStringLiteral("BRSN"), serial}});
        if (!branch->next())
            return -1;
        desc = branch->asString(0);
        path = branch->asString(1).trimmed() + u':' + branch->asString(2).trimmed();
    } catch (const std::exception &) {
        return -1;
    }
    // The previous store's connection is closed before the database name changes.
    remote.SetConnected(false);
    remote.SetDatabaseName(path);
    remote.SetConnected(true);
    if (!remote.GetConnected())
        return -1;
    try {
        fb::Transaction transaction(&remote.IBase);
        const QList<TRemoteStockRow> stock = ReadStoreStock(transaction, desc, itemCode);
        // The caller's rows grow only after the commit, so a failed read adds nothing.
        transaction.commit();
        rows.append(stock);
        return int(stock.size());
    } catch (const std::exception &) {
        return -1;
    }
}
