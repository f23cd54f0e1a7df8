/*
 * Builds the column table of a report from the fields of its data set and then lets keyword lines
 * inside the select text adjust it. BuildReportColumns drives the work and its order matters.
 * "FIELD:" rows are added before numbering so that they get a display position, and aggregates are
 * analysed before the "GROUP:", "ORDER:" and "CHARTSERIES:" lines are matched. All passes edit the
 * same vector in place, so a row pointer is good only until the next row is added.
 */
#include "ReportColumns.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/sqlmarkers.h>
#include <core/text/textparsers.h>

#include <algorithm>
#include <array>

namespace {

// Bits of a field's Tag, tested with a mask so that other bits may be set beside them.
constexpr int TagPermanent = 0x80;
constexpr int TagChartSeries = 0x400;

// The tokens of a directive line: what follows the keyword up to the line end.
QStringList DirectiveTokens(const QString &text, qsizetype pos, int count)
{
    // The list has exactly count entries even when the line holds fewer tokens, so callers can use
    // at() below count without checking the size.
    QStringList tokens;
    for (int i = 0; i < count; ++i) {
        QString token;
        NextCsvToken(pos, text, token);
        tokens.append(token);
    }
    return tokens;
}

// Every occurrence of keyword in text, with its tokens.
std::vector<QStringList> Directives(const QString &text, const QString &keyword, int count)
{
    std::vector<QStringList> found;
    // The search is case-sensitive and goes on right after the keyword just found. Results keep
    // the order of the text, and group levels and sort positions are numbered from that order.
    for (qsizetype at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at + keyword.size()))
        found.push_back(DirectiveTokens(text, at + keyword.size(), count));
    return found;
}

// Matches the field name or the SQL expression exactly, case included, and the first row wins. The
// empty ORIGIN test is a guard only, since an empty name has already been turned away.
TReportColumn *MatchColumn(TReportColumns &columns, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (TReportColumn &column : columns)
        if (column.FIELDNAME == name || (!column.ORIGIN.isEmpty() && column.ORIGIN == name))
            return &column;
    return nullptr;
}

// "T", "YES", "1" give "T"; "F", "NO", "0" give "F"; anything else leaves flag.
void SetFlag(QString &flag, const QString &token)
{
    // " yes " becomes "YES" and sets "T". An empty token changes nothing, so a directive that
    // leaves a flag out keeps the row's default.
    const QString value = token.trimmed().toUpper();
    if (value == u"T" || value == u"YES" || value == u"1")
        flag = QStringLiteral("T");
    else if (value == u"F" || value == u"NO" || value == u"0")
        flag = QStringLiteral("F");
}

bool TakesDisplayFormat(int type)
{
    // Covers the codes 2 to 4, 6 to 11 and 25. Strings (1), booleans (5) and memos (16) therefore
    // keep an empty DISPLAYFORMAT.
    return (type >= rftSmallint && type <= 4) || (type >= rftFloat && type <= rftDateTime) || type == rftLargeint;
}

// SUM(x) AS NAME gives AGR 1 and ORIGIN x; counters get their expression.
void AnalyseAggregate(TReportColumn &column)
{
    static const std::array<std::pair<const char16_t *, int>, 5> functions = {
        {{u"SUM(", 1}, {u"AVG(", 2}, {u"MIN(", 3}, {u"MAX(", 4}, {u"COUNT(", 5}}};
    // ORIGIN was upper-cased when the row was built, so upper-case prefixes are enough. Rows added
    // by "FIELD:" have NUM false and skip this part.
    if (column.NUM) {
        for (const auto &[prefix, agr] : functions) {
            const QString start = QString::fromUtf16(prefix);
            if (!column.ORIGIN.startsWith(start))
                continue;
            column.AGR = agr;
            QString origin = column.ORIGIN.mid(start.size());
            // "SUM(A.QTY) AS TOTAL" has become "A.QTY) AS TOTAL" here and is cut to "A.QTY".
            // Without an alias, "A.QTY)" just loses its last bracket.
            const qsizetype alias = origin.indexOf(u") AS");
            if (alias >= 0)
                origin.truncate(alias);
            else if (origin.endsWith(u')'))
                origin.chop(1);
            column.ORIGIN = origin;
            break;
        }
    }
    // Comes after the function test so that -1 replaces any aggregate code found above.
    if (IsCounterColumn(column.FIELDNAME)) {
        column.AGR = -1;
        if (column.ORIGIN.isEmpty()) {
            column.ORIGIN = QStringLiteral("CAST(0 AS INTEGER)");
        } else if (column.ORIGIN.startsWith(u"CAST(")) {
            // The cut keeps the closing bracket, hence alias + 1: "CAST(0 AS INTEGER) AS
            // GEN_COUNTER" becomes "CAST(0 AS INTEGER)".
            const qsizetype alias = column.ORIGIN.indexOf(u") AS");
            if (alias >= 0)
                column.ORIGIN.truncate(alias + 1);
        }
    }
}

