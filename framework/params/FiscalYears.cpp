/*
 * Looks up, proposes and deletes fiscal years with SQL on the transaction of the main data module,
 * shared by all the functions here. Deletion reads the year's dates first, then walks a fixed list
 * of statements that reach their rows either by those dates or by the year id, and commits or
 * rolls back once at the end.
 */
#include "FiscalYears.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

namespace {

fb::Transaction &mainTransaction()
{
    return DataMod->IBTransaction;
}

// Asks Firebird's own catalogue. The comparison is exact, so the name must be written as the
// catalogue holds it, in capitals for tables created without quotes.
bool tableExists(const QString &table)
{
    return fb::SelectValue(mainTransaction(),
                           QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                           {{QStringLiteral("NAME"), table}})
        .isValid();
}

// One deletion and the table it needs. The sql takes either DATE1 with DATE2 or FY_ID alone;
// DeleteFiscalYear tells the two kinds apart by looking for DATE1.
struct DeleteStep
{
    const char *table;
    const char *sql;
};

// In this order: documents and their satellites by date, then the totals, periods and year.
const DeleteStep DeleteSteps[FiscalYearDeleteSteps] = {
    {"PAYMENT", "DELETE FROM PAYMENT WHERE PT_DATE BETWEEN :DATE1 AND :DATE2"},
    {"ITEMSALE", "DELETE FROM ITEMSALE WHERE IS_DATE BETWEEN :DATE1 AND :DATE2"},
    {"RECEIPT", "DELETE FROM RECEIPT WHERE RC_DATE BETWEEN :DATE1 AND :DATE2"},
    {"MYDATA", "DELETE FROM MYDATA WHERE MY_DATE BETWEEN :DATE1 AND :DATE2"},
    {"PROVIDER", "DELETE FROM PROVIDER WHERE PR_DATE BETWEEN :DATE1 AND :DATE2"},
    {"ZREPORT", "DELETE FROM ZREPORT WHERE ZR_DATE BETWEEN :DATE1 AND :DATE2"},
    {"ITEMPTOTAL",
     "DELETE FROM ITEMPTOTAL WHERE FP_ID IN (SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID)"},
    {"ACCOUNTTOTAL",
     "DELETE FROM ACCOUNTTOTAL WHERE FP_ID IN (SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID)"},
    {"FISCALPERIOD", "DELETE FROM FISCALPERIOD WHERE FY_ID = :FY_ID"},
    {"FISCALYEAR", "DELETE FROM FISCALYEAR WHERE FY_ID = :FY_ID"},
};

} // namespace

// With years 1/1/2023-31/12/2023 and 1/7/2023-30/6/2024, 15/9/2023 falls in both and the
// descending order picks the second.
int FindFiscalYearOf(const QDate &date)
{
    fb::Query query(&mainTransaction(),
                    QStringLiteral("SELECT FY_ID,FY_DATE1,FY_DATE2,FY_NAME FROM FISCALYEAR "
                                   "WHERE FY_DATE1 <= :DATE1 AND FY_DATE2 >= :DATE1 "
                                   "ORDER BY FY_DATE1 DESC"));
    query.setParam(QStringLiteral("DATE1"), date);
    query.execute();
    const int yearId = query.next() ? int(query.asInt64(0)) : 0;
    query.close();
    return yearId;
}

void NextFiscalYearDates(const QDate &today, QDate &date1, QDate &date2)
{
    const QVariant last = fb::SelectValue(mainTransaction(), QStringLiteral("SELECT MAX(FY_DATE2) FROM FISCALYEAR"));
    const QDate base = last.isNull() ? today : last.toDate();
    // Only the year of the end date counts: a last end of 30/6/2024 proposes 1/1/2025 to
    // 31/12/2025.
    const int year = base.year() + 1;
    date1 = QDate(year, 1, 1);
    date2 = QDate(year, 12, 31);
}

bool PeriodHasInventoryRows(int periodId)
{
    return fb::SelectValue(mainTransaction(),
                           QStringLiteral("SELECT FIRST 1 1 FROM ITEMTOTAL WHERE FP_ID = :FP_ID AND ITL_TYPE IN (0,-1)"),
                           {{QStringLiteral("FP_ID"), periodId}})
        .isValid();
}

void DeleteFiscalYear(int yearId, const std::function<void(int)> &progress)
{
    fb::Transaction &transaction = mainTransaction();
    fb::Query year(&transaction, QStringLiteral("SELECT FY_DATE1, FY_DATE2 FROM FISCALYEAR WHERE FY_ID = :FY_ID"));
    year.setParam(QStringLiteral("FY_ID"), yearId);
    year.execute();
    if (!year.next())
        return;
    // Both dates are read before the loop because its last step deletes the row they come from.
    const QDate date1 = year.asDate(0);
    const QDate date2 = year.asDate(1);
    year.close();

    try {
        int step = 0;
        for (const DeleteStep &deleteStep : DeleteSteps) {
            if (tableExists(QLatin1String(deleteStep.table))) {
                fb::Query statement(&transaction, QLatin1String(deleteStep.sql));
                if (statement.hasParam(QStringLiteral("DATE1"))) {
                    statement.setParam(QStringLiteral("DATE1"), date1);
                    statement.setParam(QStringLiteral("DATE2"), date2);
                } else {
                    statement.setParam(QStringLiteral("FY_ID"), yearId);
                }
                statement.execute();
            }
            // Skipped tables count too, so the last call passes 10. An exception thrown by
            // progress lands in the same catch and undoes the deletions.
            if (progress)
                progress(++step);
        }
        // Retaining keeps the shared transaction open for its other users, but it also commits
        // whatever they had pending on it; the rollback below likewise undoes their pending work.
        transaction.commitRetaining();
    } catch (...) {
        transaction.rollbackRetaining();
        throw;
    }
}
