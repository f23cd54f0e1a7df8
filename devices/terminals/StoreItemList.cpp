/*
 * Selects current price rows from the database with one generated statement and copies the
 * accepted ones into an in-memory list. The check for a VAT mapping comes first, because its
 * answer decides whether the statement joins VATREF. The filter works in two stages: barcode,
 * code, type and supplier limits become SQL conditions, while the insertion, purchase and sale
 * dates are tested row by row afterwards. The list needs its fields defined before it is filled,
 * since they are looked up by name.
 */
#include "StoreItemList.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>

#include <array>
#include <exception>
#include <memory>

namespace {

// %1 and %2 are two places for the same IT_DESC2 column, %3 to %5 belong to the VAT mapping and %6
// takes the filter's conditions. Each optional column brings its own trailing comma, so an empty
// text leaves the statement valid.
const QString ListSql = QStringLiteral(
    "SELECT ITEM.IT_ID, ITEM.IT_CODE, ITEM.IT_LOTSIZE, ITEM.IT_LOTSIZE2, ITEM.IT_FLAGS, ITEM.IT_ACTIVE, "
    "ITEM.IT_INSDATE, ITEM.ITT_ID, ITEM.ACC_ID, %1CP.IT_BARCODE, %2CP.IP_PRICE, CP.VAT_CODE, CP.DP_NO, "
    "ITEM.BT_ID, VAT.VAT_CODE AS VAT_CODE1, %3ACC.ACC_CODE FROM ITEMPRICE CP "
    "LEFT OUTER JOIN DEPARTMENT ON CP.DP_NO = DEPARTMENT.DP_NO "
    "LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
    "LEFT OUTER JOIN ITEM ON CP.IT_ID = ITEM.IT_ID %4"
    "LEFT OUTER JOIN ACCOUNT ACC ON ITEM.ACC_ID = ACC.ACC_ID "
    "WHERE CP.IP_ID = (SELECT IP_ID FROM GETPRICE(CP.IT_BARCODE,0,0)) AND ITEM.IT_CODE IS NOT NULL "
    "AND (IT_ACTIVE ='A' OR IT_ACTIVE IS NULL) %5%6");

// The last purchase (kind 1) or sale (kind 2) date of an item in a fiscal year.
const std::array<QString, 2> DateSql{
    QStringLiteral("SELECT IT_CALCDATE AS LBDATE FROM ITEMCOST (:IT_ID,:FY_ID,NULL,NULL,1,2)"),
    QStringLiteral("SELECT IT_CALCDATE AS LSDATE FROM ITEMCOST (:IT_ID,:FY_ID,NULL,NULL,2,2)")};

// Whether a date query finds a date; a failure counts as none.
bool HasDate(fb::Query &query, qint64 itemId, int fyId)
{
    try {
        // Closing first lets one prepared query serve item after item, even when the previous call
        // threw before reaching its own close.
        query.close();
        query.setParam(QStringLiteral("IT_ID"), itemId);
        query.setParam(QStringLiteral("FY_ID"), fyId);
        query.execute();
        // A row whose date is NULL counts as no date, just like no row at all.
        const bool found = query.next() && !query.isNull(0);
        query.close();
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString StoreListSql(const TStoreListFilter &filter, bool vatMapping)
{
    QString condition;
    AddRangeCondition(condition, filter.Barcode1, filter.Barcode2, QStringLiteral("CP.IT_BARCODE"));
    AddRangeCondition(condition, filter.ItemCode1, filter.ItemCode2, QStringLiteral("ITEM.IT_CODE"));
    // The type passes through toInt, so only digits and a sign can reach the statement text.
    if (!filter.ItemType.isNull())
        AddEqualsCondition(condition, QString::number(filter.ItemType.toInt()), QStringLiteral("ITEM.ITT_ID"));
    if (!filter.SupplierCode.isEmpty())
        AddCondition(condition, QStringLiteral(" ACC.ACC_CODE = ") + SqlQuoted(filter.SupplierCode));
    // One arg call with all six texts replaces the markers in a single pass, so a typed value
    // containing "%1" stays as it is; chained calls would substitute inside it. With the mapping
    // on, the RM_ID test in the WHERE clause also drops items whose VAT category has no such
    // VATREF row, despite the outer join.
    return ListSql.arg(filter.DescriptionFromBarcode ? QString() : QStringLiteral("ITEM.IT_DESC2, "),
                       filter.DescriptionFromBarcode ? QStringLiteral("CP.IT_DESC2, ") : QString(),
                       vatMapping ? QStringLiteral("VATREF.VR_DATA, ") : QString(),
                       vatMapping ? QStringLiteral("LEFT OUTER JOIN VATREF ON ITEM.VAT_ID = VATREF.VAT_ID ") : QString(),
                       vatMapping ? QStringLiteral("AND VATREF.RM_ID = 8 ") : QString(),
                       condition.isEmpty() ? QString() : QStringLiteral("AND ") + condition);
}

bool HasTerminalVatMapping(fb::Transaction &transaction)
{
    // One row is enough to prove the mapping exists. A database error is not caught here and
    // reaches the caller.
    fb::Query query(&transaction, QStringLiteral("SELECT FIRST 1 VR_ID FROM VATREF WHERE RM_ID = 8"));
    query.execute();
    return query.next();
}

void DefineStoreItemList(TdxMemData &list)
{
    list.AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_CODE"), ftString, 25);
    list.AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    list.AddField(QStringLiteral("IT_DESC2"), ftString, 39);
    list.AddField(QStringLiteral("IP_PRICE"), ftCurrency);
    list.AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    list.AddField(QStringLiteral("IT_LOTSIZE"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_LOTSIZE2"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_FLAGS"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_ACTIVE"), ftString, 1).SetVisible(false);
    list.AddField(QStringLiteral("ACC_CODE"), ftString, 15).SetVisible(false);
    list.AddField(QStringLiteral("VR_DATA"), ftString, 10).SetVisible(false);
}

int BuildStoreItemList(fb::Transaction &transaction, const TStoreListFilter &filter, int fyId, TdxMemData &list)
{
    const bool vatMapping = HasTerminalVatMapping(transaction);
    // Runs before the list is touched, so a statement that throws here leaves the old rows in
    // place.
    fb::Query rows(&transaction, StoreListSql(filter, vatMapping));
    rows.execute();
    std::array<std::unique_ptr<fb::Query>, 2> dates;
    const std::array<bool, 2> checks{filter.CheckPurchases, filter.CheckSales};
    // Index 0 is purchases and 1 is sales, in DateSql as in checks; an unchecked kind keeps a null
    // pointer.
    for (size_t n = 0; n < dates.size(); ++n) {
        if (checks[n])
            dates[n] = std::make_unique<fb::Query>(&transaction, DateSql[n]);
    }
    const int insDate = rows.columnIndex(QStringLiteral("IT_INSDATE"));
    // The columns copied into the list, by name, in the list's field order.
    const QStringList copied{QStringLiteral("IT_ID"),      QStringLiteral("IT_CODE"),    QStringLiteral("IT_BARCODE"),
                             QStringLiteral("IT_DESC2"),   QStringLiteral("IP_PRICE"),   QStringLiteral("VAT_CODE"),
                             QStringLiteral("IT_LOTSIZE"), QStringLiteral("IT_LOTSIZE2"), QStringLiteral("IT_FLAGS"),
                             QStringLiteral("IT_ACTIVE"),  QStringLiteral("ACC_CODE"),   QStringLiteral("VR_DATA")};
    std::vector<int> columns;
    std::vector<TField *> fields;
    for (const QString &name : copied) {
        columns.push_back(rows.columnIndex(name));
        fields.push_back(&list.FieldByName(name));
    }
    list.DisableControls();
    list.Close();
    list.Open();
    int count = 0;
    while (rows.next()) {
        // For example, with Date1 at 1 March an item inserted on 1 or 5 March is dated, one from
        // 10 February or without an insertion date is not.
        const bool dated = filter.Date1.isValid() && !rows.isNull(insDate) && rows.asDate(insDate) >= filter.Date1;
        bool take = false;
        if (!filter.CheckPurchases && !filter.CheckSales) {
            // Without checks and without Date1 every row is taken.
            take = !filter.Date1.isValid() || dated;
        } else {
            const qint64 itemId = rows.asInt64(columns[0]);
            // With a check on, either reason suffices: a dated item is taken without running a
            // date query, and the loop stops at the first date found. Without Date1 nothing is
            // dated, so the purchase or sale date alone decides.
            take = dated;
            for (size_t n = 0; n < dates.size() && !take; ++n)
                take = dates[n] && HasDate(*dates[n], itemId, fyId);
        }
        if (!take)
            continue;
        list.Append();
        for (size_t n = 0; n < fields.size(); ++n) {
            // VR_DATA is not selected without the mapping; its index is then negative and the
            // field is left unset.
            if (columns[n] >= 0)
                fields[n]->SetValue(rows.value(columns[n]));
        }
        list.Post();
        ++count;
    }
    list.First();
    list.EnableControls();
    return count;
}
