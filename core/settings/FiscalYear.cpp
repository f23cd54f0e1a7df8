/*
 * Looks up the fiscal year or period that contains a date, through the main transaction. Both
 * look-ups clear the caller's record first, so an inactive transaction or an empty result leaves
 * it blank rather than stale. The period search is limited to the fiscal year in MainState, whose
 * FiscalYearId must therefore be set beforehand.
 */
#include "FiscalYear.h"

#include "MainState.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

namespace {

constexpr int NameLength = 28;

bool mainTransactionActive()
{
    return DataMod && DataMod->IBTransaction.isActive();
}

QDateTime dateValue(const fb::Query &query, const char *column)
{
    const QVariant value = query.value(QLatin1String(column));
    if (value.isNull())
        return {};
    // A pure date column becomes midnight of that day; a timestamp keeps its time.
    return value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
}

} // namespace

void GetFiscalYear(TFiscalYearRec &year, const QDateTime &date)
{
    year = TFiscalYearRec();
    if (!mainTransactionActive())
        return;
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT * FROM FISCALYEAR WHERE FY_DATE1 <= :DATE1 AND FY_DATE2 >= :DATE1 "
                                   "ORDER BY FY_DATE1 DESC"));
    // The time is dropped, so 31 December at 18:00 still falls in a year ending on 31 December.
    query.setParam(QStringLiteral("DATE1"), date.date());
    query.execute();
    // Where ranges overlap, the descending order puts the latest start first, and just that row is
    // read.
    if (!query.next())
        return;
    year.FY_ID = query.value(QStringLiteral("FY_ID")).toInt();
    year.FY_DATE1 = dateValue(query, "FY_DATE1");
    year.FY_DATE2 = dateValue(query, "FY_DATE2");
    year.FY_NAME = query.value(QStringLiteral("FY_NAME")).toString().left(NameLength);
    query.close();
}

void GetFiscalPeriod(TFiscalPeriodRec &period, const QDateTime &date)
{
    period = TFiscalPeriodRec();
    if (!mainTransactionActive())
        return;
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT * FROM FISCALPERIOD FP WHERE FP.FP_DATE1 <= :DATE1 AND FP.FP_DATE2 >= :DATE1 "
                                   "AND FP.FP_TYPE = 1 AND FP.FY_ID = :FY_ID ORDER BY FP.FP_DATE1 DESC"));
    query.setParam(QStringLiteral("DATE1"), date.date());
    // With FiscalYearId still at its initial 0, the search asks for periods of year 0, not for the
    // year around the date.
    query.setParam(QStringLiteral("FY_ID"), MainState().FiscalYearId);
    query.execute();
    if (!query.next())
        return;
    period.FP_ID = query.value(QStringLiteral("FP_ID")).toInt();
    period.FP_NO = query.value(QStringLiteral("FP_NO")).toInt();
    period.FP_DATE1 = dateValue(query, "FP_DATE1");
    period.FP_DATE2 = dateValue(query, "FP_DATE2");
    period.FP_NAME = query.value(QStringLiteral("FP_NAME")).toString().left(NameLength);
    query.close();
}
