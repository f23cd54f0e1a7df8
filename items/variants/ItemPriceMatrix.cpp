/*
 * Connects the colour and size matrix to an item's price rows, with one set of handlers for
 * barcodes and one for prices. TCSDataSet calls the handlers to read a price row into a cell,
 * write a cell back and decide whether a row takes part. The remaining functions work on the
 * matrix's own rows in memory: they look for a duplicate barcode, append colours of a palette and
 * fill empty barcode cells. Rows are counted from 0 and size columns from 1, while RecNo starts at
 * 1.
 */
#include "ItemPriceMatrix.h"

#include "AutoEanBarcode.h"
#include "TCSDataSet.h"

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDate>
#include <QSet>

namespace {

void GetRowData(TDataSet &row, TCSRowData &data)
{
    data.Color = row.FieldByName(QStringLiteral("IP_COLOR")).AsString().trimmed();
    data.Size = row.FieldByName(QStringLiteral("IP_SIZE")).AsString().trimmed();
    data.Barcode = row.FieldByName(QStringLiteral("IT_BARCODE")).AsString().trimmed();
    data.Price = row.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
    // Both ids are the price row's IP_ID, since here the row is its own detail.
    data.DetailId = data.DataId = row.FieldByName(QStringLiteral("IP_ID")).AsInteger();
}

void SetColourAndSize(TDataSet &row, const QString &color, const QString &size)
{
    row.FieldByName(QStringLiteral("IP_COLOR")).SetAsString(color);
    row.FieldByName(QStringLiteral("IP_SIZE")).SetAsString(size);
}

bool ValidByToday(TDataSet &row)
{
    const QDate from = row.FieldByName(QStringLiteral("IP_DATEVALID1")).AsDate();
    // A missing start date is invalid and excludes the row; a row that starts today is included.
    return from.isValid() && from <= QDate::currentDate();
}

} // namespace

void InstallBarcodeMatrixHandlers(TCSDataSet &matrix)
{
    matrix.OnGetData = [](TDataSet &row, TCSRowData &data) {
        GetRowData(row, data);
        data.Value = data.Barcode;
    };
    // Colour and size are written each time, but the barcode field is set just when its text
    // differs.
    matrix.OnSetData
        = [](TDataSet &row, const QString &color, const QString &size, const QVariant &value, double, int) {
              SetColourAndSize(row, color, size);
              TField &barcode = row.FieldByName(QStringLiteral("IT_BARCODE"));
              if (value.toString() != barcode.AsString())
                  barcode.SetAsString(value.toString());
          };
    matrix.OnValidRecord = ValidByToday;
    // A barcode typed into a cell: refused when another colour or size holds it already, stored
    // trimmed otherwise.
    matrix.OnSetText = [&matrix](TField &cell, const QString &text) {
        const QString barcode = text.trimmed();
        // The column number is the part of the field name after the last underscore, so a name
        // ending in _3 means column 3.
        const int column = cell.FieldName().section(QLatin1Char('_'), -1).toInt();
        if (!AcceptTypedBarcode(matrix, matrix.Matrix().RecNo() - 1, column, barcode))
            Abort();
        cell.SetAsString(barcode);
    };
}

void InstallPriceMatrixHandlers(TCSDataSet &matrix)
{
    matrix.OnGetData = [](TDataSet &row, TCSRowData &data) {
        GetRowData(row, data);
        data.Value = data.Price;
    };
    // Writes the price alone; the colour and size passed in are ignored, unlike in the barcode
    // handler.
    matrix.OnSetData = [](TDataSet &row, const QString &, const QString &, const QVariant &value, double,
                           int) { row.FieldByName(QStringLiteral("IP_PRICE")).SetValue(value); };
    matrix.OnValidRecord = ValidByToday;
}

bool BarcodeInOtherCell(const TCSDataSet &matrix, int row, int column, const QString &barcode)
{
    const QString wanted = barcode.trimmed();
    // Empty cells are not duplicates of each other.
    if (wanted.isEmpty())
        return false;
    TdxMemData &cells = matrix.Matrix();
    // The row being typed into shows its cells as typed so far, the others as they were posted.
    const int current = cells.RecNo() - 1;
    const bool typing = cells.State() == dsEdit || cells.State() == dsInsert;
    for (int r = 0; r < cells.RecordCount(); ++r)
        for (int c = 1; c <= matrix.ColumnCount(); ++c) {
            // The cell being typed into is left out, so typing its own barcode again is accepted.
            if (r == row && c == column)
                continue;
            const TField &field = matrix.CellField(QStringLiteral("DATA"), c);
            const QVariant value = typing && r == current ? field.Value() : cells.ValueAt(r, field);
            if (value.toString().trimmed() == wanted)
                return true;
        }
    return false;
}

// Returns true when the barcode may stay. Otherwise it warns the user and returns false, and the
// caller has to drop the text.
bool AcceptTypedBarcode(const TCSDataSet &matrix, int row, int column, const QString &barcode)
{
    if (!BarcodeInOtherCell(matrix, row, column, barcode))
        return true;
    ShowMessageKind(
        QCoreApplication::translate("TItemForm", "Το BarCode είναι ήδη καταχωρημένο σε άλλο Χρώμα / Μέγεθος"),
        QString(), MessageIcon::Warning);
    return false;
}

int AddPaletteColours(TCSDataSet &matrix, fb::Transaction &transaction, int paletteId)
{
    TdxMemData &cells = matrix.Matrix();
    const TField &code = cells.FieldByName(QStringLiteral("COLCODE"));
    // Holds the colours already in the matrix. With 01 and 03 present and a palette of 01, 02 and
    // 03, just 02 is appended and the result is 1.
    QSet<QString> present;
    for (int r = 0; r < cells.RecordCount(); ++r)
        present.insert(cells.ValueAt(r, code).toString());
    fb::Query query(
        &transaction, QStringLiteral("SELECT CL_CODE FROM COLOR WHERE CP_ID = :CP_ID ORDER BY CL_CODE"));
    query.setParam(QStringLiteral("CP_ID"), paletteId);
    query.execute();
    int added = 0;
    while (query.next()) {
        const QString colour = query.asString(0);
        if (present.contains(colour))
            continue;
        cells.Append();
        cells.FieldByName(QStringLiteral("COLCODE")).SetAsString(colour);
        cells.Post();
        // Added at once, so a code that the query returns twice still gets a single row.
        present.insert(colour);
        ++added;
    }
    return added;
}

int FillEmptyCellsWithAutoBarcodes(TCSDataSet &matrix)
{
    TdxMemData &cells = matrix.Matrix();
    // The loop moves the cursor through the rows, so the user's place is kept here and restored at
    // the end if it is still valid.
    const TBookmark current = cells.Bookmark();
    int filled = 0;
    for (const TBookmark row : matrix.RowBookmarks()) {
        for (int c = 1; c <= matrix.ColumnCount(); ++c) {
            // Goes back to the row for each cell, so the loop does not depend on where Post leaves
            // the cursor.
            cells.GotoBookmark(row);
            TField &data = matrix.CellField(QStringLiteral("DATA"), c);
            if (!data.AsString().trimmed().isEmpty())
                continue;
            cells.Edit();
            // NewAutoEanBarcode looks in ITEMPRICE and not in this matrix. Codes in unsaved cells
            // differ because each call stores a higher number, which stays used even if the matrix
            // is never saved.
            data.SetAsString(NewAutoEanBarcode());
            cells.Post();
            ++filled;
        }
    }
    if (cells.BookmarkValid(current))
        cells.GotoBookmark(current);
    return filled;
}
