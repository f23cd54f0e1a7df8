#pragma once

#include "dataset.h"

// The in-memory table of dialogs, grids and code tables: fields declared by the
// form, records appended, edited and deleted in memory, the automatic record
// number RecId (1, 2, ... in order of insertion) and an optional sort field that
// every posted record is kept in order by.
class TdxMemData final : public TDataSet
{
    Q_OBJECT
public:
    enum TSortOption { soDesc = 0x1, soCaseInsensitive = 0x2 };
    Q_DECLARE_FLAGS(TSortOptions, TSortOption)

    explicit TdxMemData(QObject *parent = nullptr);

    QString SortedField() const { return m_sortedField; }
    // Re-sorts an open dataset at once.
    void SetSortedField(const QString &name);
    TSortOptions SortOptions() const { return m_sortOptions; }
    void SetSortOptions(TSortOptions options);

protected:
    void InternalOpen() override;
    void InitRecord(TRecordValues &values) override;
    int PostedPosition(int row) override;

private:
    bool Before(const QVariant &a, const QVariant &b) const;
    void Sort();

    QString m_sortedField;
    TSortOptions m_sortOptions;
    qint64 m_lastRecId = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TdxMemData::TSortOptions)
