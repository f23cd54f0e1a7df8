#pragma once

#include "ReportColumns.h"

#include <QList>
#include <QString>

// The saved layout of a configurable report: the header (report type, rows,
// fields) and every row of the column table item by item (name, type code
// "1" text, "2" integer, "3" boolean, value), each followed by the separator
// character 30; criteria, when there are any, follow "$$".

inline constexpr QChar LayoutSeparator = QChar(30);
// What the two columns RP_DATA and RP_DATA2 of REPORTPROPERTIES hold together.
inline constexpr qsizetype LayoutPartLength = 8190;
inline constexpr qsizetype MaxLayoutLength = 2 * LayoutPartLength;

// The item names of a layout row in their order: RecId, then the 28 columns.
QStringList LayoutItemNames();

QString EncodeLayout(int reportType, const TReportColumns &columns);
// The layout text with "$$" and the criteria text when there are criteria.
QString LayoutWithCriteria(const QString &layout, const QString &criteria);
// Splits a stored or imported text at the first "$$" into layout and criteria.
void SplitLayoutText(const QString &text, QString &layout, QString &criteria);

// Why a layout did not load.
enum class TLayoutError { None, Empty, OtherReport, HeaderOnly };

// Decodes a layout text against the window's own column rows (windowColumns, as
// built from its fields). Rows are matched by FIELDNAME: a row naming a field the
// window does not have is skipped, and the SQL-bearing items (ORIGIN, FIELDTYPE,
// NUM, TAG, PERM) always come from the window's row. Unknown items and values
// that do not convert are skipped; a non-numeric integer reads as 0. On success
// columns holds the decoded rows and the result is None; otherwise columns is
// unchanged.
TLayoutError DecodeLayout(const QString &text, int reportType, const TReportColumns &windowColumns,
                          TReportColumns &columns);
// The two lines of the warning for a layout that did not load; empty for None.
QString LayoutErrorText(TLayoutError error);

// One criterion of the criteria window as a layout keeps it.
struct TLayoutCriterion
{
    QString Value;
    int FieldRow = 0;
    int OperatorIndex = 0;

    bool operator==(const TLayoutCriterion &) const = default;
};

// "count,value,field row,operator,..."; empty without criteria. A value that
// holds a comma is written in double quotes so that it reads back whole.
QString EncodeCriteria(const QList<TLayoutCriterion> &criteria);
QList<TLayoutCriterion> DecodeCriteria(const QString &text);

// "'A','B'" from "A,B": each item quoted as an SQL literal (inner quotes doubled).
QString QuoteList(const QString &list);
