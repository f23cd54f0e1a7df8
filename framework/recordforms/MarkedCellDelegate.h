#pragma once

#include <core/ui/StyledCellDelegate.h>

#include <QColor>

#include <functional>

// Paints the cells a predicate names in a font colour of their own (none when the
// colour is invalid), bold or struck out when asked, and leaves everything else,
// editing included, to the grid's own delegate.
class TMarkedCellDelegate final : public TStyledCellDelegate
{
    Q_OBJECT
public:
    TMarkedCellDelegate(QAbstractItemDelegate *inner, std::function<bool(const QModelIndex &)> marked,
        const QColor &colour, QObject *parent);

    // The marked cells' font: bold, struck out.
    void SetMarkedFont(bool bold, bool strikeOut);

private:
    void Mark(QStyleOptionViewItem &option, const QModelIndex &index) const;

    std::function<bool(const QModelIndex &)> m_marked;
    QColor m_colour;
    bool m_bold = false;
    bool m_strikeOut = false;
};
