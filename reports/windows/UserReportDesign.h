#pragma once

#include <framework/output/UserSql.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;

namespace fb {
struct Column;
class Transaction;
} // namespace fb

// The widget-free parts of the user SQL report designer: the checks a query
// passes before it runs, the column and parameter rows kept in step with the
// query, and the report definition file (".ovr").

// The words completion offers and that are never taken for an alias.
const QStringList &SqlKeywords();
// The functions completion offers.
const QStringList &SqlFunctions();
// What the prepare of a designer query tells.
struct TResultColumn
{
    QString Name;    // the result column's name
    QString Origin;  // TABLE.COLUMN for a table column, else empty
    int Type = 0;    // the RPF_FTYPE code
    int Width = 0;   // natural display width in characters
};

struct TPreparedQuery
{
    QString Sql;               // the text that runs: comments removed
    QString Plan;              // the server's access plan
    QStringList Params;        // the parameters in order of first use
    QList<TResultColumn> Columns;
};

// A designer run as the report list runs a report: comments are removed; the
// text must pass CheckUserSqlText (one SELECT, no forbidden word, no generator,
// no secret column); the server must read it as one query expression and prepare
// it as a SELECT on the session's attachment, as the report user.
// False when refused; a statement the server rejects (also for want of a
// privilege) throws its error.
bool PrepareDesignerQuery(TUserSqlSession &session, const QString &text, TPreparedQuery &prepared);

// The RPF_FTYPE code and display width of a result column.
int ReportFieldType(const fb::Column &column);
int ReportFieldWidth(const fb::Column &column);
// The display format a new column row starts with: numbers of type 8, dates and times.
QString DefaultFieldFormat(int type);
// A display format offered for a column (F4 on its format cell) and how a
// value looks in it.
struct TFormatChoice
{
    QString Format;
    QString Example;
};
// The formats offered for an RPF_FTYPE code: integers, numbers, dates and
// times; none for other types.
QList<TFormatChoice> FormatChoices(int type);
// "nn:ss.zzz" of an elapsed time in milliseconds (minutes keep counting past 59).
QString ElapsedText(qint64 milliseconds);

// The REPORTPARAMS rows of the current report (the open detail dataset params)
// follow the query: a row for each new parameter (RPP_PARAM and RPP_NAME the
// name, RPP_FTYPE 0), the rows of parameters no longer used deleted.
void SyncParams(TDataSet &params, const QStringList &names);
// The REPORTFIELDS rows follow the result columns: a row is appended for each
// column no row matches (same origin and name; the name stands for the origin
// of a computed column); rows matching no column are deleted; the others keep
// what the user gave them.
void SyncFieldProperties(TDataSet &fields, const QList<TResultColumn> &columns);

// A report definition as the ".ovr" file carries it: the 19 values of the
// REPORT row, the SQL lines, 8 values per column row and 4 per parameter row.
struct TReportDefinition
{
    QStringList Report;
    QStringList Sql;
    QList<QStringList> Columns;
    QList<QStringList> Params;
};

// The REPORT columns of section 1, the REPORTFIELDS columns of section 3 and
// the REPORTPARAMS columns of section 4, in file order.
const QStringList &DefinitionReportColumns();
const QStringList &DefinitionFieldColumns();
const QStringList &DefinitionParamColumns();

// The definition of the current report row, the editor's lines and the open
// column and parameter rows (as the datasets hold them). Values are text forms:
// integers in decimal, flags as stored, a null as an empty text.
TReportDefinition ReadReportDefinition(TDataSet &report, const QStringList &sqlLines, TDataSet &fields,
                                       TDataSet &params);
// The column whose value the file cannot carry (";" or a line break), empty when none.
QString UnwritableDefinitionValue(const TReportDefinition &definition);
// The file bytes: code page 1253, lines ending in CR LF.
QByteArray EncodeReportDefinition(const TReportDefinition &definition);
// Reads a file; false (definition untouched) when section 1 has no values line.
bool DecodeReportDefinition(const QByteArray &bytes, TReportDefinition &definition);
// Puts a definition into the report row (put into edit state when browsing),
// the editor (setSql) and the detail rows (replaced). RP_PRINTMODE must be an
// integer: other text throws EConvertError with the values before it assigned.
// appendingRows brackets the appends of column rows.
void ApplyReportDefinition(const TReportDefinition &definition, TDataSet &report, TDataSet &fields,
                           TDataSet &params, const std::function<void(const QStringList &)> &setSql,
                           const std::function<void(bool)> &appendingRows = {});
