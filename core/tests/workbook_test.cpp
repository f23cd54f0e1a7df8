/*
 * Writes a small xlsx file with libxlsxwriter, reads it back through TWorkbook and compares cells,
 * formats and used rows. The other tests read a stored xls file and feed in damaged or missing
 * files, which must fail with an error text and no sheets. The writer counts rows and columns from
 * 0 and TWorkbook from 1, so a cell written at (2, 1) is read at (3, 2).
 */
#include <core/workbook/Workbook.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// A workbook of two sheets: the first with a title row, a shared string, a
// percent cell, a custom percent format, a plain number, a formula with its
// cached value and a gap row; the second empty.
QString WriteXlsx(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Γραμμές");
    lxw_format *percent = workbook_add_format(book);
    // Index 9 is the built-in 0% format, which has no format text in the file; the custom format
    // below covers the other way a percent can be stored.
    format_set_num_format_index(percent, 9);
    lxw_format *custom = workbook_add_format(book);
    format_set_num_format(custom, "0.0\\ %");
    worksheet_write_string(sheet, 1, 0, "Barcode", nullptr);
    worksheet_write_string(sheet, 2, 0, "Είδος", nullptr);
    worksheet_write_number(sheet, 2, 1, 0.1, percent);
    worksheet_write_number(sheet, 3, 1, 0.25, custom);
    worksheet_write_number(sheet, 4, 1, 10, nullptr);
    // B5 is the 10 written just above at zero-based row 4. The cached result 20 is passed in
    // because the library doesn't calculate formulas.
    worksheet_write_formula_num(sheet, 5, 1, "=B5*2", nullptr, 20);
    worksheet_write_number(sheet, 7, 2, 1.5, nullptr);
    workbook_add_worksheet(book, "Κενό");
    // Closing writes the file and frees the workbook, so the path can't be read before this.
    // EXPECT is used since ASSERT needs a function that returns void.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

TEST(Workbook, ReadsXlsxValuesAndFormats)
{
    // Declared before the workbook, so the directory is removed after the workbook is destroyed.
    QTemporaryDir dir;
    TWorkbook book;
    ASSERT_TRUE(book.Open(WriteXlsx(dir))) << book.Error().toStdString();
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.SheetNames().first(), QStringLiteral("Γραμμές"));
    EXPECT_EQ(book.FirstUsedRow(), 2);
    // Rows 2 to 8 are in use, 8 - 2 + 1 = 7, with the gap row 7 counted.
    EXPECT_EQ(book.UsedRowCount(), 7);
    EXPECT_EQ(book.CellText(2, 1), QStringLiteral("Barcode"));
    EXPECT_EQ(book.CellText(3, 1), QStringLiteral("Είδος"));
    const TWorkbook::Cell tenth = book.CellAt(3, 2);
    EXPECT_TRUE(tenth.IsNumber);
    EXPECT_EQ(tenth.Text, QStringLiteral("0.1"));
    EXPECT_TRUE(TWorkbook::IsPercentFormat(tenth.NumberFormat));
    EXPECT_TRUE(TWorkbook::IsPercentFormat(book.CellAt(4, 2).NumberFormat));
    EXPECT_FALSE(TWorkbook::IsPercentFormat(book.CellAt(5, 2).NumberFormat));
    EXPECT_EQ(book.CellText(5, 2), QStringLiteral("10"));
    EXPECT_EQ(book.CellText(6, 2), QStringLiteral("20"));
    EXPECT_EQ(book.CellText(8, 3), QStringLiteral("1.5"));
    EXPECT_TRUE(book.CellText(7, 2).isEmpty());
    // Cells count from 1, so (0, 0) lies outside the sheet and reads as empty.
    EXPECT_TRUE(book.CellText(0, 0).isEmpty());

    ASSERT_TRUE(book.SelectSheet(2));
    EXPECT_EQ(book.UsedRowCount(), 0);
    // A sheet number past the end has to fail with an error text.
    EXPECT_FALSE(book.SelectSheet(3));
    EXPECT_FALSE(book.Error().isEmpty());
    EXPECT_EQ(book.UsedRowCount(), 0);
}

TEST(Workbook, ReadsXlsValuesWithoutFormats)
{
    TWorkbook book;
    // The macro must expand to a string literal, because it is joined to the file name at compile
    // time.
    ASSERT_TRUE(book.Open(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls"))) << book.Error().toStdString();
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.UsedRowCount(), 3);
    EXPECT_EQ(book.CellText(1, 2), QStringLiteral("Ποσότητα"));
    EXPECT_EQ(book.CellText(2, 1), QStringLiteral("B11"));
    EXPECT_EQ(book.CellText(2, 2), QStringLiteral("3"));
    EXPECT_EQ(book.CellText(3, 2), QStringLiteral("2.5"));
    EXPECT_TRUE(book.CellAt(3, 2).NumberFormat.isEmpty());
}

TEST(Workbook, DamagedFilesGiveAClearError)
{
    QTemporaryDir dir;
    const QString good = WriteXlsx(dir);
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
    };
    // Half a file lacks the zip directory, which stands at the end. The junk and ole cases open
    // with a plausible signature but have no usable content behind it, so checking the first bytes
    // alone wouldn't reject them.
    const Case cases[] = {{"cut.xlsx", bytes.left(bytes.size() / 2)},
                          {"junk.xlsx", QByteArray("PK\x03\x04 not really a zip")},
                          {"text.xlsx", QByteArray("Barcode;Quantity\n")},
                          {"empty.xlsx", QByteArray()},
                          {"ole.xls", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(100, '\0')}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        // Closing flushes the bytes to disk before the workbook opens the same path.
        file.close();
        TWorkbook book;
        EXPECT_FALSE(book.Open(path)) << c.Name;
        EXPECT_FALSE(book.Error().isEmpty()) << c.Name;
        EXPECT_EQ(book.SheetCount(), 0) << c.Name;
    }
    TWorkbook missing;
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("none.xlsx"))));
}

} // namespace
