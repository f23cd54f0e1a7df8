#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace fb {
class Query;
} // namespace fb

// The target rows found by a step's match key, read in full so that the store
// price match can scan them and stop on one.
class TLookupRows final
{
public:
    explicit TLookupRows(std::unique_ptr<fb::Query> query);
    ~TLookupRows();

    fb::Query &query() { return *m_query; }
    bool isOpen() const { return m_open; }
    void open();
    void close();
    bool hasRow() const { return m_open && m_current < m_rows.size(); }
    int rowCount() const { return int(m_rows.size()); }
    void moveTo(int row) { m_current = row; }
    int current() const { return int(m_current); }
    bool hasColumn(const QString &name) const { return m_columns.contains(name); }
    // The position of a column of the prepared statement; -1 when it has none.
    int columnIndex(const QString &name);
    // The column of the current row; an invalid value when there is no row or column.
    QVariant value(const QString &name) const;
    QVariant value(int row, const QString &name) const;
    QVariant valueAt(int column) const;
    // Holds the one row a write returned (INSERT ... RETURNING the lookup's columns,
    // in its order) as if the lookup had read it.
    void setRow(const fb::Query &written);
    // The rows read, and rows read before by the same statement held as if read now.
    const std::vector<QVariantList> &rows() const { return m_rows; }
    void setRows(const std::vector<QVariantList> &rows);

private:
    void readColumns();

    std::unique_ptr<fb::Query> m_query;
    QHash<QString, int> m_columns;
    std::vector<QVariantList> m_rows;
    size_t m_current = 0;
    bool m_open = false;
};
