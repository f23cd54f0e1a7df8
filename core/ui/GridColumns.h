#pragma once

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <initializer_list>
#include <utility>

// Sizes every column of a grid to its title, then gives the listed columns
// (column, width) the room their contents need.
inline void SizeColumnsToTitles(QTableView *grid, std::initializer_list<std::pair<int, int>> widths = {})
{
    grid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    for (const auto &[column, width] : widths)
        grid->setColumnWidth(column, width);
}

// The width a grid needs to show all its shown columns without scrolling sideways.
inline int ShownColumnsWidth(const QTableView *grid)
{
    int width = grid->horizontalHeader()->length();
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    return width + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->frameWidth();
}
