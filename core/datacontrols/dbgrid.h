#pragma once

#include "datasetmodel.h"

#include <core/forms/DataControl.h>

#include <QPointer>
#include <QTableView>
#include <QVariant>

#include <functional>

class TFieldDelegate;

// A grid over a data source: the records as rows through TDataSetModel, its
// columns (field, title, width, visibility), in-place editing by field kind
// through TFieldDelegate, and a current row that follows the dataset's cursor and
// moves it when the user selects another row.
class TDBGrid : public QTableView, public TDataControl
{
    Q_OBJECT
public:
    using TColumn = TDataSetModel::TColumn;

    explicit TDBGrid(QWidget *parent = nullptr);

    // A column the user does not read: a key or reference ("..._ID", "ID"), the
    // row version ("REC_VERSION", "..._VERSION") or a validity time stamp
    // ("..._TIMEVALID1"). A grid without declared columns leaves these out, with
    // the fields that are not Visible and, when the dataset gives any field a
    // display label, the fields without one; a grid that shows such a column
    // declares its columns.
    static bool IsInternalColumn(const QString &fieldName);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QList<TColumn> Columns() const;
    void SetColumns(const QList<TColumn> &columns);
    void AddColumn(const QString &fieldName, const QString &title = QString(), int width = 0, bool visible = true);
    // The field of the current column.
    TField *SelectedField() const;
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    // Whole rows selected instead of cells.
    bool RowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
    void SetRowSelect(bool on);
    TDataSetModel &Model() const { return *m_model; }
    using QTableView::edit;

    // May the cursor rest in column? Unset: a shown column whose field is not read-only.
    std::function<bool(int column)> ColumnTest;

    // May Enter or Tab stop in column? Unset: a cell that takes the cursor (CanEnterCell).
    std::function<bool(int column)> WalkTest;

    // Rows are added from the keyboard, as in a document's line grid: a key that
    // types (or Enter, F2, Tab, Down) on an empty grid starts the first row, Down
    // on the last row and the walk past its last cell append one once that cell's
    // edit is taken (not while the row is a new one still untouched), and Up from
    // an untouched new last row drops it.
    bool AppendRows = false;
    // The current cell is the last of its row that Enter or Tab stops in.
    bool AtLastWalkStop() const;
    // The current row is a new one the user left empty: untouched, or no cell of it
    // that takes typing (a shown column whose field is not read-only) holds a value.
    // Such a row is dropped wherever it is left (another row, a save, a close), never
    // refused for the values it lacks.
    bool RowIsEmpty() const;
    // Does the touched new row hold nothing worth keeping? Unset: no cell that takes typing
    // holds a value. A grid whose rows get values of their own (a document line's defaults)
    // says what makes a row.
    std::function<bool()> RowEmptyTest;
    // Takes the value typed into the open cell editor now, ahead of whatever comes
    // next (a move, a save, a close, a delete); false when the value was refused (its
    // message shown) and the editor stays open on it, with the focus. A value refused
    // already and not typed into since is refused again without a second message.
    bool TakeEdit();
    // Closes the open cell editor without taking its value: the cell shows what it held.
    // True when the editor held something typed (which is now undone).
    bool CancelEdit();
    // Drops the current row when it is an empty new one (RowIsEmpty); true when it did.
    bool DropEmptyRow();
    // Puts the row being typed back (Escape): the open cell's editor closes unread, a new
    // row is dropped and an edited one gets back what it held. True when there was
    // something to put back.
    bool PutRowBack();
    // Opens the look-up list of the current cell, its editor opened first in the cursor's
    // row; false when the cell has no list, the focus is not in the grid or the grid is
    // following its dataset's cursor (a move that is not the user's).
    bool OpenLookupList();
    // Appends a row and puts the cursor on its first cell that takes it; false
    // when the dataset refused (its message is shown) or rows cannot be added here.
    bool AppendRow();

