#pragma once

#include "ImportSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class TWorkbook;

namespace fb {
class Transaction;
}

// A stored spreadsheet layout (DOCEXCEL): where the lines are and which column
// holds what (0: not present).
struct TSheetLayout
{
    int Id = 0;
    QString FileName;
    int Sheet = 1;
    int StartRow = 1;
    int Barcode = 0;
    int Quantity = 0;
    int Price = 0;
    int Discount = 0;
    int Value = 0;
    int SuggPrice = 0;
    int Description = 0;
    int Vat = 0;
    int ItemType = 0;
    int SupCode = 0;
    bool Preview = true;
    bool ItemImport = false;
    QString CodePrefix;
    int CodeType = 0;
    int CheckField = 1;
    int GlGroup = 0;
};

// The layout of DE_ID; nothing when there is no such row.
std::optional<TSheetLayout> LoadSheetLayout(fb::Transaction &transaction, int layoutId);

// The import settings of a layout: record separator, VAT through VATDEREF of the
// layout, field 4 the value when the layout has a value column.
TInsParam SheetImportParams(const TSheetLayout &layout);

// The import lines of the layout's sheet: one per used row from the first data
// row, rows without a barcode skipped; an empty quantity is 1, an empty price or
// discount 0; a discount cell formatted as percent is read in hundredths. Empty,
// with sheetMissing set, when the sheet number is beyond the workbook.
QStringList ReadSheetLines(TWorkbook &workbook, const TSheetLayout &layout, bool *sheetMissing = nullptr);

// Opens the workbook and reads the layout's lines. False with the reader's error
// when the file cannot be read (nothing is imported then); true with no lines when
// the sheet number is beyond the workbook.
bool ReadSheetFile(const QString &fileName, const TSheetLayout &layout, QStringList &lines, QString &error);

// The fields of an import line separated by the record separator, for the preview
// (row number, barcode, quantity, price, discount).
QStringList PreviewRow(int row, const QString &line);
