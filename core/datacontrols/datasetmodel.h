#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class TDataSet;
class TDataSource;
class TField;

// The table model of a dataset for views: one row per record the dataset holds,
// read through ValueAt/DisplayTextAt (the cursor does not move), further records
// read on as the view asks for them (canFetchMore/fetchMore) or as the dataset
// reads them on itself, one column per grid column,
// display texts through the field's display format, edits through SetText on the
// current record after the source's Edit. It follows the source: reopening and
// reloading reset it, a changed record repaints its row.
class TDataSetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A grid column: a field by name, its title (empty: the field's display label),
    // width in pixels (0: from the field's display width) and visibility.
    struct TColumn
    {
        QString FieldName;
        QString Title;
        int Width = 0;
        bool Visible = true;
    };

    // The value of a cell (Qt::UserRole); for a look-up column the key (KeyRole)
    // goes into the key field when set.
    static constexpr int ValueRole = Qt::UserRole;
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit TDataSetModel(QObject *parent = nullptr);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    // Declared columns; none means every field of the open dataset in order, hidden
    // when the field is not Visible.
    QList<TColumn> Columns() const { return m_columns; }
    void SetColumns(const QList<TColumn> &columns);
    // The columns in use (declared or made from the fields).
    const QList<TColumn> &ActiveColumns() const { return m_active; }
    TField *FieldAt(int column) const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    // The cell's field may be changed by the user now or after AutoEdit.
    bool CanModify(int column) const;
    // The field a look-up column's key goes into: the data field itself, or a look-up field's key field.
    TField *KeyTarget(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves the dataset to the row first; false (with the error shown) when refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The last change typed into a cell was refused (its message shown).
    bool LastChangeRefused() const { return m_refused; }
    void ClearRefusal() { m_refused = false; }

private:
    void Reset();
    void RowChanged();
    // Adds the rows of the records read on since the model last counted.
    void RowsFetched();

    QPointer<TDataSource> m_source;
    QList<TColumn> m_columns;
    QList<TColumn> m_active;
    int m_rows = 0;
    bool m_refused = false;
    bool m_readOnly = false;
};
