#pragma once

#include "Files.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook (.xlsx) with one sheet; every cell holds text.
class TExcelFile final : public TFile
{
public:
    explicit TExcelFile(TDataSet *query);

    bool Execute() override;

    // The sheet's name (31 characters at the most, none of []:*?/\); empty: "Sheet1".
    QString SheetName;

protected:
    void WriteData() override;
    QString DialogFilter() const override;

private:
    lxw_format *CellFormat(Qt::Alignment alignment, bool bold);
    void WriteCell(int row, int column, const QString &text, lxw_format *format);
    QString ConvertedText(const QString &text) const;

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<int, lxw_format *> m_formats;
};
