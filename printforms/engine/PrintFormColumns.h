#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace fb {
class Query;
}

// The names by which print forms read a query's result: each column keeps the
// name (or alias) it has in the select list, in the order of that list, and a
// name an earlier column already bears gets the smallest whole number appended
// (1, 2, ...) that gives a name not yet in the result. With ACCOUNT's own
// ACC_ZIP1 ahead, a second ACCOUNT's ACC_ZIP becomes ACC_ZIP2.
QStringList UniquePrintFormColumnNames(const QStringList &names);

// One row of a query's result kept by those names, so that it can be read after
// the query has moved on.
class TPrintFormRow final
{
public:
    // Takes the column names of the query's result (after it has executed).
    void SetColumns(const fb::Query &query);
    // Copies the query's current row.
    void Read(const fb::Query &query);
    void Clear();

    bool IsEmpty() const { return m_values.empty(); }
    bool Has(const QString &name) const { return m_index.contains(name); }
    // The value of the named column; an invalid QVariant when the result has no
    // such column or no row was read.
    QVariant Value(const QString &name) const;
    // The column as a number (0 when missing or Null) or as text (empty).
    double Number(const QString &name) const;
    QString Text(const QString &name) const;
    QByteArray Bytes(const QString &name) const;

private:
    QHash<QString, int> m_index;
    std::vector<QVariant> m_values;
};
