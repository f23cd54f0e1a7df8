#include "ColumnNavigator.h"

void TColumnNavigator::Reset()
{
    m_previousRow = 0;
    m_currentRow = 0;
    m_previousColumn = 0;
    m_currentColumn = 0;
    m_backward = false;
    m_depth = 0;
    m_visited.clear();
}

void TColumnNavigator::BeforeScroll(int row, int column)
{
    m_previousRow = row;
    m_previousColumn = column;
}

void TColumnNavigator::AfterScroll(int row)
{
    m_currentRow = row;
}

void TColumnNavigator::ColumnExit(int column)
{
    if (m_depth == 0)
        m_previousColumn = column;
}

void TColumnNavigator::ColumnEnter(int column, int row)
{
    m_currentColumn = column;
    m_currentRow = row;
    if (m_depth == 0) {
        m_backward = m_currentRow < m_previousRow || (m_currentRow == m_previousRow && column < m_previousColumn);
        m_visited.clear();
    }
    ++m_depth;
    if (!m_visited.contains(column)) {
        m_visited.insert(column);
        if (!CanEnter || CanEnter(column)) {
            if (Entered)
                Entered(column);
        } else {
            // Skip the column in the direction of the move; a run of closed
            // columns is crossed in the same direction. At the first or last
            // column the grid stays there, or wraps round when Wrap is set.
            int next = column + (m_backward ? -1 : 1);
            const int count = ColumnCount ? ColumnCount() : 0;
            if (Wrap && !m_backward && next >= count) {
                next = 0;
            } else if (Wrap && m_backward && next < 0) {
                m_backward = false;
                next = 1;
            }
            if (next >= 0 && next < count && !m_visited.contains(next) && MoveTo)
                MoveTo(next);
        }
    }
    m_previousRow = m_currentRow;
    --m_depth;
}

void TColumnNavigator::RowEntered(int row)
{
    if (m_depth == 0) {
        m_currentRow = row;
        m_previousRow = row;
    }
}
