/*
 * Paints grid cells by a rule that maps row and field name to a style. Both paint and Restyle ask
 * CellStyle, so background and text follow the same answer.
 */
#include "OrderingCellDelegate.h"

#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <QPainter>

TOrderingCellDelegate::TOrderingCellDelegate(TDBGrid &grid, TRule rule)
    : TStyledCellDelegate(
          grid.itemDelegate(),
          [this](QStyleOptionViewItem &option, const QModelIndex &index) { Restyle(option, index); }, &grid)
    , m_grid(grid)
    , m_rule(std::move(rule))
{
    // The base was given the grid's previous delegate in the initialiser list, before this line
    // replaces it; the grid, as parent, owns this object.
    grid.setItemDelegate(this);
}

TOrderingCellStyle TOrderingCellDelegate::CellStyle(const QModelIndex &index) const
{
    const TField *field = index.isValid() ? m_grid.Model().FieldAt(index.column()) : nullptr;
    if (!field || !m_rule)
        return {};
    return m_rule(index.row(), field->FieldName());
}

void TOrderingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QColor background = CellStyle(index).Background;
    // Selected cells skip the fill, so the selection colour stays visible.
    if (background.isValid() && !option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(option.rect, background);
    TStyledCellDelegate::paint(painter, option, index);
}

void TOrderingCellDelegate::Restyle(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TOrderingCellStyle style = CellStyle(index);
    if (style.Text.isValid())
        SetCellTextColor(option, style.Text);
    if (style.Bold)
        option.font.setBold(true);
}
