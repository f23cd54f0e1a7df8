#pragma once

#include <QImage>

#include <optional>

class QWidget;

// Where a scanned picture comes from: the user chooses the source and one image
// is acquired as a bitmap.
class TScanSource
{
public:
    virtual ~TScanSource() = default;

    // The acquired image; nothing when the user cancels. A null image means the
    // source failed.
    virtual std::optional<QImage> Acquire(QWidget *parent) = 0;
};
