/*
 * Wraps another delegate and recolours the text of the rows that a caller's predicate picks.
 */
#include "GreyRowDelegate.h"

TGreyRowDelegate::TGreyRowDelegate(QAbstractItemDelegate *inner, std::function<bool(int row)> grey, QObject *parent)
    : TStyledCellDelegate(
          inner,
          [grey = std::move(grey)](QStyleOptionViewItem &option, const QModelIndex &index) {
              // An empty predicate is skipped, since calling it would throw.
              if (grey && grey(index.row()))
                  SetCellTextColor(option, QColor(0x80, 0x80, 0x80));
          },
          parent)
{
}
