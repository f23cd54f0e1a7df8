/*
 * Buffers the whole result of one lookup statement in memory and serves its values by column name
 * or position. Rows arrive through open, setRow or setRows; each closes the previous result first,
 * which also puts the cursor back on row 0, and marks the buffer open at the end. The map from
 * name to position is filled once and kept across closes.
 */
#include "LookupRows.h"

#include <core/db/fbquery.h>

#include <stdexcept>

TLookupRows::TLookupRows(std::unique_ptr<fb::Query> query) : m_query(std::move(query)) {}

TLookupRows::~TLookupRows() = default;

void TLookupRows::open()
{
    close();
    m_query->execute();
    readColumns();
    const int columns = m_query->columnCount();
    while (m_query->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(m_query->value(i));
        m_rows.push_back(std::move(row));
    }
    m_current = 0;
    m_open = true;
}

void TLookupRows::readColumns()
{
    if (!m_columns.isEmpty())
        return;
    // Names are stored in upper case but looked up as given, so callers must pass them in upper
    // case.
    for (int i = 0; i < m_query->columnCount(); ++i)
        m_columns.insert(m_query->column(i).name.toUpper(), i);
}

int TLookupRows::columnIndex(const QString &name)
{
    m_query->prepare();
    readColumns();
    return m_columns.value(name, -1);
}

void TLookupRows::setRow(const fb::Query &written)
{
    close();
    readColumns();
    const int columns = written.columnCount();
    // Only the count is compared; on a mismatch the lookup stays closed and empty.
    if (columns != m_query->columnCount())
        throw std::logic_error("The written row does not have the lookup's columns");
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(written.value(i));
    m_rows.push_back(std::move(row));
    m_open = true;
}

void TLookupRows::setRows(const std::vector<QVariantList> &rows)
{
    close();
    readColumns();
    m_rows = rows;
    m_open = true;
}

void TLookupRows::close()
{
    if (m_query->isOpen())
        m_query->close();
    m_rows.clear();
    m_current = 0;
    m_open = false;
}

QVariant TLookupRows::value(const QString &name) const
{
    if (!hasRow())
        return {};
    return value(int(m_current), name);
}

QVariant TLookupRows::value(int row, const QString &name) const
{
    const auto column = m_columns.constFind(name);
    if (column == m_columns.cend() || row < 0 || size_t(row) >= m_rows.size())
        return {};
    // A row handed to setRows must be as wide as the lookup, since at() does no fallback.
    return m_rows[size_t(row)].at(*column);
}

QVariant TLookupRows::valueAt(int column) const
{
    if (!hasRow() || column < 0)
        return {};
    // QList::value gives an invalid QVariant for a position past the end.
    return m_rows[m_current].value(column);
}
