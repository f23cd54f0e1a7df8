/*
 * Tests the partner workbook classes by a round trip: TNewWorkbook writes a file into a temporary
 * directory and TWorkbookFile reads it back. Where reading back cannot show a property, such as
 * column widths, the test looks at the XML inside the saved archive. Failures are expected as
 * EWorkbookError, and for a missing workbook the file name it carries is checked too.
 */
#include <core/workbook/PartnerWorkbook.h>

#include <core/data/displayformat.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The program's decimal separator for one test.
class DecimalSeparator
{
public:
    explicit DecimalSeparator(QChar separator) : m_saved(ProgramFormatSettings().decimalSeparator)
    {
        // ProgramFormatSettings() hands out shared settings, so the change reaches the code under
        // test. The destructor puts the old value back even when an ASSERT leaves the test early.
        ProgramFormatSettings().decimalSeparator = separator;
    }
    ~DecimalSeparator() { ProgramFormatSettings().decimalSeparator = m_saved; }

private:
    QChar m_saved;
};

// One member of the saved .xlsx (a zip archive).
QByteArray ZipMember(const QString &fileName, const char *member)
{
    int error = 0;
    zip_t *archive = zip_open(fileName.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    // Stays empty when the member is missing, which the caller can test for.
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, member, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, member, 0)) {
            data.resize(qsizetype(stat.size));
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

TEST(PartnerWorkbook, WrittenOrderSheetReadsBack)
{
    // Needs a name: an unnamed temporary would restore the separator at the end of this statement.
    const DecimalSeparator comma(QLatin1Char(','));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xlsx"));
    TNewWorkbook book;
    book.SetColumnTextFormat(1);
    book.SetColumnWidth(1, 15);
    book.SetColumnWidth(2, 35);
    book.SetColumnWidth(3, 10);
    book.SetText(1, 1, QStringLiteral("Barcode"));
    book.SetText(1, 2, QStringLiteral("Περιγραφή"));
    book.SetText(1, 3, QStringLiteral("Ποσότητα"));
    book.SetText(2, 1, QStringLiteral("0012345"));
    book.SetText(2, 2, QStringLiteral("Γάλα"));
    book.SetNumber(2, 3, 2.5);
    // Rows 3 to 6 stay empty, so the used count of 7 shows that gaps are counted, and row 4 gives
    // a cell with no value.
    book.SetNumber(7, 3, 1);
    book.SaveAs(path);

    TWorkbookFile read(path);
    EXPECT_EQ(read.SheetCount(), 1);
    EXPECT_EQ(read.UsedRowCount(), 7);
    EXPECT_EQ(read.Text(1, 2), QStringLiteral("Περιγραφή"));
    // The text column keeps its leading zeros; a number reads with the program's separator.
    EXPECT_EQ(read.Text(2, 1), QStringLiteral("0012345"));
    EXPECT_EQ(read.Value(2, 1).typeId(), QMetaType::QString);
    EXPECT_EQ(read.Text(2, 3), QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(read.Value(2, 3).toDouble(), 2.5);
    EXPECT_EQ(read.Value(2, 3).typeId(), QMetaType::Double);
    EXPECT_FALSE(read.Value(4, 1).isValid());
    EXPECT_EQ(read.Text(4, 1), QString());

    const QByteArray sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Widths 15, 35 and 10 characters, and the text format "@" on column 1 only.
    EXPECT_TRUE(sheet.contains(R"(<col min="1" max="1" width="15.)")) << sheet.constData();
    // The match stops at the decimal point, so the fraction that the writer adds to the width does
    // not matter.
    EXPECT_TRUE(sheet.contains(R"(<col min="2" max="2" width="35.)"));
    EXPECT_TRUE(sheet.contains(R"(<col min="3" max="3" width="10.)"));
    const QByteArray styles = ZipMember(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(R"(formatCode="@")"));
}

TEST(PartnerWorkbook, UsedRowsCountFromRowOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    TNewWorkbook book;
    book.SetText(3, 1, QStringLiteral("first"));
    book.SetText(7, 2, QStringLiteral("last"));
    book.SaveAs(path);
    TWorkbookFile read(path);
    // Rows 3 to 7 are five rows, but the count starts at row 1 and gives 7.
    EXPECT_EQ(read.UsedRowCount(), 7);

    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    TNewWorkbook().SaveAs(empty);
    EXPECT_EQ(TWorkbookFile(empty).UsedRowCount(), 0);
}

TEST(PartnerWorkbook, FailuresNameTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xlsx"));
    try {
        TWorkbookFile read(missing);
        FAIL() << "a missing workbook opened";
    } catch (const EWorkbookError &error) {
        // A try block is used here because EXPECT_THROW could not look at the contents of the
        // exception.
        EXPECT_EQ(error.FileName(), missing);
        EXPECT_TRUE(error.Text().endsWith(missing));
    }

    const QString notWorkbook = dir.filePath(QStringLiteral("text.xlsx"));
    QFile file(notWorkbook);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    // Closing flushes the text, so the reader finds it on disk.
    file.close();
    // The braces matter: with parentheses the statement would declare a new variable called
    // notWorkbook instead of opening the file.
    EXPECT_THROW(TWorkbookFile{notWorkbook}, EWorkbookError);

    TNewWorkbook book;
    book.SetText(1, 1, QStringLiteral("x"));
    EXPECT_THROW(book.SaveAs(dir.filePath(QStringLiteral("no/such/folder/book.xlsx"))), EWorkbookError);

    // A sheet past the last one.
    const QString path = dir.filePath(QStringLiteral("one.xlsx"));
    // The same book is saved again after the failed attempt, so a throwing SaveAs must leave it
    // usable.
    book.SaveAs(path);
    TWorkbookFile read(path);
    EXPECT_THROW(read.SelectSheet(2), EWorkbookError);
}

} // namespace
