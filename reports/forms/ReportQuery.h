#pragma once

#include "ReportColumns.h"

#include <QString>

// The query rewrite of the configurable report base: from the report window's
// filtered select text and the column table, the generated text with the
// chosen select list, aggregates, GROUP BY and ORDER BY.

// At least one visible integer, currency or BCD column has an aggregate.
bool AggregationOn(const TReportColumns &columns);
// Position of the first "FROM" outside parentheses; -1 when there is none.
qsizetype OuterFromPosition(const QString &sql);
// The plain (pass 0) or aggregated (pass 1) part of the select list. The
// position counter runs over both parts: each item taken stores it in CC; with
// aggregation a numeric column without aggregate gets the default sum.
QString ReportSelectList(TReportColumns &columns, int pass, bool aggregation, int &counter);
// The plain list without its " AS ..." aliases.
QString GroupList(const QString &plainList);
// Group keys first (always ascending), then the order keys; a key is the
// column's select position CC when it has an expression, else its name.
QString ReportOrderList(const TReportColumns &columns);
// The generated select text; CC and the default sums are stored in columns.
QString RewriteReportQuery(const QString &sql, TReportColumns &columns);
