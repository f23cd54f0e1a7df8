/*
 * Tests TWorkbook on .xlsx and .xls files: values, formats, used ranges, damaged input and sheet
 * limits. The .xlsx files are made on the spot with libxlsxwriter, and libzip swaps in a
 * hand-written sheet part where the writer would not produce the wanted XML. The .xls tests start
 * from a fixture, used as it is or with a few bytes changed. Apart from the good reads, the tests
 * check that Open returns false with a message instead of bringing the program down.
 */
#include <core/workbook/Workbook.h>

#include <testsupport/scopedhook.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

// A workbook of two sheets: the first with a title row, a shared string, a
// percent cell, a custom percent format, a plain number, a formula with its
// cached value and a gap row; the second empty.
QString WriteXlsx(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // libxlsxwriter counts rows and columns from 0 and TWorkbook from 1, so the cell written at
    // (2, 1) is read at (3, 2).
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Γραμμές");
    lxw_format *percent = workbook_add_format(book);
    // Index 9 is the built-in "0%", so the reader has to know the code from the id alone. The
    // custom format below takes the other path, with its code written in the file.
    format_set_num_format_index(percent, 9);
    lxw_format *custom = workbook_add_format(book);
    format_set_num_format(custom, "0.0\\ %");
    worksheet_write_string(sheet, 1, 0, "Barcode", nullptr);
    worksheet_write_string(sheet, 2, 0, "Είδος", nullptr);
    worksheet_write_number(sheet, 2, 1, 0.1, percent);
    worksheet_write_number(sheet, 3, 1, 0.25, custom);
    worksheet_write_number(sheet, 4, 1, 10, nullptr);
    // The last argument is the stored result. B5 holds 10, so 20 matches the formula, but the
    // reader takes the stored number and calculates nothing.
    worksheet_write_formula_num(sheet, 5, 1, "=B5*2", nullptr, 20);
    worksheet_write_number(sheet, 7, 2, 1.5, nullptr);
    workbook_add_worksheet(book, "Κενό");
    // Closing is what writes the file. EXPECT is used because ASSERT works only in functions that
    // return void.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

TEST(Workbook, ReadsXlsxValuesAndFormats)
{
    QTemporaryDir dir;
    TWorkbook book;
    ASSERT_TRUE(book.Open(WriteXlsx(dir))) << book.Error().toStdString();
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.SheetNames().first(), QStringLiteral("Γραμμές"));
    EXPECT_EQ(book.FirstUsedRow(), 2);
    // Counted from the first used row: rows 2 to 8 are seven, including the empty row 7.
    EXPECT_EQ(book.UsedRowCount(), 7);
    EXPECT_EQ(book.CellText(2, 1), QStringLiteral("Barcode"));
    EXPECT_EQ(book.CellText(3, 1), QStringLiteral("Είδος"));
    const TWorkbook::Cell tenth = book.CellAt(3, 2);
    EXPECT_TRUE(tenth.IsNumber);
    EXPECT_EQ(tenth.Text, QStringLiteral("0.1"));
    EXPECT_TRUE(TWorkbook::IsPercentFormat(tenth.NumberFormat));
    EXPECT_TRUE(TWorkbook::IsPercentFormat(book.CellAt(4, 2).NumberFormat));
    // A plain number must not pass for a percentage, or 10 could be taken for 10 %.
    EXPECT_FALSE(TWorkbook::IsPercentFormat(book.CellAt(5, 2).NumberFormat));
    EXPECT_EQ(book.CellText(5, 2), QStringLiteral("10"));
    EXPECT_EQ(book.CellText(6, 2), QStringLiteral("20"));
    EXPECT_EQ(book.CellText(8, 3), QStringLiteral("1.5"));
    EXPECT_TRUE(book.CellText(7, 2).isEmpty());
    // Row and column 0 lie outside the sheet and give empty text.
    EXPECT_TRUE(book.CellText(0, 0).isEmpty());

    ASSERT_TRUE(book.SelectSheet(2));
    EXPECT_EQ(book.UsedRowCount(), 0);
    // The book has two sheets, so 3 is the first number past the end; the failure also has to
    // leave a message.
    EXPECT_FALSE(book.SelectSheet(3));
    EXPECT_FALSE(book.Error().isEmpty());
    EXPECT_EQ(book.UsedRowCount(), 0);
}

