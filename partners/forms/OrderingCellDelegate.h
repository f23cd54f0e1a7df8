#pragma once

#include <core/ui/StyledCellDelegate.h>

#include <QColor>

#include <functional>

class TDBGrid;

// How one cell of an ordering grid is drawn; an invalid colour leaves the grid's own.
struct TOrderingCellStyle
{
    QColor Text;
    QColor Background;
    bool Bold = false;
};

// Draws each cell of a grid over a dataset in the text colour, background and
// weight that the window's rule gives for the cell's row and field; editing stays
// with the grid's own delegate.
class TOrderingCellDelegate final : public TStyledCellDelegate
{
public:
    using TRule = std::function<TOrderingCellStyle(int row, const QString &fieldName)>;

    // Puts itself in front of the grid's delegate.
    TOrderingCellDelegate(TDBGrid &grid, TRule rule);

    TOrderingCellStyle CellStyle(const QModelIndex &index) const;

    // Fills the cell's background first: the grid's delegate takes its background from the model.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void Restyle(QStyleOptionViewItem &option, const QModelIndex &index) const;

    TDBGrid &m_grid;
    TRule m_rule;
};
