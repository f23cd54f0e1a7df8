#include "FDBGrid.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Puts handler in front of slot: the grid's work first, then what slot held.
void ChainHandler(TDataSet::TDataSetNotifyEvent &slot, std::function<void(TDataSet &)> work)
{
    TDataSet::TDataSetNotifyEvent previous = std::move(slot);
    slot = [work = std::move(work), previous = std::move(previous)](TDataSet &dataSet) {
        work(dataSet);
        if (previous)
            previous(dataSet);
    };
}

} // namespace

TFDBGrid::TFDBGrid(QWidget *parent)
    : TDBGrid(parent)
{
    m_navigator.Wrap = true;
    m_navigator.CanEnter = [this](int column) { return CanEnterColumn(column); };
    m_navigator.ColumnCount = [this] { return model()->columnCount(); };
    m_navigator.MoveTo = [this](int column) { SelectColumn(column); };
    // Where the focus was before it comes to the grid: a cell's editor is part of the grid,
    // and the focus leaving it for the grid itself (a click on the grid's empty area) is no
    // entering. The change is told after the grid has had its focus-in event.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { m_focusWithin = now && (now == this || isAncestorOf(now)); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (!current.isValid())
                    return;
                TDataSet *dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
                const int row = dataSet ? dataSet->RecNo() : current.row() + 1;
                if (previous.isValid() && current.column() == previous.column()) {
                    m_navigator.RowEntered(row);
                    return;
                }
                if (previous.isValid())
                    m_navigator.ColumnExit(previous.column());
                m_navigator.ColumnEnter(current.column(), row);
            });
}

void TFDBGrid::SetDataSource(TDataSource *source)
{
    TDBGrid::SetDataSource(source);
    ClearMarks();
    if (source && source->DataSet())
        Chain(*source->DataSet());
}

void TFDBGrid::Chain(TDataSet &dataSet)
{
    if (m_chained.contains(&dataSet))
        return;
    m_chained.append(&dataSet);
    // The grid's part runs only while the grid exists and still shows this dataset.
    const QPointer<TFDBGrid> self(this);
    const auto chain = [self](TDataSet::TDataSetNotifyEvent &slot, void (TFDBGrid::*work)(TDataSet &)) {
        ChainHandler(slot, [self, work](TDataSet &set) {
            if (self && self->DataSource() && self->DataSource()->DataSet() == &set)
                (self->*work)(set);
        });
    };
    chain(dataSet.BeforeScroll, &TFDBGrid::DataSetBeforeScroll);
    chain(dataSet.AfterScroll, &TFDBGrid::DataSetAfterScroll);
    chain(dataSet.AfterPost, &TFDBGrid::DataSetAfterPost);
    chain(dataSet.BeforeInsert, &TFDBGrid::DataSetBeforeInsert);
    chain(dataSet.BeforeDelete, &TFDBGrid::DataSetBeforeDelete);
    chain(dataSet.AfterDelete, &TFDBGrid::DataSetAfterDelete);
}

void TFDBGrid::DataSetBeforeScroll(TDataSet &dataSet)
{
    const QModelIndex current = currentIndex();
    m_navigator.BeforeScroll(dataSet.RecNo(), current.isValid() ? current.column() : 0);
}

void TFDBGrid::DataSetAfterScroll(TDataSet &dataSet)
{
    m_navigator.AfterScroll(dataSet.RecNo());
}

void TFDBGrid::DataSetAfterPost(TDataSet &dataSet)
{
    // The row the cursor leaves starts the next one from its first column. A row posted
    // while the cursor stays in it (a form posting the row it just completed) keeps the
    // cell the user is typing in: moving it would put the next key into another cell.
    // A post made by a walk through the rows with the controls disabled (a form counting its
    // rows and bringing each up to date) is no cursor leaving a row: selecting a cell then
    // would move the dataset to the grid's row in the middle of the walk, which would skip rows.
    if (dataSet.ControlsDisabled())
        return;
    const QModelIndex current = currentIndex();
    if (!m_pointing && (!current.isValid() || current.row() != dataSet.ActiveRow()))
        SelectColumn(0);
}

void TFDBGrid::DataSetBeforeInsert(TDataSet &dataSet)
{
    if (dataSet.IsEmpty())
        ClearMarks();
}

void TFDBGrid::DataSetBeforeDelete(TDataSet &dataSet)
{
    if (qobject_cast<TdxMemData *>(&dataSet))
        return;
    const int key = RowKey(dataSet);
    if (key > 0 && key < m_marks.size())
        m_marks[key] = false;
}

void TFDBGrid::DataSetAfterDelete(TDataSet &dataSet)
{
    if (KeepColumnOnDelete) {
        // The row that took the deleted one's place is drawn again, the cursor left in its cell.
        viewport()->update();
    } else {
        // Moving away and back repaints the row that took the deleted one's place.
        SelectColumn(1);
        SelectColumn(0);
    }
    if (dataSet.IsEmpty())
        ClearMarks();
}

void TFDBGrid::SelectColumn(int column)
{
    if (column < 0 || column >= model()->columnCount() || model()->rowCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    setCurrentIndex(model()->index(std::max(current.row(), 0), column));
}

void TFDBGrid::focusInEvent(QFocusEvent *event)
{
    // Where the focus came from, read before the base class hands it on into the cursor's cell
    // (a focus change of its own, which would tell the grid it was inside already).
    const bool fromWithin = m_focusWithin;
    TDBGrid::focusInEvent(event);
    // The focus coming back (from a closed editor, from a box or list in front) is no entering,
    // nor is the focus coming from a cell's editor.
    if (fromWithin || TakingFocusBack() || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    // The navigation starts afresh: the first column, or the second when the first is closed.
    m_navigator.Reset();
    SelectColumn(CanEnterColumn(0) ? 0 : 1);
}

void TFDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QScopedValueRollback pointing(m_pointing, true);
    TDBGrid::mousePressEvent(event);
}

int TFDBGrid::RowKey(TDataSet &dataSet) const
{
    if (qobject_cast<TdxMemData *>(&dataSet)) {
        const TField *recId = dataSet.FindField(QStringLiteral("RecId"));
        return recId ? recId->AsInteger() : 0;
    }
    if (qobject_cast<TFIBDataSet *>(&dataSet))
        return dataSet.RecNo();
    return 0;
}

int TFDBGrid::RowNumber()
{
    TDataSet *dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet)
        return 0;
    const int key = RowKey(*dataSet);
    if (key < 0)
        return 0;
    if (key >= m_marks.size()) {
        m_marks.resize(key + 1, false);
        m_marks[key] = true;
    }
    return static_cast<int>(std::count(m_marks.cbegin(), m_marks.cbegin() + key + 1, true));
}
