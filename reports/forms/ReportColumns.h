#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TDataSet;
class TField;

// One row of the column table of a configurable report: a field of the report
// source (or a column added by a "FIELD:" directive) with the user's choices.
// The members carry the names of the table's columns, which are also the item
// names of a saved layout.
struct TReportColumn
{
    int RecId = 0;              // insertion order, 1-based
    int AA = 0;                 // display order: visible rows 1..n, then hidden ones
    int CC = 0;                 // position in the generated select list at the last run
    bool NUM = false;           // integer, float, currency or BCD column
    QString DISPLAYLABEL;
    int DISPLAYWIDTH = 0;
    QString DISPLAYFORMAT;
    int GRP1 = 0;               // group level, 0 none
    int ORD1 = 0;               // sort position, 0 none
    QString FIELDNAME;
    bool ENABLE = false;
    QString ORIGIN;             // SQL expression; empty: the field name
    bool VISIBLE = false;
    int TAG = 0;
    bool CURRENCY = false;
    QString DEFAULTEXPRESSION;  // total function of the list report
    int FIELDTYPE = 0;          // 1 string, 2 small integer, 3 integer, 5 boolean, 6 float, 7 currency,
                                // 8 BCD, 9 date, 10 time, 11 date-time, 16 memo, 25 large integer
    QString TOTALNAME;
    QString GRPTOTALS = QStringLiteral("T");
    QString GRPHEADER = QStringLiteral("F");
    QString GRPNEWPAGE = QStringLiteral("F");
    int SORT = 0;               // 0 ascending, 1 descending
    int AGR = 0;                // 0 none, 1 sum, 2 average, 3 min, 4 max, 5 count, -1 counter
    QString GRPCOUNT = QStringLiteral("F");
    int CHARTSERIES = 0;
    int CHARTSTYLE = 0;
    QString CHARTXVAL;
    int FIELDKIND = 0;
    bool PERM = false;          // stays selected while hidden (Tag bit 7)

    bool operator==(const TReportColumn &) const = default;
};

using TReportColumns = std::vector<TReportColumn>;

// Field type codes of the column table.
enum TReportFieldType {
    rftString = 1, rftSmallint = 2, rftInteger = 3, rftBoolean = 5, rftFloat = 6, rftCurrency = 7, rftBCD = 8,
    rftDate = 9, rftTime = 10, rftDateTime = 11, rftMemo = 16, rftLargeint = 25
};

// The column table's type code of a field.
int ReportFieldTypeOf(const TField &field);
// Integer, float, currency, BCD (a large integer counts as an integer).
bool IsNumericReportType(int fieldType);
// The line-counter columns the list-report engine fills.
bool IsCounterColumn(const QString &fieldName);

// The column table of a report source: a row per field (Origin and field name
// upper-cased and written back to the field), the "FIELD:" directives of
// selectSql, aggregate and counter analysis, numbering, then the "GROUP:",
// "ORDER:" and "CHARTSERIES:" directives.
TReportColumns BuildReportColumns(TDataSet &source, const QString &selectSql);

// The directives of a select text applied to a column table.
void ApplyFieldDirectives(TReportColumns &columns, const QString &selectSql);
void ApplyGroupOrderChartDirectives(TReportColumns &columns, const QString &selectSql);

// The rows in display order (AA), as indexes into columns.
std::vector<size_t> ColumnsByDisplayOrder(const TReportColumns &columns);
// The first row whose FIELDNAME is name; nullptr when none.
TReportColumn *FindColumn(TReportColumns &columns, const QString &fieldName);
const TReportColumn *FindColumn(const TReportColumns &columns, const QString &fieldName);
