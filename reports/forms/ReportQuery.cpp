/*
 * Rewrites a report's SQL text to match its column settings: a new outer select list, then GROUP
 * BY and ORDER BY keys where they are called for. RewriteReportQuery leads and works on plain
 * text, finding upper-case keywords and the GRP1 and ORD1 comment markers. ReportSelectList runs
 * twice and also writes to the columns, setting CC to an item's place in the list, so
 * ReportOrderList must come after it.
 */
#include "ReportQuery.h"

#include <algorithm>

namespace {

bool IsGroupIntegerType(int type)
{
    return type == rftInteger || type == rftLargeint || type == rftCurrency || type == rftBCD;
}

// The text with insert put before position at.
void InsertAt(QString &text, qsizetype at, const QString &insert)
{
    text.insert(std::clamp<qsizetype>(at, 0, text.size()), insert);
}

// After the first word that follows keyword: at the first blank after it, or at the end.
qsizetype AfterFirstWord(const QString &text, qsizetype keywordAt, qsizetype keywordSize)
{
    qsizetype at = keywordAt + keywordSize;
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    const qsizetype blank = text.indexOf(u' ', at);
    return blank < 0 ? text.size() : blank;
}

QString Wrapped(const TReportColumn &column, const QString &expression)
{
    switch (column.AGR) {
    case 1:
        if (column.FIELDTYPE == rftInteger)
            return u"CAST(SUM(" + expression + u")  AS NUMERIC(12,1)) ";
        return u"SUM(" + expression + u") ";
    case 2: return u"AVG(" + expression + u") ";
    case 3: return u"MIN(" + expression + u") ";
    case 4: return u"MAX(" + expression + u") ";
    case 5: return u"COUNT(" + expression + u") ";
    default: return expression;
    }
}

} // namespace

bool AggregationOn(const TReportColumns &columns)
{
    return std::any_of(columns.begin(), columns.end(), [](const TReportColumn &column) {
        return column.VISIBLE && IsGroupIntegerType(column.FIELDTYPE) && column.AGR >= 1;
    });
}

// Counting brackets skips a FROM inside a sub-select: in "SELECT (SELECT X FROM A) FROM B" the
// result is 25, not 17. Returns -1 when there is none at depth 0.
qsizetype OuterFromPosition(const QString &sql)
{
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u'F' && QStringView(sql).mid(i, 4) == u"FROM")
            return i;
    }
    return -1;
}

QString ReportSelectList(TReportColumns &columns, int pass, bool aggregation, int &counter)
{
    QStringList items;
    for (const size_t index : ColumnsByDisplayOrder(columns)) {
        TReportColumn &column = columns[index];
        const bool fixedKey = column.FIELDNAME == u"DW_ID" || column.FIELDNAME == u"FP_NO";
        if (fixedKey && (!column.VISIBLE || pass == 1))
            continue;
        if (pass == 0 && column.TAG == -2)
            continue;
        // A hidden column is dropped unless something still calls for it: a TAG that is not a
        // multiple of 8, a group level, a ':' in ORIGIN, or PERM.
        if (!column.VISIBLE && column.TAG % 8 == 0 && column.GRP1 < 1 && !column.ORIGIN.contains(u':')
            && !column.PERM)
            continue;
        const bool numeric = column.NUM || column.AGR == -1;
        // For TAG 0 and above, pass 0 takes the plain columns, which also become the GROUP BY
        // list, and pass 1 takes those with NUM set or AGR -1.
        if (column.TAG >= 0 && numeric != (pass == 1))
            continue;
        QString expression = column.ORIGIN.isEmpty() ? column.FIELDNAME : column.ORIGIN;
        // The counter runs on over both passes, so CC is the item's place in the joined list,
        // counted from 1 as ORDER BY numbers are.
        column.CC = ++counter;
        if (aggregation && column.NUM && column.TAG >= 0) {
            // A number without a function would have to be grouped by, so it is summed instead;
            // the new AGR stays in the caller's columns.
            if (column.AGR == 0)
                column.AGR = 1;
            expression = Wrapped(column, expression);
        }
        // An integer SUM has an " AS " of its own inside the CAST; the AGR test makes sure that it
        // still gets its alias.
        if (column.AGR != 0 || (!column.ORIGIN.isEmpty() && !expression.contains(u" AS ")))
            expression += u" AS " + column.FIELDNAME;
        items.append(expression);
    }
    return items.join(u',');
}

