#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the rows a predicate names in grey (RGB #808080) and leaves everything
// else, editing included, to the grid's own delegate.
class TGreyRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TGreyRowDelegate(QAbstractItemDelegate *inner, std::function<bool(int row)> grey, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *m_inner;
    std::function<bool(int row)> m_grey;
};
