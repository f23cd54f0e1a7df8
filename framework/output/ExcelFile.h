#pragma once

#include "Files.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook (.xlsx) with one sheet: numbers (and their totals) as
// numbers in the column's display format, everything else as text.
class TExcelFile final : public TFile
{
public:
    explicit TExcelFile(TDataSet *query);

    bool Execute() override;

    // The sheet's name (31 characters at the most, none of []:*?/\); empty: "Sheet1".
    QString SheetName;

    // The spreadsheet number format of a display format ("#,##0.00", "0.00€"):
    // format characters kept, every other character quoted; empty: "General".
    static QString NumberFormat(const QString &displayFormat);

protected:
    void WriteData() override;
    QString DialogFilter() const override;

private:
    // Alignment and weight of a cell; numberFormat empty: text ("@").
    lxw_format *CellFormat(Qt::Alignment alignment, bool bold, const QString &numberFormat = QString());
    void WriteCell(int row, int column, const QString &text, lxw_format *format);
    void WriteNumber(int row, int column, double value, lxw_format *format);
    // A number cell of the field's column.
    lxw_format *NumberCellFormat(const TField &field, bool bold);
    QString ConvertedText(const QString &text) const;

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
};