void NumberColumns(TReportColumns &columns)
{
    // One counter runs through both loops, so the numbers have no gaps or duplicates. Rows that
    // are visible, hidden, visible get 1, 3, 2.
    int aa = 0;
    for (TReportColumn &column : columns)
        if (column.VISIBLE)
            column.AA = ++aa;
    for (TReportColumn &column : columns)
        if (!column.VISIBLE)
            column.AA = ++aa;
}

} // namespace

int ReportFieldTypeOf(const TField &field)
{
    switch (field.DataType()) {
    case ftString: return rftString;
    case ftSmallint: return rftSmallint;
    case ftInteger: return rftInteger;
    case ftLargeint: return rftLargeint;
    case ftBoolean: return rftBoolean;
    case ftFloat: return rftFloat;
    case ftCurrency: return rftCurrency;
    case ftBCD: return rftBCD;
    case ftDate: return rftDate;
    case ftTime: return rftTime;
    case ftDateTime: return rftDateTime;
    case ftMemo: return rftMemo;
    // Unmapped types get 0, which is neither numeric nor open to a display format.
    default: return 0;
    }
}

bool IsNumericReportType(int fieldType)
{
    // rftSmallint is not in this list, so such a column has NUM false and AnalyseAggregate does
    // not look for a function in it.
    return fieldType == rftInteger || fieldType == rftFloat || fieldType == rftCurrency || fieldType == rftBCD
           || fieldType == rftLargeint;
}

bool IsCounterColumn(const QString &fieldName)
{
    static const QStringList counters = {QStringLiteral("GEN_COUNTER"),  QStringLiteral("GRP_COUNTER"),
                                         QStringLiteral("SUB_COUNTER"),  QStringLiteral("GRP1_COUNTER"),
                                         QStringLiteral("GRP2_COUNTER"), QStringLiteral("GRP3_COUNTER"),
                                         QStringLiteral("GRP4_COUNTER")};
    return counters.contains(fieldName.toUpper());
}

TReportColumns BuildReportColumns(TDataSet &source, const QString &selectSql)
{
    TReportColumns columns;
    for (TField *field : source.Fields()) {
        // Only columns of the statement can be selected; calculated fields have no SQL of their own.
        if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)
            continue;
        // Only the ASCII letters: a text literal of the expression keeps its Greek.
        field->SetOrigin(UpperAscii(field->Origin().trimmed()));
        TReportColumn column;
        // Taken before the row is pushed, so the first row gets 1.
        column.RecId = int(columns.size()) + 1;
        column.FIELDNAME = field->FieldName().toUpper();
        column.DISPLAYLABEL = field->DisplayLabel();
        column.DISPLAYWIDTH = field->DisplayWidth();
        column.ORIGIN = field->Origin();
        column.TAG = field->Tag();
        column.VISIBLE = field->Visible();
        column.PERM = (field->Tag() & TagPermanent) != 0;
        column.DEFAULTEXPRESSION = field->DefaultExpression();
        column.FIELDTYPE = ReportFieldTypeOf(*field);
        column.FIELDKIND = int(field->FieldKind());
        column.NUM = IsNumericReportType(column.FIELDTYPE);
        // The field's own currency flag counts only for these two types; a float field never sets
        // CURRENCY.
        column.CURRENCY = (column.FIELDTYPE == rftCurrency || column.FIELDTYPE == rftBCD) && field->Currency();
        if (TakesDisplayFormat(column.FIELDTYPE))
            column.DISPLAYFORMAT = field->DisplayFormat();
        if (column.FIELDTYPE == rftTime && column.DISPLAYFORMAT.isEmpty())
            column.DISPLAYFORMAT = QStringLiteral("hh:nn:ss");
        // The Tag bit gives series 1 and style 1, which is BAR in the style list of the chart
        // directives. A "CHARTSERIES:" line can replace both later.
        const bool charted = (field->Tag() & TagChartSeries) != 0;
        column.CHARTSERIES = charted ? 1 : 0;
        column.CHARTSTYLE = charted ? 1 : 0;
        columns.push_back(column);
    }
    // Must run before the analysis: a "FIELD:" line may name a column by its whole expression,
    // which AnalyseAggregate cuts down. Added counter rows also get their AGR and ORIGIN from that
    // pass.
    ApplyFieldDirectives(columns, selectSql);
    for (TReportColumn &column : columns)
        AnalyseAggregate(column);
    NumberColumns(columns);
    // ORIGIN is reduced by now, so a column selected as SUM(A.QTY) is matched here by A.QTY or by
    // its field name.
    ApplyGroupOrderChartDirectives(columns, selectSql);
    return columns;
}

