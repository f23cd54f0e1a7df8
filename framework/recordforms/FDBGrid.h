#pragma once

#include "ColumnNavigator.h"

#include <core/datacontrols/dbgrid.h>

#include <QList>
#include <QPointer>

class TDataSet;

// The data-entry grid: tabbing skips the columns that may not take the cursor
// (forward past the last column wraps to the first), the first editable column is
// selected on entering the grid and after a post, and RowNumber gives the running
// number of the current row for a line-number column.
//
// SetDataSource chains the grid in front of its dataset's BeforeInsert,
// BeforeDelete, BeforeScroll, AfterScroll, AfterPost and AfterDelete
// handlers once per dataset: each does the grid's work first (while the grid still
// shows that dataset) and then runs the handler it replaced, so the form's own
// handlers keep working. Set the form's handlers before the data source; a later
// handler replaces the grid's.
class TFDBGrid final : public TDBGrid
{
    Q_OBJECT
public:
    explicit TFDBGrid(QWidget *parent = nullptr);

    void SetDataSource(TDataSource *source);

    // The running number of the current row among the rows the grid has seen; 0
    // without a data source. The row's key is RecId for an in-memory table, the
    // record number for a database set.
    int RowNumber();

    // After a delete the row taking the deleted one's place is entered at its first column
    // (a key typed next starts the row afresh); a grid whose rows keep the user's column
    // (the document lines) keeps the cursor in its column instead.
    bool KeepColumnOnDelete = false;

protected:
    void focusInEvent(QFocusEvent *event) override;
    // A click on another row's cell keeps the clicked column, whatever the post
    // of the row left behind selects.
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool CanEnterColumn(int column) const { return CanEnterCell(column); }
    void SelectColumn(int column);
    int RowKey(TDataSet &dataSet) const;
    void ClearMarks() { m_marks.clear(); }
    // Puts the grid's handlers in front of dataSet's, once per dataset.
    void Chain(TDataSet &dataSet);
    void DataSetBeforeScroll(TDataSet &dataSet);
    void DataSetAfterScroll(TDataSet &dataSet);
    void DataSetAfterPost(TDataSet &dataSet);
    void DataSetBeforeInsert(TDataSet &dataSet);
    void DataSetBeforeDelete(TDataSet &dataSet);
    void DataSetAfterDelete(TDataSet &dataSet);

    TColumnNavigator m_navigator;
    QList<bool> m_marks;
    bool m_pointing = false;
    // The focus is on the grid or inside it (a cell's editor), as of the last focus change.
    bool m_focusWithin = false;
    QList<QPointer<TDataSet>> m_chained;
};
