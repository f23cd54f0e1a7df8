/*
 * Keeps a query row readable by column name after the query has moved on. SetColumns builds the
 * index from upper-cased, unique names, Read copies the values by position, and the getters look a
 * name up in the index and take the value there. SetColumns has to run before Read, on the same
 * query.
 */
#include "PrintFormColumns.h"

#include <core/db/fbquery.h>

#include <QSet>

QStringList UniquePrintFormColumnNames(const QStringList &names)
{
    QStringList result;
    QSet<QString> taken;
    result.reserve(names.size());
    for (const QString &name : names) {
        QString unique = name;
        // Generated names count as taken too: IT_ID, IT_ID, IT_ID1 become IT_ID, IT_ID1, IT_ID11.
        for (int n = 1; taken.contains(unique); ++n)
            unique = name + QString::number(n);
        taken.insert(unique);
        result.append(unique);
    }
    return result;
}

void TPrintFormRow::SetColumns(const fb::Query &query)
{
    QStringList names;
    for (int i = 0; i < query.columnCount(); ++i)
        names.append(query.column(i).name.toUpper());
    const QStringList unique = UniquePrintFormColumnNames(names);
    m_index.clear();
    for (int i = 0; i < unique.size(); ++i)
        m_index.insert(unique.at(i), i);
    // Values of an earlier result must not be read through the new index.
    m_values.clear();
}

void TPrintFormRow::Read(const fb::Query &query)
{
    m_values.resize(size_t(query.columnCount()));
    for (int i = 0; i < query.columnCount(); ++i)
        m_values[size_t(i)] = query.value(i);
}

void TPrintFormRow::Clear()
{
    m_values.clear();
}

QVariant TPrintFormRow::Value(const QString &name) const
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd() || size_t(*found) >= m_values.size())
        return {};
    return m_values[size_t(*found)];
}

double TPrintFormRow::Number(const QString &name) const
{
    const QVariant value = Value(name);
    return value.isNull() ? 0.0 : value.toDouble();
}

QString TPrintFormRow::Text(const QString &name) const
{
    const QVariant value = Value(name);
    if (value.isNull())
        return {};
    // Fifteen digits hide the binary remainder: 0.1 + 0.2 gives 0.3.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QByteArray TPrintFormRow::Bytes(const QString &name) const
{
    const QVariant value = Value(name);
    return value.isNull() ? QByteArray() : value.toByteArray();
}
