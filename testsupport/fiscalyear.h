#pragma once

#include <QDate>
#include <QString>

#include <functional>

// Fiscal year fyId of the calendar year with its twelve accounting periods (FP_TYPE
// 1), whose keys FP_ID are the month numbers; exec runs each statement.
inline void AddFiscalYear(const std::function<void(const QString &)> &exec, int fyId, int year)
{
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (%1, '%2', 'Χρήση %2', '%2-01-01', '%2-12-31')")
             .arg(fyId)
             .arg(year));
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (%1, %2, 1, %1, 'Μήνας %1', '%3', '%4')")
                 .arg(month)
                 .arg(fyId)
                 .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
    }
}
