#pragma once

#include <QSet>

#include <functional>

// The column navigation of the data-entry grids: when the current column
// changes, a column that may not be entered (a read-only field) is skipped in
// the direction the user moved (forward, or backward when the row or column
// went back). The grid tells it of scrolls and column changes; it answers by
// moving the grid's column through MoveTo, which changes the column again and
// runs ColumnEnter one level deeper.
class TColumnNavigator final
{
public:
    // May column be entered (in the grid's current row)?
    std::function<bool(int column)> CanEnter;
    // Makes column the grid's current column.
    std::function<void(int column)> MoveTo;
    // Column was entered and may be edited (the look-up list opens here).
    std::function<void(int column)> Entered;
    // Columns of the grid.
    std::function<int()> ColumnCount;
    // A forward skip past the last column wraps to column 0; a backward skip at
    // column 0 turns forward from column 1. Off: the grid stays at its first or
    // last column.
    bool Wrap = false;

    // The grid was entered: rows 0, column 0, forward, no move running.
    void Reset();
    // The master is about to scroll from row, with column selected.
    void BeforeScroll(int row, int column);
    // The master scrolled to row.
    void AfterScroll(int row);
    // The grid left column; outside a move it becomes the column the next move starts from.
    void ColumnExit(int column);
    // The grid's current column became column in row.
    void ColumnEnter(int column, int row);
    // The cursor moved to row keeping its column (Up, Down, a click in the same column): the
    // move is over there, and the next move starts from row.
    void RowEntered(int row);

    bool Backward() const { return m_backward; }
    int Depth() const { return m_depth; }
    int PreviousColumn() const { return m_previousColumn; }
    int PreviousRow() const { return m_previousRow; }

private:
    int m_previousRow = 0;
    int m_currentRow = 0;
    int m_previousColumn = 0;
    int m_currentColumn = 0;
    bool m_backward = false;
    int m_depth = 0;
    QSet<int> m_visited;
};
