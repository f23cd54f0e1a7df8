#pragma once

#include <core/ui/StyledCellDelegate.h>

#include <functional>

// Paints the rows a predicate names in grey (RGB #808080) and leaves everything
// else, editing included, to the grid's own delegate.
class TGreyRowDelegate final : public TStyledCellDelegate
{
    Q_OBJECT
public:
    TGreyRowDelegate(QAbstractItemDelegate *inner, std::function<bool(int row)> grey, QObject *parent);
};
