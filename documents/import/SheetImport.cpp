/*
 * Turns the rows of one spreadsheet sheet into the delimited lines the document line import reads.
 * LoadSheetLayout fetches the stored column numbers, and that one layout then drives both
 * ReadSheetLines, which builds the lines, and SheetImportParams, which tells the importer how to
 * read them. The two must stay in step on the separator, the meaning of field 4 and the extended
 * format. PreviewRow splits a finished line again for display.
 */
#include "SheetImport.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>
#include <core/workbook/Workbook.h>

namespace {

int IntOf(const fb::Query &query, const char *name)
{
    return query.value(QString::fromLatin1(name)).toInt();
}

// The text of a cell; a number cell as its number with the decimal separator.
QString CellValue(const TWorkbook &workbook, int row, int column, bool percentInHundredths = false)
{
    // Column numbers start at 1, so 0 means the layout has no such column. The empty text lets
    // ReadSheetLines put in its own default.
    if (column <= 0)
        return {};
    const TWorkbook::Cell cell = workbook.CellAt(row, column);
    if (!cell.IsNumber)
        return cell.Text;
    // A barcode stored as a number takes this path too, so leading zeros survive only in text
    // cells.
    double number = TextToFloat(NormalizeDecimalSeparator(cell.Text));
    // Spreadsheets store a percentage as a fraction: a cell showing 15% holds 0.15 and becomes 15
    // here, the percent figure field 4 expects.
    if (percentInHundredths && TWorkbook::IsPercentFormat(cell.NumberFormat))
        number *= 100;
    return FloatToStrWithSeparator(number, u',');
}

} // namespace

std::optional<TSheetLayout> LoadSheetLayout(fb::Transaction &transaction, int layoutId)
{
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM DOCEXCEL DE WHERE DE.DE_ID=:ID "));
    query.setParam(QStringLiteral("ID"), layoutId);
    query.execute();
    if (!query.next())
        return std::nullopt;
    // Each column read below replaces the default of TSheetLayout; the defaults serve only layouts
    // built without a database row.
    TSheetLayout layout;
    layout.Id = layoutId;
    layout.FileName = query.value(QStringLiteral("DE_FILENAME")).toString().trimmed();
    layout.Sheet = IntOf(query, "DE_SHEET");
    layout.StartRow = IntOf(query, "DE_STARTROW");
    layout.Barcode = IntOf(query, "DE_BARCODE");
    layout.Quantity = IntOf(query, "DE_QUANTITY");
    layout.Price = IntOf(query, "DE_PRICE");
    layout.Discount = IntOf(query, "DE_DISCOUNT");
    layout.Value = IntOf(query, "DE_VALUE");
    layout.SuggPrice = IntOf(query, "DE_SUGGPRICE");
    layout.Description = IntOf(query, "DE_DESCRIPTION");
    layout.Vat = IntOf(query, "DE_VAT");
    layout.ItemType = IntOf(query, "DE_ITTID");
    layout.SupCode = IntOf(query, "DE_SUPCODE");
    // Only the exact text "T" switches a flag on; other contents leave it off.
    layout.Preview = query.value(QStringLiteral("DE_PREVIEW")).toString() == u"T";
    layout.ItemImport = query.value(QStringLiteral("DE_ITEMIMPORT")).toString() == u"T";
    layout.CodePrefix = query.value(QStringLiteral("DE_CODEPREFIX")).toString();
    layout.CodeType = IntOf(query, "DE_CODETYPE");
    layout.CheckField = IntOf(query, "DE_CHECKFIELD");
    layout.GlGroup = IntOf(query, "DE_GLGROUP");
    return layout;
}

