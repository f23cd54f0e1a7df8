#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QDate;

// The low 32 bits (little-endian) of the 8-byte pattern of a StorTrnDesc.sTFlags
// value; the value itself is never read as a number.
quint32 SmileFlagWord(double sTFlags);
// Flag 2 (bit value 2) of the flag word: a document series rather than an order series.
bool SmileHasFlag2(double sTFlags);

// The WHERE text the Smile windows add to their queries, built from the
// selection fields. Every outside value is a "?" marker whose value is kept, in
// marker order, for binding; the text holds column names and operators only.
class TErpCondition final
{
public:
    // Starts from a fixed first condition ending in a blank ("WHERE ... ").
    explicit TErpCondition(const QString &first = {});

    // "AND " when the text is not empty, then expr and one blank; values are the
    // expr's markers in order.
    void Add(const QString &expr, const QVariantList &values = {});
    // Add when expr is not empty.
    void AddIfSet(const QString &expr, const QVariantList &values = {});
    // From: "*" and "=" become "%"; with "%" or "_" a LIKE, else ">=". To: "*"
    // becomes "%"; "<=" only without "%" or "_", a wildcard To adds nothing.
    void AddRange(const QString &from, const QString &to, const QString &column);
    // ">=" from the first date and "<=" to the second, each only when valid.
    void AddDateRange(const QString &column, const QDate &toDate, const QDate &fromDate);
    // Every series code C selects column from C to C + "999999"; the terms
    // joined by OR in parentheses; no code adds nothing.
    void AddSeries(const QString &column, const QStringList &codes);
    // The terms of group joined by OR instead of AND, in parentheses, when any.
    void AddOrGroup(const TErpCondition &group);

    const QString &Text() const { return m_text; }
    const QVariantList &Values() const { return m_values; }

private:
    QString m_text;
    QVariantList m_values;
};