QString GroupList(const QString &plainList)
{
    QString list = plainList;
    // "A.X AS CODE,NAME" becomes "A.X,NAME": an alias is cut up to the next comma or the end,
    // since GROUP BY takes the bare expression.
    for (qsizetype alias = list.indexOf(u" AS "); alias >= 0; alias = list.indexOf(u" AS ", alias)) {
        const qsizetype comma = list.indexOf(u',', alias);
        list.remove(alias, (comma < 0 ? list.size() : comma) - alias);
    }
    return list;
}

QString ReportOrderList(const TReportColumns &columns)
{
    // A column with an ORIGIN is sorted by its list number, others by name: a group on NAME and a
    // descending order on an ORIGIN column with CC 3 give "NAME,3 DESC".
    auto key = [](const TReportColumn &column) {
        return column.ORIGIN.isEmpty() ? column.FIELDNAME : QString::number(column.CC);
    };
    std::vector<const TReportColumn *> groups;
    std::vector<const TReportColumn *> orders;
    for (const TReportColumn &column : columns) {
        if (column.GRP1 > 0)
            groups.push_back(&column);
        else if (column.ORD1 > 0)
            orders.push_back(&column);
    }
    std::stable_sort(groups.begin(), groups.end(), [](auto *a, auto *b) { return a->GRP1 < b->GRP1; });
    std::stable_sort(orders.begin(), orders.end(), [](auto *a, auto *b) { return a->ORD1 < b->ORD1; });
    QStringList keys;
    for (const TReportColumn *column : groups)
        keys.append(key(*column));
    for (const TReportColumn *column : orders)
        keys.append(key(*column) + (column->SORT == 1 ? QStringLiteral(" DESC") : QString()));
    return keys.join(u',');
}

QString RewriteReportQuery(const QString &sql, TReportColumns &columns)
{
    QString text = sql;
    const bool aggregation = AggregationOn(columns);
    qsizetype select = text.indexOf(u"SELECT");
    const qsizetype from = OuterFromPosition(text);
    const qsizetype distinct = text.indexOf(u"DISTINCT");
    // DISTINCT of the outer statement only: one inside a sub-select of the list stays where it is.
    if (distinct >= 0 && select >= 0 && select < distinct && (from < 0 || distinct < from))
        select = distinct + 2;
    // select + 6 must point just behind the keyword. DISTINCT is two letters longer than SELECT,
    // hence the distinct + 2 above. "SELECT A FROM T" is cut to "SELECT FROM T", and the new list
    // goes in at 6.
    if (select >= 0 && select < from && select + 7 <= from)
        text.remove(select + 7, from - (select + 7));

    int counter = 0;
    const QString plain = ReportSelectList(columns, 0, aggregation, counter);
    const QString aggregated = ReportSelectList(columns, 1, aggregation, counter);
    QString list = plain;
    if (!aggregated.isEmpty())
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + aggregated;
    if (list.isEmpty())
        list = QStringLiteral("''");
    if (select >= 0)
        InsertAt(text, select + 6, u' ' + list);

    // With nothing to group by, a GROUP BY would stay empty and the server would refuse it.
    const QString groups = GroupList(plain);
    if (aggregation && !groups.isEmpty()) {
        if (const qsizetype marker = text.indexOf(u"/*GRP1*/"); marker >= 0) {
            InsertAt(text, marker, u"GROUP BY " + groups);
        } else if (const qsizetype groupBy = text.indexOf(u"GROUP BY "); groupBy >= 0) {
            InsertAt(text, AfterFirstWord(text, groupBy, 9), u',' + groups);
        } else if (const qsizetype order = text.indexOf(u"/*ORD1*/"); order >= 0) {
            // GROUP BY must precede ORDER BY, so it goes in before the marker, which stays in
            // place for the ORDER BY step below; the blank keeps the two clauses apart.
            InsertAt(text, order, u"GROUP BY " + groups + u' ');
        } else if (const qsizetype orderBy = text.indexOf(u"ORDER BY "); orderBy >= 0) {
            InsertAt(text, orderBy, u"GROUP BY " + groups + u' ');
        }
    }

    const QString keys = ReportOrderList(columns);
    if (!keys.isEmpty()) {
        // The marker has priority. Without it, an ORDER BY already in the text keeps its first key
        // in front and the new keys follow that.
        if (const qsizetype marker = text.indexOf(u"/*ORD1*/"); marker >= 0)
            InsertAt(text, marker, u"ORDER BY " + keys);
        else if (const qsizetype orderBy = text.indexOf(u"ORDER BY "); orderBy < 0)
            text += u" ORDER BY " + keys;
        else
            InsertAt(text, AfterFirstWord(text, orderBy, 9), u',' + keys);
    }
    return text;
}
