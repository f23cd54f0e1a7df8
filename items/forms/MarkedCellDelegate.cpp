/*
 * Wraps another delegate: paint adjusts a copy of the style option for marked cells, and the real
 * drawing, sizing and editing calls go on to the inner delegate. The inner delegate is only
 * pointed to and is called without a null check, so it must exist for as long as this one is in
 * use.
 */
#include "MarkedCellDelegate.h"

TMarkedCellDelegate::TMarkedCellDelegate(QAbstractItemDelegate *inner,
    std::function<bool(const QModelIndex &)> marked, const QColor &colour, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_inner(inner)
    , m_marked(std::move(marked))
    , m_colour(colour)
{
}

void TMarkedCellDelegate::SetMarkedFont(bool bold, bool strikeOut)
{
    m_bold = bold;
    m_strikeOut = strikeOut;
}

void TMarkedCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem marked(option);
    if (m_marked && m_marked(index)) {
        if (m_colour.isValid()) {
            marked.palette.setColor(QPalette::Text, m_colour);
            // Selected cells draw with HighlightedText, so the colour is set there too or the mark
            // would vanish on selection.
            marked.palette.setColor(QPalette::HighlightedText, m_colour);
        }
        // The mark only adds to the font: a cell that is already bold stays bold when m_bold is
        // false.
        marked.font.setBold(marked.font.bold() || m_bold);
        marked.font.setStrikeOut(marked.font.strikeOut() || m_strikeOut);
    }
    m_inner->paint(painter, marked, index);
}

QSize TMarkedCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner->sizeHint(option, index);
}

QWidget *TMarkedCellDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner->createEditor(parent, option, index);
}

void TMarkedCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    m_inner->setEditorData(editor, index);
}

void TMarkedCellDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    m_inner->setModelData(editor, model, index);
}