TEST(Workbook, ReadsXlsValuesWithoutFormats)
{
    TWorkbook book;
    ASSERT_TRUE(book.Open(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls"))) << book.Error().toStdString();
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.UsedRowCount(), 3);
    EXPECT_EQ(book.CellText(1, 2), QStringLiteral("Ποσότητα"));
    EXPECT_EQ(book.CellText(2, 1), QStringLiteral("B11"));
    EXPECT_EQ(book.CellText(2, 2), QStringLiteral("3"));
    EXPECT_EQ(book.CellText(3, 2), QStringLiteral("2.5"));
    // Formats are not delivered for .xls, so code that relies on IsPercentFormat learns nothing
    // from such a file.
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
    // The cases fail at different depths: half of a real archive, a zip signature with nothing
    // behind it, plain text, no bytes, and an .xls start followed by 100 zero bytes. The space
    // after \x04 ends the hex escape.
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
        file.close();
        TWorkbook book;
        EXPECT_FALSE(book.Open(path)) << c.Name;
        EXPECT_FALSE(book.Error().isEmpty()) << c.Name;
        // A failed Open must leave no sheets behind.
        EXPECT_EQ(book.SheetCount(), 0) << c.Name;
    }
    TWorkbook missing;
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("none.xlsx"))));
}

