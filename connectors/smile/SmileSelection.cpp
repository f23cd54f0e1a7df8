/*
 * Reads flag bits out of the bit pattern of a double and assembles a WHERE text together with its
 * bound values. The range, series and group methods all end in Add, which appends text and values
 * in one step and so keeps each "?" matched to its value.
 */
#include "SmileSelection.h"

#include <QDate>

#include <cstring>

quint32 SmileFlagWord(double sTFlags)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof sTFlags);
    // Copying the bytes keeps the pattern intact; a cast would convert the number instead.
    std::memcpy(&bits, &sTFlags, sizeof bits);
    return quint32(bits & 0xFFFFFFFFu);
}

bool SmileHasFlag2(double sTFlags)
{
    return (SmileFlagWord(sTFlags) & 2u) != 0;
}

TErpCondition::TErpCondition(const QString &first)
    : m_text(first)
{
}

void TErpCondition::Add(const QString &expr, const QVariantList &values)
{
    if (!m_text.isEmpty())
        m_text += QStringLiteral("AND ");
    m_text += expr + u' ';
    m_values += values;
}

void TErpCondition::AddIfSet(const QString &expr, const QVariantList &values)
{
    if (!expr.isEmpty())
        Add(expr, values);
}

namespace {

bool HasWildcard(const QString &text)
{
    return text.contains(u'%') || text.contains(u'_');
}

} // namespace

void TErpCondition::AddRange(const QString &from, const QString &to, const QString &column)
{
    if (!from.isEmpty()) {
        QString pattern = from;
        pattern.replace(u'*', u'%').replace(u'=', u'%');
        Add(column + (HasWildcard(pattern) ? QStringLiteral(" LIKE ?") : QStringLiteral(">=?")), {pattern});
    }
    if (!to.isEmpty()) {
        QString upper = to;
        upper.replace(u'*', u'%');
        if (!HasWildcard(upper))
            Add(column + QStringLiteral("<=?"), {upper});
    }
}

// The end date comes before the start date in the parameters; both are QDate, so swapped arguments
// still compile.
void TErpCondition::AddDateRange(const QString &column, const QDate &toDate, const QDate &fromDate)
{
    if (fromDate.isValid())
        Add(column + QStringLiteral(">= ?"), {fromDate});
    if (toDate.isValid())
        Add(column + QStringLiteral("<= ?"), {toDate});
}

void TErpCondition::AddSeries(const QString &column, const QStringList &codes)
{
    QStringList terms;
    QVariantList values;
    for (const QString &code : codes) {
        // "ABC" selects from "ABC" to "ABC999999", two values per term. The outer parentheses
        // added below keep the ORs apart from the conditions before them.
        terms << QStringLiteral("((") + column + QStringLiteral(">= ?) AND (") + column + QStringLiteral("<= ?))");
        values << code << QString(code + QStringLiteral("999999"));
    }
    if (!terms.isEmpty())
        Add(u'(' + terms.join(QStringLiteral(" OR ")) + u')', values);
}

void TErpCondition::AddOrGroup(const TErpCondition &group)
{
    if (group.m_text.isEmpty())
        return;
    QString terms = group.m_text;
    // This also turns an " AND " inside a term, so the group must hold plain terms and no
    // AddSeries condition. The markers keep their order, so the values pass unchanged.
    terms.replace(QStringLiteral(" AND "), QStringLiteral(" OR "));
    Add(u'(' + terms + u')', group.m_values);
}