    TKind DataControlKind() const override { return DbGrid; }
    TDataSource *DataControlSource() const override { return DataSource(); }
    TField *DataControlField() const override { return SelectedField(); }
    bool DataControlReadOnly() const override { return ReadOnly(); }
    bool DataControlRowSelect() const override { return RowSelect(); }

protected:
    // The grid is taking the focus back from a cell editor that closed or that a reset of its rows released.
    bool TakingFocusBack() const { return m_takingFocusBack; }
    // May the cursor rest in column? ColumnTest, or the test it describes when unset.
    bool CanEnterCell(int column) const;
    void keyPressEvent(QKeyEvent *event) override;
    // A grid whose cells are typed into never searches its rows for the keys typed: a key no
    // cell took moves no cursor. A read-only grid finds the row starting with them, as a list does.
    void keyboardSearch(const QString &search) override;
    // The focus coming to the grid while the cursor's cell is open goes on into the cell.
    void focusInEvent(QFocusEvent *event) override;
    // A click on another cell takes the open cell first: a refused value keeps the cursor. A
    // value refused already and not typed into since is put back instead, and the click moves.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A key that opens a cell of a row being browsed puts the row into edit first, as
    // typing into a record does: a refused edit (no right, a question answered No)
    // refuses the key.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Tab and Backtab, and an editor that Enter or Tab closes, walk the row's cells
    // that WalkTest lets the cursor stop in, in column order. Past the row's last one
    // the walk goes on to the next row's first (the row is posted on the way), and
    // on the last row appends one where rows are added from the keyboard. A cell
    // whose typed value was refused keeps the cursor.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A commit may show a message or a pick list, whose event loop can close and
    // release the editor being committed: that editor is deleted only once the
    // commit is over, so the view never touches a deleted editor.
    void commitData(QWidget *editor) override;
    // An editor whose value was just refused stays open on it (the cursor too, and the
    // focus goes back to it), however the commit came: Tab, Enter, or the focus leaving.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A press outside the open list of a look-up cell that lands on another cell of the grid,
    // on a push button of the window or on the close button of its frame.
    void ClickPastList(QWidget *list, const QMouseEvent &press);
    // The dataset rows may be added to through this grid; null otherwise.
    TDataSet *AppendTarget() const;
    // A row-adding key on the grid itself (no editor open); true when it was taken.
    bool AppendKey(QKeyEvent *event);
    bool CanWalkTo(int column) const;
    // The first cell of the row after the current one; the current cell when the
    // move is refused or there is no row to go to.
    QModelIndex WalkToNextRow();
    void FollowCursor();
    // The dataset is about to leave or post its current record: the editor of a cell of that
    // record holding a typed value writes it there first. A refused value (its message shown
    // once) stops the move or post with the silent EAbort, and so does one refused already and
    // not typed into since.
    void WriteTypedValue();
    // The user's move to current (from previous) moves the dataset's cursor; a refused move
    // (the row left could not be posted) puts the grid's cursor back where it was.
    void MoveCursor(const QModelIndex &current, const QModelIndex &previous);
    void LayColumns();
    // The width the header needs for the whole title of column.
    int titleWidth(int column) const;

    TDataSetModel *m_model;
    TFieldDelegate *m_delegate;
    bool m_following = false;
    int m_columnBeforeReset = -1;
    bool m_focusInEditor = false;
    bool m_takingFocusBack = false;
    QWidget *m_committing = nullptr;
    // The list a press on its cell opened, until that press's button is released.
    QPointer<QWidget> m_listOpenedByPress;
    bool m_deleteAfterCommit = false;
    // The editor whose value was refused last, with that value, until it is typed into or closed.
    QPointer<QWidget> m_refusedEditor;
    QVariant m_refusedValue;
    // The refusal kept last was this one's, made while a mouse button was down: the focus a
    // press took committed the cell, and that press's click keeps the cursor.
    bool m_refusedByPress = false;
    // How far the last press was moved to reach the cell it was aimed at (the rows moved under
    // it as the row it left went); its release is moved as far.
    QPoint m_pressShift;
    // A mouse button was down as the last commit began (the press that took the focus from the
    // editor): its release may come while the refusal's message is up, before the press reaches the grid.
    bool m_commitUnderPress = false;
    // Keeps editor open on the value it was refused with, selected, the focus in it; fresh when
    // the value was offered and refused just now (not one refused already, kept again).
    void KeepRefused(QWidget *editor, bool fresh);
    // editor still holds the value it was refused with (nothing typed since).
    bool StillRefused(const QWidget *editor) const;
    // The cells are typed into: the grid is not read-only and a key opens its cell.
    bool TypedInto() const;
    // The focus goes into the open editor of the cursor's cell, its text selected when nothing
    // was typed there or what was typed was refused, so that the next key replaces the cell.
    void FocusCellEditor(QWidget *editor);
};
