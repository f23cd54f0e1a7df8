#pragma once

#include "scansource.h"

// The scanning source used when no scanner answers: the user picks the file a
// scanner (or the desktop's scanning program) saved, and it is read as the
// acquired image.
class TFileScanSource final : public TScanSource
{
public:
    std::optional<QImage> Acquire(QWidget *parent) override;
};
