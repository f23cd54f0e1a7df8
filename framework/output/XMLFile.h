#pragma once

#include "Files.h"

// XML: a root element with one child element per row and a TOTALS element.
class TXMLFile final : public TFile
{
public:
    explicit TXMLFile(TDataSet *query);

protected:
    void WriteData() override;
    QString DialogFilter() const override;
};
