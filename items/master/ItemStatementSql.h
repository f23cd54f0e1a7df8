#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class TDataSet;

namespace fb {
class Transaction;
}

// A first and a last day; both invalid when there is none.
struct TDayRange
{
    QDate First;
    QDate Last;
};

// What a double click on a row of an item statement opens: a record window by class
// name on a condition with a right id; an empty class when the row opens nothing.
struct TItemStatementTarget
{
    QString ClassName;
    QString Condition;
    int RightId = 0;
};

// The item statements: the running stock card of an item between two days and the
// periods of its monthly and periodic totals.
namespace ItemStatementSql {

// A day as a statement parameter: Null when invalid.
QVariant DayValue(const QDate &day);

// ITEMSTATEMENT(:IT_ID, :FDATE, :LDATE) with each row's line (IS_KIND, IS_POS, RC_ID),
// price row (IP_COLOR, IP_SIZE), document, party, series and kind (DK_TYPE);
// DOC = series code + document number, ISDESC = the row's text with the party's
// name; only rows of documents in state 0 or 6 and rows without a line.
QString Statement();

// The periods (FP_NO, FP_NAME) of type :FP_TYPE of fiscal year :FY_ID by start date,
// each with the item's (:IT_ID) movements ITL_Q1, ITL_V1, ITL_Q2, ITL_V2 summed over
// its warehouses; Null figures for a period without movements.
QString PeriodTotals();

// The first and last day of fiscal year fyId.
TDayRange FiscalYearDays(fb::Transaction &transaction, int fyId);
// The first and last date of the item's document lines within days.
TDayRange ItemLineDates(fb::Transaction &transaction, int itemId, const TDayRange &days);

// The window the current row of an item statement opens: a row without a line the
// stock inventory of the item; a purchase (DK_TYPE 1) or sales (2) document its
// document window, and with productionAndStock also production (9) and stock (11)
// documents.
TItemStatementTarget RowTarget(const TDataSet &statement, int itemId, bool productionAndStock);

} // namespace ItemStatementSql
