#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Changes how a cell is painted (font, colours) before the grid's own delegate
// paints it, and leaves everything else, editing included, to that delegate (or to
// the plain item delegate when there is none): the keys and the focus of an open
// cell's editor go to that delegate's rules, and what it commits or closes reaches
// the grid.
class TStyledCellDelegate : public QStyledItemDelegate
{
public:
    using TRestyle = std::function<void(QStyleOptionViewItem &option, const QModelIndex &index)>;

    TStyledCellDelegate(QAbstractItemDelegate *inner, TRestyle restyle, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    QAbstractItemDelegate *m_inner;
    TRestyle m_restyle;
};

// Sets the text colour of a cell, selected or not.
void SetCellTextColor(QStyleOptionViewItem &option, const QColor &color);
