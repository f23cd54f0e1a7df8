/*
 * Hooks a styling callback into the base delegate that changes the text colour and font of the
 * cells its predicate accepts.
 */
#include "MarkedCellDelegate.h"

TMarkedCellDelegate::TMarkedCellDelegate(QAbstractItemDelegate *inner,
    std::function<bool(const QModelIndex &)> marked, const QColor &colour, QObject *parent)
    : TStyledCellDelegate(
          inner, [this](QStyleOptionViewItem &option, const QModelIndex &index) { Mark(option, index); }, parent)
    , m_marked(std::move(marked))
    , m_colour(colour)
{
}

void TMarkedCellDelegate::SetMarkedFont(bool bold, bool strikeOut)
{
    m_bold = bold;
    m_strikeOut = strikeOut;
}

void TMarkedCellDelegate::Mark(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Without a predicate no cell is marked.
    if (!m_marked || !m_marked(index))
        return;
    if (m_colour.isValid())
        SetCellTextColor(option, m_colour);
    // The flags only add: a font already bold or struck out stays so.
    option.font.setBold(option.font.bold() || m_bold);
    option.font.setStrikeOut(option.font.strikeOut() || m_strikeOut);
}
