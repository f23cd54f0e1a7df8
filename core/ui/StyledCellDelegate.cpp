/*
 * Wraps another item delegate so that a callback can restyle a copy of the option before the cell
 * is painted. Each override makes the same choice, the inner delegate when there is one and
 * QStyledItemDelegate otherwise, so an editor is filled, read and placed by the delegate that
 * created it. The view knows only this wrapper, hence signals are relayed outward and editor
 * events inward.
 */
#include "StyledCellDelegate.h"

// The inner delegate is kept as a plain pointer that this class neither deletes nor resets, so it
// has to outlive the wrapper.
TStyledCellDelegate::TStyledCellDelegate(QAbstractItemDelegate *inner, TRestyle restyle, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_inner(inner)
    , m_restyle(std::move(restyle))
{
    // The grid hears this delegate only: what the inner one commits or closes is passed on.
    if (m_inner) {
        connect(m_inner, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(m_inner, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
    }
}

// The cast reaches the public QObject::eventFilter(), as the delegates' own override is protected;
// the call is virtual, so the inner delegate's version still runs.
bool TStyledCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // The grid watches its editors through this delegate: the inner one's rules for them apply.
    if (m_inner)
        return static_cast<QObject *>(m_inner)->eventFilter(editor, event);
    return QStyledItemDelegate::eventFilter(editor, event);
}

void TStyledCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The option arrives const and belongs to the view, so the callback gets its own copy and no
    // change leaks into the next cell.
    QStyleOptionViewItem styled(option);
    if (m_restyle)
        m_restyle(styled, index);
    if (m_inner)
        m_inner->paint(painter, styled, index);
    else
        QStyledItemDelegate::paint(painter, styled, index);
}

// The restyle callback is not applied here, so a larger font set by it does not enlarge the cell.
QSize TStyledCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

QWidget *TStyledCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    return m_inner ? m_inner->createEditor(parent, option, index)
                   : QStyledItemDelegate::createEditor(parent, option, index);
}

void TStyledCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (m_inner)
        m_inner->setEditorData(editor, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TStyledCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (m_inner)
        m_inner->setModelData(editor, model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void TStyledCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    if (m_inner)
        m_inner->updateEditorGeometry(editor, option, index);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void SetCellTextColor(QStyleOptionViewItem &option, const QColor &color)
{
    // Selected cells draw their text with HighlightedText, so both roles are set; without a colour
    // group, setColor() covers the active, inactive and disabled ones.
    option.palette.setColor(QPalette::Text, color);
    option.palette.setColor(QPalette::HighlightedText, color);
}
