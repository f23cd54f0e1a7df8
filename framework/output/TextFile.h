#pragma once

#include "Files.h"

// Tab-separated text: every cell, header and total followed by the separator.
class TTextFile : public TFile
{
public:
    explicit TTextFile(TDataSet *query);

protected:
    void WriteData() override;
    QString DialogFilter() const override;
};
