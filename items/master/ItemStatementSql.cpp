/*
 * Supplies the SQL text of an item's stock card and of its period totals, reads the date ranges
 * used with them, and decides which window a card row opens. Statement and PeriodTotals only
 * return text, so the caller binds the named parameters and runs it, while FiscalYearDays and
 * ItemLineDates run their own queries in the caller's transaction. RowTarget finds its fields by
 * the column names that Statement selects, so renaming IS_ID, IS_POS, RC_ID or DK_TYPE there
 * breaks it. The purchase and sales windows and the record condition come from the account
 * statement code, which keeps both kinds of statement opening documents alike.
 */
#include "ItemStatementSql.h"

#include <items/parties/AccountFinance.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace ItemStatementSql {

QVariant DayValue(const QDate &day)
{
    return day.isValid() ? QVariant(day) : QVariant();
}

// RECEIPT is matched on both RC_ID and RC_POS, the two parts of a document's key. The joins are
// LEFT so that rows without a line survive them; the WHERE then admits those rows by their Null
// IS_ID and tests the document state of the others. A line whose receipt is not found has a Null
// RC_STATE and drops out.
QString Statement()
{
    // The statement's text of a movement is already the party's name; it is not
    // repeated after itself.
    return QStringLiteral(
        "SELECT S.IT_ID, S.IS_ID, S.IS_DATE, S.IS_DESC, S.IS_Q, S.IS_V, S.IS_PINQUANT, S.IS_PINVALUE, "
        "S.IS_POUTQUANT, S.IS_POUTVALUE, S.IS_PREMAIN, I.IS_KIND, I.IS_POS, I.RC_ID, P.IP_COLOR, P.IP_SIZE, "
        "R.RC_NO, R.RC_STATE, DS.DS_CODE, DK.DK_TYPE, A.ACC_NAME, "
        "COALESCE(DS.DS_CODE, '') || COALESCE(R.RC_NO, '') AS DOC, "
        "COALESCE(S.IS_DESC, '') || CASE WHEN A.ACC_NAME IS NULL OR A.ACC_NAME = S.IS_DESC THEN '' "
        "ELSE ' ' || A.ACC_NAME END AS ISDESC "
        "FROM ITEMSTATEMENT(:IT_ID, :FDATE, :LDATE) S "
        "LEFT JOIN ITEMSALE I ON I.IS_ID = S.IS_ID "
        "LEFT JOIN ITEMPRICE P ON P.IP_ID = I.IP_ID "
        "LEFT JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS "
        "LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID "
        "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
        "LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
        "WHERE S.IS_ID IS NULL OR R.RC_STATE IN (0, 6)");
}

// The sums are made in the subquery, before the join, so a period stays one row. The conditions on
// IT_ID and ITL_TYPE must also stay inside it: in the outer WHERE they would remove the periods
// without movements.
QString PeriodTotals()
{
    // ITEMTOTAL keeps a row per warehouse: a period shows the sum of them.
    return QStringLiteral(
        "SELECT FP.FP_NO, FP.FP_NAME, T.ITL_Q1, T.ITL_V1, T.ITL_Q2, T.ITL_V2 "
        "FROM FISCALPERIOD FP "
        "LEFT JOIN (SELECT FP_ID, SUM(ITL_Q1) AS ITL_Q1, SUM(ITL_V1) AS ITL_V1, SUM(ITL_Q2) AS ITL_Q2, "
        "SUM(ITL_V2) AS ITL_V2 FROM ITEMTOTAL WHERE IT_ID = :IT_ID AND ITL_TYPE = 1 GROUP BY FP_ID) T "
        "ON T.FP_ID = FP.FP_ID "
        "WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = :FP_TYPE "
        "ORDER BY FP.FP_DATE1");
}

TDayRange FiscalYearDays(fb::Transaction &transaction, int fyId)
{
    TDayRange days;
    fb::Query query(&transaction, QStringLiteral("SELECT FY_DATE1, FY_DATE2 FROM FISCALYEAR WHERE FY_ID = :FY_ID"));
    query.setParam(QStringLiteral("FY_ID"), fyId);
    query.execute();
    if (query.next()) {
        days.First = query.asDate(0);
        days.Last = query.asDate(1);
    }
    return days;
}

TDayRange ItemLineDates(fb::Transaction &transaction, int itemId, const TDayRange &days)
{
    // Lines hold a price row, not the item, hence the join through ITEMPRICE. MIN and MAX without
    // GROUP BY return one row even when no line matches; both values are then Null and become
    // invalid dates.
    TDayRange lines;
    fb::Query query(&transaction, QStringLiteral("SELECT MIN(S.IS_DATE), MAX(S.IS_DATE) FROM ITEMSALE S "
                                                 "JOIN ITEMPRICE P ON P.IP_ID = S.IP_ID "
                                                 "WHERE P.IT_ID = :IT_ID AND S.IS_DATE BETWEEN :DATE1 AND :DATE2"));
    query.setParam(QStringLiteral("IT_ID"), itemId);
    // An invalid day is bound as Null, and BETWEEN with a Null bound is true for no line, so an
    // incomplete range gives an empty result and not an open-ended one.
    query.setParam(QStringLiteral("DATE1"), DayValue(days.First));
    query.setParam(QStringLiteral("DATE2"), DayValue(days.Last));
    query.execute();
    if (query.next()) {
        lines.First = query.value(0).toDate();
        lines.Last = query.value(1).toDate();
    }
    return lines;
}

TItemStatementTarget RowTarget(const TDataSet &statement, int itemId, bool productionAndStock)
{
    if (!statement.Active() || statement.IsEmpty())
        return {};
    // Must come before the document test below: a row without a line has no RC_ID either, and
    // would otherwise open nothing.
    if (statement.FieldByName(QStringLiteral("IS_ID")).IsNull())
        return {QStringLiteral("TStockInventoryForm"), QStringLiteral("IT.IT_ID = %1").arg(itemId), 10002};
    const QVariant rcId = statement.FieldByName(QStringLiteral("RC_ID")).Value();
    const QVariant dkType = statement.FieldByName(QStringLiteral("DK_TYPE")).Value();
    if (rcId.isNull() || dkType.isNull())
        return {};
    TItemStatementTarget target;
    switch (dkType.toInt()) {
    case 1:
    case 2: {
        const TStatementDocForm form = StatementDocForm(dkType);
        target.ClassName = form.ClassName;
        target.RightId = form.RightId;
        break;
    }
    case 9:
        if (productionAndStock)
            target = {QStringLiteral("TProductionDocForm"), QString(), 50010};
        break;
    case 11:
        if (productionAndStock)
            target = {QStringLiteral("TStockDocForm"), QString(), 50010};
        break;
    default:
        break;
    }
    // The condition is built only once a window was chosen, so an unsupported type returns an
    // empty target. IS_POS serves as the document's RC_POS, as in the join of Statement: IS_POS 2
    // and RC_ID 15 give "DOC.RC_POS = 2 AND DOC.RC_ID = 15".
    if (!target.ClassName.isEmpty())
        target.Condition =
            DocumentRecordCondition(statement.FieldByName(QStringLiteral("IS_POS")).AsInteger(), rcId.toInt());
    return target;
}

} // namespace ItemStatementSql
