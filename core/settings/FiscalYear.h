#pragma once

#include <QDateTime>
#include <QString>

// One fiscal year (table FISCALYEAR); all zero and empty when none was found.
struct TFiscalYearRec
{
    qint32 FY_ID = 0;
    QDateTime FY_DATE1;
    QDateTime FY_DATE2;
    QString FY_NAME; // up to 28 characters
};

// One fiscal period (table FISCALPERIOD); all zero and empty when none was found.
struct TFiscalPeriodRec
{
    qint32 FP_ID = 0;
    qint32 FP_NO = 0;
    QDateTime FP_DATE1;
    QDateTime FP_DATE2;
    QString FP_NAME; // up to 28 characters
};

// The latest-starting fiscal year that holds date; cleared when there is none or
// the main transaction is not active.
void GetFiscalYear(TFiscalYearRec &year, const QDateTime &date);
// The latest-starting period (type 1) of the current fiscal year (FiscalYearId of
// the main-window state) that holds date; cleared when there is none.
void GetFiscalPeriod(TFiscalPeriodRec &period, const QDateTime &date);