TInsParam SheetImportParams(const TSheetLayout &layout)
{
    TInsParam params;
    params.ImportItems = layout.ItemImport;
    // Must be the character ReadSheetLines joins the fields with, otherwise the importer sees one
    // long field.
    params.Separator = RecordSeparator;
    params.CodeComposition = layout.CodeType;
    params.CheckField = layout.CheckField;
    params.ItemCodePrefix = layout.CodePrefix;
    params.VatMapId = layout.Id;
    params.VatMapTable = 1;
    params.GlGroup = layout.GlGroup;
    // Field 4 holds either a line value or a discount percent. A layout with both columns gives
    // the value, matching the preference in ReadSheetLines.
    params.FourthIsValue = layout.Value != 0;
    params.DescCodePage = 0;
    return params;
}

QStringList ReadSheetLines(TWorkbook &workbook, const TSheetLayout &layout, bool *sheetMissing)
{
    if (sheetMissing)
        *sheetMissing = false;
    // The range is tested first, so SelectSheet is asked only for sheet numbers from 1 to the
    // sheet count.
    if (layout.Sheet < 1 || layout.Sheet > workbook.SheetCount() || !workbook.SelectSheet(layout.Sheet)) {
        if (sheetMissing)
            *sheetMissing = true;
        return {};
    }
    const QChar separator(RecordSeparator);
    // The rows from the start row, as many as the used range has; only those
    // that hold a cell can give a line.
    const qint64 end = qint64(layout.StartRow) + workbook.UsedRowCount();
    QStringList lines;
    for (const int row : workbook.UsedRows()) {
        if (row < layout.StartRow)
            continue;
        // With start row 3 and 10 used rows, end is 13 and rows 3 to 12 are read. Leaving the loop
        // here relies on UsedRows giving its rows in ascending order.
        if (row >= end)
            break;
        const QString barcode = CellValue(workbook, row, layout.Barcode);
        if (barcode.isEmpty())
            continue;
        QString quantity = CellValue(workbook, row, layout.Quantity);
        if (quantity.isEmpty())
            quantity = QStringLiteral("1");
        QString price = CellValue(workbook, row, layout.Price);
        if (price.isEmpty())
            price = QStringLiteral("0");
        QString discount;
        // The value column wins over the discount column and is read without the percent
        // conversion, since it holds an amount.
        if (layout.Value > 0)
            discount = CellValue(workbook, row, layout.Value);
        else if (layout.Discount > 0)
            discount = CellValue(workbook, row, layout.Discount, true);
        if (discount.isEmpty())
            discount = QStringLiteral("0");
        // The order is that of TImportLineFields. A row with barcode 520, no quantity, price 2.5
        // and no discount gives the fields 520, 1, "2,5" and 0.
        QStringList fields{barcode, quantity, price, discount};
        if (layout.ItemImport) {
            const QString suggested = layout.SuggPrice > 0 ? CellValue(workbook, row, layout.SuggPrice) : QString();
            // The empty text holds the place of the comment, field 5; without it the suggested
            // price and the fields after it would move one position forward.
            fields << QString() << suggested << CellValue(workbook, row, layout.Description)
                   << CellValue(workbook, row, layout.Vat)
                   << (layout.ItemType > 0 ? CellValue(workbook, row, layout.ItemType) : QStringLiteral("0"))
                   << (layout.SupCode > 0 ? CellValue(workbook, row, layout.SupCode) : QString());
        }
        lines.append(fields.join(separator));
    }
    return lines;
}

bool ReadSheetFile(const QString &fileName, const TSheetLayout &layout, QStringList &lines, QString &error)
{
    // Cleared before opening, so a failed read never leaves the caller with lines of an earlier
    // file.
    lines.clear();
    TWorkbook workbook;
    if (!workbook.Open(fileName)) {
        error = workbook.Error();
        return false;
    }
    lines = ReadSheetLines(workbook, layout);
    return true;
}

QStringList PreviewRow(int row, const QString &line)
{
    QStringList cells{QString::number(row)};
    const QString trimmed = line.trimmed();
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        QString field;
        // NextCsvToken moves pos past each field it reads. Once the text is used up the remaining
        // fields stay empty, so the row has five cells even for a short line.
        if (pos < trimmed.size())
            NextCsvToken(pos, trimmed, field, QChar(RecordSeparator));
        cells.append(field);
    }
    return cells;
}
