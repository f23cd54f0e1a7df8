#pragma once

#include <QDate>

#include <functional>

// Fiscal years and periods on the main database module (FISCALYEAR, FISCALPERIOD).

// FY_ID of the latest-starting year that holds date; 0 when none does.
int FindFiscalYearOf(const QDate &date);

// The dates a new year proposes: 1 January to 31 December of the year after the
// latest year end, or after today's year when there is no year yet.
void NextFiscalYearDates(const QDate &today, QDate &date1, QDate &date2);

// Whether an accounting period holds opening-inventory or closing rows (ITL_TYPE 0 or -1).
bool PeriodHasInventoryRows(int periodId);

// Number of statements DeleteFiscalYear runs (the steps of its progress).
constexpr int FiscalYearDeleteSteps = 10;

// Deletes the year with everything dated within it (payments, sales lines,
// documents, tax-platform and provider records, device Z reports), its stock and
// account totals, its periods and the year itself, in one transaction with a
// retaining commit; progress is told the number of each step done. A table the
// database does not hold is passed over. A failure rolls everything back
// (retaining) and rethrows. An unknown year deletes nothing.
void DeleteFiscalYear(int yearId, const std::function<void(int step)> &progress = {});
