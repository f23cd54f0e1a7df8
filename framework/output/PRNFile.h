#pragma once

#include "Files.h"

// Fixed-width text: each cell padded and cut to its field's display width.
class TPRNFile final : public TFile
{
public:
    explicit TPRNFile(TDataSet *query);

protected:
    void WriteData() override;
    QString DialogFilter() const override;

private:
    QString Cell(const TField &field, const QString &text) const;
    QString RuleLine() const;
};