void ApplyFieldDirectives(TReportColumns &columns, const QString &selectSql)
{
    // The tokens are name, label and width, as in "FIELD:QTY,Quantity,12".
    for (const QStringList &tokens : Directives(selectSql, QStringLiteral("FIELD:"), 3)) {
        const QString name = tokens.at(0).toUpper();
        if (name.isEmpty())
            continue;
        bool isNumber = false;
        // An empty or non-numeric width leaves isNumber false, and a matched row then keeps the
        // width of its field.
        const int width = tokens.at(2).toInt(&isNumber);
        if (TReportColumn *column = MatchColumn(columns, name)) {
            if (!tokens.at(1).isEmpty())
                column->DISPLAYLABEL = tokens.at(1);
            if (isNumber)
                column->DISPLAYWIDTH = width;
            continue;
        }
        // The new row has no field behind it: FIELDTYPE stays 0 and ORIGIN empty. A later "FIELD:"
        // line with the same name finds this row and edits it instead of adding a second one.
        TReportColumn column;
        column.RecId = int(columns.size()) + 1;
        column.FIELDNAME = name;
        column.DISPLAYLABEL = tokens.at(1);
        column.DISPLAYWIDTH = isNumber ? width : 0;
        column.VISIBLE = true;
        columns.push_back(column);
    }
}

void ApplyGroupOrderChartDirectives(TReportColumns &columns, const QString &selectSql)
{
    // The number rises only when a column is found, so an unknown name leaves no gap: known,
    // unknown, known gives levels 1 and 2.
    int number = 0;
    for (const QStringList &tokens : Directives(selectSql, QStringLiteral("GROUP:"), 5)) {
        TReportColumn *column = MatchColumn(columns, tokens.at(0));
        if (!column)
            continue;
        column->GRP1 = ++number;
        column->TOTALNAME = tokens.at(1);
        // Missing flags keep the defaults "T", "F" and "F", whereas TOTALNAME above is overwritten
        // even by an empty token.
        SetFlag(column->GRPTOTALS, tokens.at(2));
        SetFlag(column->GRPHEADER, tokens.at(3));
        SetFlag(column->GRPNEWPAGE, tokens.at(4));
    }
    number = 0;
    for (const QStringList &tokens : Directives(selectSql, QStringLiteral("ORDER:"), 2)) {
        TReportColumn *column = MatchColumn(columns, tokens.at(0));
        if (!column)
            continue;
        column->ORD1 = ++number;
        const QString direction = tokens.at(1).toUpper();
        // Only "DESC" or "F" sorts descending; a missing or other direction gives ascending.
        column->SORT = direction == u"DESC" || direction == u"F" ? 1 : 0;
    }
    number = 0;
    // The position in this list plus 1 is the style code, so PIE is 2. Changing the order would
    // change the meaning of CHARTSTYLE values in saved layouts.
    static const QStringList styles = {QStringLiteral("BAR"),  QStringLiteral("PIE"),  QStringLiteral("HBAR"),
                                       QStringLiteral("LINE"), QStringLiteral("AREA"), QStringLiteral("FASTLINE")};
    for (const QStringList &tokens : Directives(selectSql, QStringLiteral("CHARTSERIES:"), 3)) {
        TReportColumn *column = MatchColumn(columns, tokens.at(0));
        if (!column)
            continue;
        column->CHARTSERIES = ++number;
        // An unknown or missing style leaves the one set from the Tag bit.
        const qsizetype style = styles.indexOf(tokens.at(1).toUpper());
        if (style >= 0)
            column->CHARTSTYLE = int(style) + 1;
        column->CHARTXVAL = tokens.at(2).toUpper();
    }
}

std::vector<size_t> ColumnsByDisplayOrder(const TReportColumns &columns)
{
    std::vector<size_t> order(columns.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes and leaves the table itself alone. AA values 2, 3, 1 give the order 2, 0, 1,
    // and rows with equal AA stay in table order.
    std::stable_sort(order.begin(), order.end(),
                     [&columns](size_t a, size_t b) { return columns[a].AA < columns[b].AA; });
    return order;
}

TReportColumn *FindColumn(TReportColumns &columns, const QString &fieldName)
{
    // Unlike MatchColumn, this ignores case and does not look at ORIGIN.
    for (TReportColumn &column : columns)
        if (column.FIELDNAME.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

const TReportColumn *FindColumn(const TReportColumns &columns, const QString &fieldName)
{
    for (const TReportColumn &column : columns)
        if (column.FIELDNAME.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}
