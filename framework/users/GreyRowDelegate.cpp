#include "GreyRowDelegate.h"

TGreyRowDelegate::TGreyRowDelegate(QAbstractItemDelegate *inner, std::function<bool(int row)> grey, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_inner(inner)
    , m_grey(std::move(grey))
{
}

void TGreyRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem grey(option);
    if (m_grey && m_grey(index.row())) {
        grey.palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
        grey.palette.setColor(QPalette::HighlightedText, QColor(0x80, 0x80, 0x80));
    }
    if (m_inner)
        m_inner->paint(painter, grey, index);
    else
        QStyledItemDelegate::paint(painter, grey, index);
}

QSize TGreyRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

QWidget *TGreyRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    return m_inner ? m_inner->createEditor(parent, option, index)
                   : QStyledItemDelegate::createEditor(parent, option, index);
}

void TGreyRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    m_inner ? m_inner->setEditorData(editor, index) : QStyledItemDelegate::setEditorData(editor, index);
}

void TGreyRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    m_inner ? m_inner->setModelData(editor, model, index) : QStyledItemDelegate::setModelData(editor, model, index);
}