// A copy of the .xls fixture with bytes changed at an offset.
QString PatchedXls(const QTemporaryDir &dir, qsizetype at, const QByteArray &bytes)
{
    QFile source(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    // Replaces as many bytes as it inserts, so the file keeps its length and later offsets stay
    // valid.
    content.replace(at, bytes.size(), bytes);
    const QString path = dir.filePath(QStringLiteral("patched.xls"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

TEST(Workbook, XlsSheetDeclaringFarMoreCellsThanTheFileHoldsIsRefused)
{
    QFile source(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The first sheet's DIMENSION record: rows 0 to 3, columns 0 to 2.
    const qsizetype dimension = source.readAll().indexOf(QByteArray::fromHex("00020e00000000000300000000000200"));
    // indexOf gives -1 when the record is not found; the test then stops instead of patching the
    // wrong place.
    ASSERT_GT(dimension, 0);
    QTemporaryDir dir;
    // 65,536 rows of 256 columns in a file of 5.6 KB.
    const QString path = PatchedXls(dir, dimension + 8, QByteArray::fromHex("0000010000000001"));
    // The patch starts 8 bytes into the record, after its 4-byte header and the 4-byte first row.
    // Read as little-endian, 00000100 is 65536 rows and, after the first column 0, 0001 is 256
    // columns. That claims 16777216 cells, which the small file could not hold.
    TWorkbook book;
    EXPECT_FALSE(book.Open(path));
    EXPECT_EQ(book.Error(), QStringLiteral("Το φύλλο Γραμμές δηλώνει 65536 γραμμές και 256 στήλες, πολύ "
                                           "περισσότερες από όσες χωρά το αρχείο"));
}

TEST(Workbook, XlsReaderThatDiesOrHangsGivesAClearErrorAndTheProgramGoesOn)
{
    const TScopedHook<TXlsReadLimits> limits{XlsReadLimits()};
    // The third start below never returns, so this limit is what brings Open back from it.
    XlsReadLimits().Seconds = 1;
    using Start = void (*)();
    // Lambdas without captures convert to plain function pointers, as Start needs. The loop goes
    // on after the raised signal and the abort, so the starts have to run outside the test's own
    // process.
    const Start starts[] = {[] { std::raise(SIGSEGV); }, [] { std::abort(); }, [] {
                                for (;;)
                                    ::pause();
                            }};
    for (const Start start : starts) {
        XlsReadLimits().ChildStart = start;
        TWorkbook book;
        EXPECT_FALSE(book.Open(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls")));
        EXPECT_EQ(book.Error(), QStringLiteral("Το βιβλίο εργασίας είναι κατεστραμμένο (xls)"));
        EXPECT_EQ(book.SheetCount(), 0);
    }
    // The same file again, read whole.
    XlsReadLimits().ChildStart = nullptr;
    // With ChildStart cleared the fixture must read normally, which shows that the earlier
    // failures left no lasting state.
    TWorkbook book;
    ASSERT_TRUE(book.Open(QStringLiteral(HESTOVA_CORE_TEST_DATA "/workbook.xls"))) << book.Error().toStdString();
    EXPECT_EQ(book.SheetNames(), QStringList({QStringLiteral("Γραμμές"), QStringLiteral("Κενό")}));
    EXPECT_EQ(book.CellText(3, 1), QStringLiteral("B21"));
}

// The book of WriteXlsx with its first sheet's part replaced by rows of one cell each.
QString XlsxWithRows(const QTemporaryDir &dir, const QByteArray &rows)
{
    const QString path = WriteXlsx(dir);
    const QByteArray part = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData>" + rows + "</sheetData></worksheet>";
    int failure = 0;
    // Flag 0 opens the existing archive for changes; the replacement is written by zip_close.
    zip_t *archive = zip_open(path.toUtf8().constData(), 0, &failure);
    EXPECT_NE(archive, nullptr);
    // The final 0 means that libzip does not take over the buffer. It reads the bytes during
    // zip_close, so part has to stay alive until then.
    zip_source_t *source = zip_source_buffer(archive, part.constData(), zip_uint64_t(part.size()), 0);
    EXPECT_GE(zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE), 0);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

TEST(Workbook, XlsxCellBeyondTheLastRowOrColumnIsRefused)
{
    struct Case
    {
        const char *rows;
        const char *error; // empty: read
    };
    // The first two cases pass the last row, with and without a cell reference. The third has rows
    // without numbers after the largest int, where counting on must not overflow. In the fourth, a
    // cell without a reference follows XFD, column 16384, and lands on 16385. The last case uses
    // the two extreme corners and must be read.
    const Case cases[] = {
        {R"(<row r="2000000000"><c r="A2000000000"><v>1</v></c></row>)",
         "Το φύλλο έχει κελί έξω από τα όρια φύλλου εργασίας (γραμμή 2000000000, στήλη 1)"},
        {R"(<row r="1048577"><c><v>1</v></c></row>)",
         "Το φύλλο έχει κελί έξω από τα όρια φύλλου εργασίας (γραμμή 1048577, στήλη 1)"},
        {R"(<row r="2147483647"/><row/><row><c><v>1</v></c></row>)",
         "Το φύλλο έχει κελί έξω από τα όρια φύλλου εργασίας (γραμμή 1048577, στήλη 1)"},
        {R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)",
         "Το φύλλο έχει κελί έξω από τα όρια φύλλου εργασίας (γραμμή 1, στήλη 16385)"},
        {R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)", ""},
    };
    for (const Case &c : cases) {
        // A fresh directory for each case, since WriteXlsx uses the same file name every time.
        QTemporaryDir dir;
        const QString path = XlsxWithRows(dir, c.rows);
        TWorkbook book;
        const bool opened = book.Open(path);
        EXPECT_EQ(book.Error().toStdString(), c.error) << c.rows;
        if (*c.error) {
            EXPECT_FALSE(opened) << c.rows;
            continue;
        }
        ASSERT_TRUE(opened);
        // The used range spans the sheet; the rows that hold cells are two.
        EXPECT_EQ(book.UsedRowCount(), 1048576);
        EXPECT_EQ(book.UsedRows(), QList<int>({1, 1048576}));
        EXPECT_EQ(book.CellText(1048576, 16384), QStringLiteral("2"));
    }
}

} // namespace
