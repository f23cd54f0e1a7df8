/*
 * Presents a dataset's fetched records as table rows, keeping its own count of the rows announced
 * to views. Signals of the source lead to a full reset, to rows appended at the end or to a
 * repaint of the current row, depending on how the dataset's live count compares with that stored
 * one. Reads go by row number and leave the cursor alone, while a write first moves the dataset to
 * the row and then goes through the source's Edit. Cell access and the editable flag both find
 * their field through FieldAt, which gives null while the dataset is closed.
 */
#include "datasetmodel.h"

#include "fielddatalink.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/secretcolumn.h>

#include <QDate>

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent)
{
}

TDataSource *TDataSetModel::DataSource() const
{
    return m_source;
}

void TDataSetModel::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    // Without this the former source would go on resetting a model that no longer shows it.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &TDataSource::activeChanged, this, &TDataSetModel::Reset);
        connect(source, &TDataSource::dataSetChanged, this, &TDataSetModel::Reset);
        connect(source, &TDataSource::recordsFetched, this, &TDataSetModel::RowsFetched);
        connect(source, &TDataSource::recordChanged, this, &TDataSetModel::RowChanged);
        connect(source, &TDataSource::stateChanged, this, &TDataSetModel::RowChanged);
        // The QPointer is already null when destroyed is emitted, so Reset finds no dataset and
        // drops the rows.
        connect(source, &QObject::destroyed, this, &TDataSetModel::Reset);
    }
    Reset();
}

TDataSet *TDataSetModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void TDataSetModel::SetColumns(const QList<TColumn> &columns)
{
    m_columns = columns;
    Reset();
}

TField *TDataSetModel::FieldAt(int column) const
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || column < 0 || column >= m_active.size())
        return nullptr;
    return dataSet->FindField(m_active.at(column).FieldName);
}

void TDataSetModel::SetReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    // Editable flags depend on read-only, so the whole table is announced as changed; an empty one
    // has no valid corner indexes to give.
    if (m_rows > 0 && !m_active.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_active.size() - 1));
}

bool TDataSetModel::CanModify(int column) const
{
    const TField *field = FieldAt(column);
    if (m_readOnly || !field || field->ReadOnly() || field->FieldKind() == fkCalculated || !field->DataSet()->CanModify())
        return false;
    // A field was found through m_source, so the source is set here. Browse counts as modifiable
    // only when AutoEdit lets the coming Edit start by itself.
    const TDataSetState state = m_source->State();
    return state == dsEdit || state == dsInsert || (m_source->AutoEdit() && state == dsBrowse);
}

TField *TDataSetModel::KeyTarget(int column) const
{
    TField *field = FieldAt(column);
    if (field && field->FieldKind() == fkLookup)
        return field->DataSet()->FindField(field->KeyFields());
    return field;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_active.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TField *field = index.isValid() ? FieldAt(index.column()) : nullptr;
    // Checked against the live count, not m_rows, because the dataset may have shrunk before the
    // model heard of it.
    if (!field || index.row() >= DataSet()->FetchedCount())
        return {};
    TDataSet *dataSet = DataSet();
    switch (role) {
    case Qt::DisplayRole:
        return dataSet->DisplayTextAt(index.row(), *field);
    case Qt::EditRole:
        // The field's own text is taken just for the active row; another row gives its display
        // text, read by row number.
        return index.row() == dataSet->ActiveRow() ? field->Text() : dataSet->DisplayTextAt(index.row(), *field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->Alignment() | Qt::AlignVCenter);
    case ValueRole:
        return dataSet->ValueAt(index.row(), *field);
    case KeyRole:
        if (const TField *key = KeyTarget(index.column()))
            return dataSet->ValueAt(index.row(), *key);
        return {};
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_active.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const TColumn &column = m_active.at(section);
        if (!column.Title.isEmpty())
            return column.Title;
        const TField *field = FieldAt(section);
        return field ? field->DisplayLabel() : column.FieldName;
    }
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && CanModify(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !CanModify(index.column()) || (role != Qt::EditRole && role != KeyRole))
        return false;
    TDataSet *dataSet = DataSet();
    const bool done = TFieldDataLink::Run([&] {
        // Record numbers start at 1 and rows at 0: row 4 is record 5.
        if (dataSet->ActiveRow() != index.row())
            dataSet->SetRecNo(index.row() + 1);
        // The move may not have reached the row; going on would write the value into a different
        // record.
        if (dataSet->ActiveRow() != index.row())
            return;
        m_source->Edit();
        if (role == KeyRole) {
            // The key goes in as a raw value, for a look-up column into its key field rather than
            // the field shown.
            if (TField *key = KeyTarget(index.column()))
                key->SetValue(value);
            return;
        }
        TField *field = FieldAt(index.column());
        // Dates are handed over as values, sparing them a trip through text; anything else is set
        // as typed text.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            field->SetValue(value);
        else
            field->SetText(value.toString());
    });
    m_refused = !done;
    return done;
}

void TDataSetModel::Reset()
{
    beginResetModel();
    TDataSet *dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    m_active = m_columns;
    // A declared secret column is hidden but keeps its place, so section numbers still match
    // m_columns. Columns made from the fields below leave it out altogether.
    for (TColumn &column : m_active)
        column.Visible = column.Visible && !IsSecretColumn(column.FieldName);
    if (m_columns.isEmpty() && active) {
        const QList<TField *> fields = dataSet->Fields();
        for (const TField *field : fields) {
            // The empty title makes headerData fall back to the field's display label.
            if (!IsSecretColumn(field->FieldName()))
                m_active.append({field->FieldName(), QString(), 0, field->Visible()});
        }
    }
    m_rows = active ? dataSet->FetchedCount() : 0;
    endResetModel();
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    const TDataSet *dataSet = DataSet();
    return !parent.isValid() && dataSet && dataSet->Active() && !dataSet->AllFetched() && !dataSet->ControlsDisabled();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    DataSet()->FetchMore();
    // If FetchMore has already signalled recordsFetched, the counts are equal by now and this call
    // does nothing.
    RowsFetched();
}

void TDataSetModel::RowsFetched()
{
    TDataSet *dataSet = DataSet();
    const int rows = dataSet && dataSet->Active() ? dataSet->FetchedCount() : 0;
    // Fewer records than announced: which rows went is unknown, so the model starts over.
    if (rows < m_rows) {
        Reset();
        return;
    }
    if (rows == m_rows)
        return;
    // The new rows are numbered from the old count: with 50 shown and 80 fetched, rows 50 to 79
    // are inserted. m_rows must change between begin and end, as views ask rowCount afterwards.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void TDataSetModel::RowChanged()
{
    TDataSet *dataSet = DataSet();
    const int rows = dataSet && dataSet->Active() ? dataSet->FetchedCount() : 0;
    // A different count means records came or went at an unknown place, so a repaint of one row
    // would not do.
    if (rows != m_rows) {
        Reset();
        return;
    }
    const int row = dataSet ? dataSet->ActiveRow() : -1;
    if (row >= 0 && row < m_rows && !m_active.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, m_active.size() - 1));
}
