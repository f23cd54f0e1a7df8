/*
 * Checks the path from a spreadsheet to the lines of a document. Small workbooks are written to a
 * temporary directory and read back through a sheet layout into text lines, whose fields are
 * joined by the record separator. One test passes such lines on to the document import, with
 * parameters made from the same layout, so reading and importing agree on what the fourth field
 * means. Others cover a sparse sheet, a missing sheet, a corrupt file, a layout loaded from the
 * database and the preview row.
 */
#include "documentsfixture.h"

#include <documents/import/HeadlessDocument.h>
#include <documents/import/LineImport.h>
#include <documents/import/SheetImport.h>

#include <core/workbook/Workbook.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Barcode, quantity, price, discount from row 2: a 10% cell, a plain 10, an
// empty barcode row and an empty quantity.
QString WriteLines(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Lines");
    lxw_format *percent = workbook_add_format(book);
    // Built-in number format 9 is 0%, so the stored 0.1 shows as 10%. The import must give 10 for
    // it, as for the plain 10 in the row of B21.
    format_set_num_format_index(percent, 9);
    // The writer counts rows and columns from 0 and the layout from 1: row 1 here is the layout's
    // start row 2, column 0 its barcode column 1.
    worksheet_write_string(sheet, 0, 0, "Barcode", nullptr);
    worksheet_write_string(sheet, 1, 0, "B11", nullptr);
    worksheet_write_number(sheet, 1, 1, 3, nullptr);
    worksheet_write_number(sheet, 1, 2, 2.5, nullptr);
    worksheet_write_number(sheet, 1, 3, 0.1, percent);
    worksheet_write_string(sheet, 2, 0, "B21", nullptr);
    worksheet_write_number(sheet, 2, 1, 2, nullptr);
    worksheet_write_number(sheet, 2, 3, 10, nullptr);
    worksheet_write_number(sheet, 3, 1, 5, nullptr);
    worksheet_write_string(sheet, 4, 0, "B12", nullptr);
    // A price typed as text with a decimal comma, which must still arrive in the document as 1.75.
    worksheet_write_string(sheet, 4, 2, "1,75", nullptr);
    // Closing is what writes the file, so it has to come before the path is handed to a reader.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Matches the columns WriteLines fills; tests change a copy of it for their own case.
TSheetLayout Layout()
{
    TSheetLayout layout;
    layout.Id = 7;
    layout.Sheet = 1;
    layout.StartRow = 2;
    layout.Barcode = 1;
    layout.Quantity = 2;
    layout.Price = 3;
    layout.Discount = 4;
    return layout;
}

class SheetImportTest : public DocumentsTest
{
};

TEST_F(SheetImportTest, PercentAndNumberCellsImportTheSameDiscount)
{
    QTemporaryDir dir;
    QStringList lines;
    QString error;
    ASSERT_TRUE(ReadSheetFile(WriteLines(dir), Layout(), lines, error)) << error.toStdString();
    const QChar rs(RecordSeparator);
    // Four rows follow the heading, but the one without a barcode gives no line. The size is
    // asserted because the checks below index the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringList({"B11", "3", "2,5", "10"}).join(rs));
    // An empty price reads as 0; in the next line an empty quantity reads as 1 and an empty
    // discount as 0.
    EXPECT_EQ(lines.at(1), QStringList({"B21", "2", "0", "10"}).join(rs));
    EXPECT_EQ(lines.at(2), QStringList({"B12", "1", "1,75", "0"}).join(rs));

    station->Transaction.start();
    THeadlessDocument document(station->Transaction, 2);
    const TLineImportResult result =
        ImportDocumentLines(lines, SheetImportParams(Layout()), document, station->Transaction);
    EXPECT_TRUE(result.Errors.isEmpty());
    ASSERT_EQ(document.DocumentLines().size(), 3);
    EXPECT_DOUBLE_EQ(document.DocumentLines().at(0).Discount, 10);
    EXPECT_DOUBLE_EQ(document.DocumentLines().at(0).Price, 2.5);
    EXPECT_DOUBLE_EQ(document.DocumentLines().at(1).Discount, 10);
    EXPECT_DOUBLE_EQ(document.DocumentLines().at(2).Quantity, 1);
    EXPECT_DOUBLE_EQ(document.DocumentLines().at(2).Price, 1.75);
}

TEST_F(SheetImportTest, ExtendedLayoutAndValueColumn)
{
    QTemporaryDir dir;
    TWorkbook book;
    ASSERT_TRUE(book.Open(WriteLines(dir)));
    TSheetLayout layout = Layout();
    layout.ItemImport = true;
    layout.Discount = 0;
    // Price and value share column 3, so 2,5 appears twice, the second time in the fourth field,
    // where the discount stood.
    layout.Value = 3;
    layout.Description = 1;
    const QStringList lines = ReadSheetLines(book, layout);
    ASSERT_EQ(lines.size(), 3);
    const QStringList fields = lines.first().split(QChar(RecordSeparator));
    EXPECT_EQ(fields, QStringList({"B11", "3", "2,5", "2,5", "", "", "B11", "", "0", ""}));
    EXPECT_TRUE(SheetImportParams(layout).FourthIsValue);
    EXPECT_EQ(SheetImportParams(layout).VatMapTable, 1);
}

TEST_F(SheetImportTest, ASparseSheetGivesTheLinesOfTheRowsItHolds)
{
    // A title, a line in row 2 and one in the sheet's last row; a start row of 2
    // reaches one row past the used range, which ends at the last row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.xlsx"));
    lxw_workbook *file = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(file, "Lines");
    worksheet_write_string(sheet, 0, 0, "Barcode", nullptr);
    worksheet_write_string(sheet, 1, 0, "B11", nullptr);
    // Zero-based 1048575 is row 1048576, the last one an xlsx sheet can have.
    worksheet_write_string(sheet, 1048575, 0, "B99", nullptr);
    worksheet_write_number(sheet, 1048575, 1, 4, nullptr);
    ASSERT_EQ(workbook_close(file), LXW_NO_ERROR);
    TWorkbook book;
    ASSERT_TRUE(book.Open(path)) << book.Error().toStdString();
    const QChar rs(RecordSeparator);
    EXPECT_EQ(ReadSheetLines(book, Layout()),
              QStringList({QStringList({"B11", "1", "0", "0"}).join(rs), QStringList({"B99", "4", "0", "0"}).join(rs)}));
    TSheetLayout layout = Layout();
    // The start row is itself read: beginning at the last row still gives B99.
    layout.StartRow = 1048576;
    EXPECT_EQ(ReadSheetLines(book, layout), QStringList({QStringList({"B99", "4", "0", "0"}).join(rs)}));
}

TEST_F(SheetImportTest, BadSheetsAndFilesImportNothing)
{
    QTemporaryDir dir;
    TWorkbook book;
    ASSERT_TRUE(book.Open(WriteLines(dir)));
    TSheetLayout layout = Layout();
    // The workbook holds one sheet, so number 2 does not exist.
    layout.Sheet = 2;
    bool missing = false;
    EXPECT_TRUE(ReadSheetLines(book, layout, &missing).isEmpty());
    EXPECT_TRUE(missing);

    const QString corrupt = dir.filePath(QStringLiteral("corrupt.xlsx"));
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These four bytes open a ZIP entry, as in a real xlsx, but no archive follows. The escape
    // \x04 ends at the g; a following letter from a to f would be taken into it.
    file.write("PK\x03\x04garbage");
    file.close();
    // Filled beforehand to show that a failed read empties the caller's list.
    QStringList lines{QStringLiteral("left")};
    QString error;
    EXPECT_FALSE(ReadSheetFile(corrupt, Layout(), lines, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(SheetImportTest, StoredLayoutIsRead)
{
    const QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a.xlsx"));
    // The file name is stored with a space on either side and must come back trimmed.
    exec(QStringLiteral("INSERT INTO DOCEXCEL (DE_ID, DE_CODE, DE_DESC, DE_TYPE, DE_FILENAME, DE_SHEET, DE_STARTROW, "
                        "DE_BARCODE, DE_QUANTITY, DE_VALUE, DE_ITEMIMPORT, DE_CODEPREFIX, DE_CODETYPE, DE_CHECKFIELD) "
                        "VALUES (5, 'L1', 'Λίστα', 1, ' %1 ', 2, 3, 1, 2, 4, 'T', 'X', 1, 2)").arg(file));
    station->Transaction.start();
    const std::optional<TSheetLayout> layout = LoadSheetLayout(station->Transaction, 5);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->FileName, file);
    EXPECT_EQ(layout->Sheet, 2);
    EXPECT_EQ(layout->StartRow, 3);
    EXPECT_TRUE(layout->Preview);
    EXPECT_TRUE(layout->ItemImport);
    const TInsParam params = SheetImportParams(*layout);
    EXPECT_EQ(params.ItemCodePrefix, QStringLiteral("X"));
    EXPECT_EQ(params.CheckField, 2);
    // The VAT map id is the layout's own id, 5.
    EXPECT_EQ(params.VatMapId, 5);
    // An id without a row gives an empty optional.
    EXPECT_FALSE(LoadSheetLayout(station->Transaction, 6));
}

TEST(SheetPreview, RowShowsTheFirstFourFields)
{
    const QChar rs(RecordSeparator);
    EXPECT_EQ(PreviewRow(1, QStringList({"123", "2", "1,5", "10"}).join(rs)),
              QStringList({"1", "123", "2", "1,5", "10"}));
    // A line with fewer than four fields is padded with empty cells, so the row keeps its five
    // columns: the number and four fields.
    EXPECT_EQ(PreviewRow(2, QStringLiteral("9")), QStringList({"2", "9", "", "", ""}));
}

} // namespace
