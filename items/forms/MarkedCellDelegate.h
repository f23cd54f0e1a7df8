#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// Paints the cells a predicate names in a font colour of their own (none when the
// colour is invalid), bold or struck out when asked, and leaves everything else,
// editing included, to the grid's own delegate.
class TMarkedCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TMarkedCellDelegate(QAbstractItemDelegate *inner, std::function<bool(const QModelIndex &)> marked,
        const QColor &colour, QObject *parent);

    // The marked cells' font: bold, struck out.
    void SetMarkedFont(bool bold, bool strikeOut);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *m_inner;
    std::function<bool(const QModelIndex &)> m_marked;
    QColor m_colour;
    bool m_bold = false;
    bool m_strikeOut = false;
};
