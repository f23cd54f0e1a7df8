#pragma once

#include "TextFile.h"

// The text layout with ";" after every cell.
class TCSVFile final : public TTextFile
{
public:
    explicit TCSVFile(TDataSet *query);

protected:
    QString DialogFilter() const override;
};
