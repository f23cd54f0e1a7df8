#pragma once

#include <QString>

// The year close: writes the closing stock rows (ITL_TYPE -1) of the current year
// into its last accounting period and carries the current year's unit cost into
// the values of the next year's opening inventory. Quantities of the next year are
// never changed. Works on the main database module.
class TYearClose final
{
public:
    TYearClose(int currentYearId, int nextYearId);

    // The three steps in order; a failing first or second step ends the close
    // (rolled back, false); failing rows of the third step are skipped (false too).
    bool Run();

    // Removes the closing rows of the current year; false (rolled back) on failure.
    bool DeleteClosingRows();
    // One closing row per price row, item and warehouse of the current year's
    // accounting totals, valued at the year's cost by COST_MODE (ItemCostExpression,
    // as every stock valuation; above 2 the item's suggested cost); false
    // (rolled back) when it fails or the year has no accounting period.
    bool InsertClosingRows();
    // The next year's opening values := its quantity x the closing unit cost of the
    // same price row, rounded to 2 decimals; returns the number of rows updated;
    // failing rows are skipped and named in Failure.
    int CarryCostToNextYear();
    // Why the last step failed (the database's message, the missing period, the rows
    // the third step skipped); empty when none did.
    QString Failure() const { return m_failure; }

private:
    int m_currentYearId;
    int m_nextYearId;
    QString m_failure;
};
