/*
 * Runs the report writers on small in-memory datasets and compares the files they produce, mostly
 * byte for byte. The shared fixture fills three rows, gives each writer the same settings and
 * returns the written file's bytes, so the formats can be compared on equal data. Further tests
 * check number formats, file name expansion and column totals without that fixture. A derived
 * fixture adds a loopback FTP server and a temporary program folder for the upload test.
 */
#include <framework/output/CSVFile.h>
#include <framework/output/ExcelFile.h>
#include <framework/output/HTMLFile.h>
#include <framework/output/PRNFile.h>
#include <framework/output/TextFile.h>
#include <framework/output/XMLFile.h>

#include <testsupport/loopbackftpserver.h>
#include <testsupport/xlsxreadback.h>
#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Joins with CRLF and ends the last line with one too, so two lines give two line ends. The text
// is then encoded as Windows Greek, because the writers' output is compared as bytes.
QByteArray Lines1253(const QStringList &lines)
{
    return ConvertCodePage(lines.join(QStringLiteral("\r\n")) + u"\r\n", CodePageWindowsGreek);
}

// A file that cannot be opened reads as empty, so a missing report shows up as a failed comparison
// in the caller.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three items: a left-aligned name, a right-aligned quantity, a centred note.
class ReportFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TField &name = items.AddField(QStringLiteral("NAME"), ftString, 10);
        name.SetDisplayLabel(QStringLiteral("Είδος"));
        // The display widths matter to the fixed-width test: 5, 6 and 4 add up to its rule of 15
        // dashes.
        name.SetDisplayWidth(5);
        TField &qty = items.AddField(QStringLiteral("QTY"), ftInteger);
        qty.SetDisplayLabel(QStringLiteral("abc"));
        qty.SetDisplayWidth(6);
        TField &note = items.AddField(QStringLiteral("NOTE"), ftString, 10);
        note.SetDisplayLabel(QStringLiteral("Σημ"));
        note.SetDisplayWidth(4);
        note.SetAlignment(Qt::AlignHCenter);
        items.Open();
        add(QStringLiteral("Καφές"), 3, QStringLiteral("a b"));
        // This row has a null number and a null text, which bring NullNumber and NullString into
        // play. The next has a null name, and a note made of the characters that markup formats
        // must escape.
        add(QStringLiteral("Τσάι"), QVariant(), QVariant());
        add(QVariant(), 12, QStringLiteral("x&<y>'\""));
    }

    void add(const QVariant &name, const QVariant &qty, const QVariant &note)
    {
        items.Append();
        items.FieldByName(QStringLiteral("NAME")).SetValue(name);
        items.FieldByName(QStringLiteral("QTY")).SetValue(qty);
        items.FieldByName(QStringLiteral("NOTE")).SetValue(note);
        items.Post();
    }

    // Header, nulls as "-" and "0", quantity summed, notes counted.
    void configure(TFile &file)
    {
        // The folder needs its own trailing slash, because the file name is appended to it
        // directly.
        file.Folder = dir.path() + u'/';
        file.NamePattern = QStringLiteral("out");
        file.ShowHeader = true;
        file.NullString = QStringLiteral("-");
        file.NullNumber = QStringLiteral("0");
        // The sum is 3 + 0 + 12 = 15, with the null quantity adding nothing. CNT gives 3 for the
        // notes although one of them is null.
        file.SetTotalFunction(QStringLiteral("QTY"), QStringLiteral("SUM"));
        file.SetTotalFunction(QStringLiteral("NOTE"), QStringLiteral("CNT"));
    }

    QByteArray write(TFile &file)
    {
        // This overwrites the folder, name pattern, header, null texts and totals, so a test must
        // set only other properties before calling write.
        configure(file);
        // An ASSERT cannot be used here, as it returns without a value and the function has to
        // return bytes.
        EXPECT_TRUE(file.Execute());
        EXPECT_EQ(file.FullFileName, dir.path() + u"/out" + file.Extension);
        return ReadAll(file.FullFileName);
    }

    QTemporaryDir dir;
    TdxMemData items;
};

TEST_F(ReportFileTest, TextAndCsvEndEveryCellWithTheSeparator)
{
    // The null quantity appears as 0 and the null texts as a dash, while markup characters pass
    // through unchanged. The first column has no total of its own and carries the totals label
    // instead.
    TTextFile text(&items);
    EXPECT_EQ(write(text), Lines1253({QStringLiteral("Είδος\tabc\tΣημ\t"), QStringLiteral("Καφές\t3\ta b\t"),
                                      QStringLiteral("Τσάι\t0\t-\t"), QStringLiteral("-\t12\tx&<y>'\"\t"),
                                      QStringLiteral("Σύνολα\t15\t3\t")}));
    TCSVFile csv(&items);
    EXPECT_EQ(write(csv), Lines1253({QStringLiteral("Είδος;abc;Σημ;"), QStringLiteral("Καφές;3;a b;"),
                                     QStringLiteral("Τσάι;0;-;"), QStringLiteral("-;12;x&<y>'\";"),
                                     QStringLiteral("Σύνολα;15;3;")}));
}

TEST_F(ReportFileTest, FixedWidthPadsCutsAndLeavesOutCentredColumns)
{
    TPRNFile prn(&items);
    // The rule spans all three widths, 5 + 6 + 4 = 15, although the centred column is not printed.
    // Each line is therefore 11 characters long: abc is padded to 6 on the left, and the
    // six-letter totals label is cut to 5.
    const QString rule(15, u'-');
    EXPECT_EQ(write(prn), Lines1253({QStringLiteral("Είδος   abc"), rule, QStringLiteral("Καφές     3"),
                                     QStringLiteral("Τσάι      0"), QStringLiteral("-        12"), rule,
                                     QStringLiteral("Σύνολ    15")}));
}

TEST_F(ReportFileTest, XmlEscapesValuesAndDeclaresItsEncoding)
{
    // Unlike the text formats, the totals block has no label: the name column's element stays
    // empty there. Ampersand, angle brackets and both quotes in the third note come out as
    // character references.
    TXMLFile xml(&items);
    xml.XmlRootName = QStringLiteral("ROWS");
    xml.XmlChildName = QStringLiteral("ROW");
    EXPECT_EQ(write(xml),
              Lines1253({QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1253\"?>"), QStringLiteral("<ROWS>"),
                         QStringLiteral("<ROW>"), QStringLiteral("<Είδος>Καφές</Είδος><abc>3</abc><Σημ>a b</Σημ>"),
                         QStringLiteral("</ROW>"), QStringLiteral("<ROW>"),
                         QStringLiteral("<Είδος>Τσάι</Είδος><abc>0</abc><Σημ>-</Σημ>"), QStringLiteral("</ROW>"),
                         QStringLiteral("<ROW>"),
                         QStringLiteral("<Είδος>-</Είδος><abc>12</abc><Σημ>x&amp;&lt;y&gt;&#39;&quot;</Σημ>"),
                         QStringLiteral("</ROW>"), QStringLiteral("<TOTALS>"),
                         QStringLiteral("<Είδος></Είδος><abc>15</abc><Σημ>3</Σημ>"), QStringLiteral("</TOTALS>"),
                         QStringLiteral("</ROWS>")}));

    TXMLFile dos(&items);
    dos.XmlRootName = QStringLiteral("ROWS");
    dos.XmlChildName = QStringLiteral("ROW");
    // Choice 1 switches the output to cp737, and both the declaration and the data must follow.
    // The expected data is spelled out as bytes because Lines1253 encodes for the Windows page
    // only.
    dos.CodePageChoice = 1;
    const QByteArray bytes = write(dos);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"cp737\"?>\r\n"));
    EXPECT_TRUE(bytes.contains("<\x84\xe5\x9b\xa6\xaa>\x89\x98\xad\xe2\xaa</\x84\xe5\x9b\xa6\xaa>"));
}

TEST_F(ReportFileTest, HtmlDeclaresItsCharsetAndEscapesCells)
{
    THTMLFile html(&items);
    // The title and company name can be set before write because configure does not touch them.
    html.Title = QStringLiteral("Πωλήσεις <Μαρτίου>");
    html.CompanyName = QStringLiteral("A & B");
    const QByteArray bytes = write(html);
    EXPECT_TRUE(bytes.startsWith(Lines1253({QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html lang='el'>"),
                                            QStringLiteral("<head>"), QStringLiteral("<meta charset=\"windows-1253\">"),
                                            QStringLiteral("<style>")})));
    EXPECT_TRUE(bytes.contains(Lines1253({QStringLiteral("<title>Πωλήσεις &lt;Μαρτίου&gt;</title>")})));
    EXPECT_TRUE(bytes.contains("<td style='text-align:right; font-weight: bold;'>A &amp; B</td>\r\n"));
    const QString left = QStringLiteral("<td  style='text-align:left'>");
    const QString right = QStringLiteral("<td  style='text-align:right'>");
    const QString centre = QStringLiteral("<td  style='text-align:center'>");
    // The table is compared as one block, so row order, alignment and line ends count as well. The
    // space inside a cell is expected as a non-breaking space reference, number 160.
    EXPECT_TRUE(bytes.contains(Lines1253({
        QStringLiteral("<table id=\"BodyReport\">"), QStringLiteral("<tr>"),
        QStringLiteral("<th>Είδος</th><th>abc</th><th>Σημ</th>"), QStringLiteral("</tr>"), QStringLiteral("<tr>"),
        left + u"Καφές</td>" + right + u"3</td>" + centre + u"a&#160;b</td>", QStringLiteral("</tr>"),
        QStringLiteral("<tr>"), left + u"Τσάι</td>" + right + u"0</td>" + centre + u"-</td>", QStringLiteral("</tr>"),
        QStringLiteral("<tr>"), left + u"-</td>" + right + u"12</td>" + centre + u"x&amp;&lt;y&gt;&#39;&quot;</td>",
        QStringLiteral("</tr>"), QStringLiteral("<tr id=\"BodySumReport\">"),
        left + u"Σύνολα</td>" + right + u"15</td>" + centre + u"3</td>", QStringLiteral("</tr>"),
        QStringLiteral("</table>")})));
    EXPECT_TRUE(bytes.endsWith("</div>\r\n</body>\r\n</html>\r\n"));
    // The euro sign becomes the numeric reference 8364, so it does not depend on the page's
    // charset.
    EXPECT_EQ(THTMLFile::EscapeText(QStringLiteral("5 €")), QStringLiteral("5&#160;&#8364;"));
}

TEST_F(ReportFileTest, ExcelWorkbookHoldsLabelsCellsAndTotals)
{
    // The display format has to be in place before write, since the workbook takes the column's
    // number format from it.
    items.FieldByName(QStringLiteral("QTY")).SetDisplayFormat(QStringLiteral("#,##0.00€"));
    TExcelFile excel(&items);
    const QByteArray bytes = write(excel);
    // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
    ASSERT_TRUE(bytes.startsWith("PK"));
    QList<TXlsxCell> cells;
    QString error;
    ASSERT_TRUE(ReadXlsxCells(excel.FullFileName, cells, error)) << error.toStdString();

    // Labels and texts are text; quantities, the null one as "0", and their sum
    // are numbers in the column's format.
    const struct
    {
        // Rows and columns count from 1: row 1 holds the labels, rows 2 to 4 the data and row 5
        // the totals.
        int row;
        int column;
        bool number;
        // Numbers read back with a decimal part, so 3 is expected as 3.0. The count under the
        // notes stays the text 3, because that column holds text.
        const char *value;
    } expected[] = {
        {1, 1, false, "Είδος"}, {1, 2, false, "abc"},  {2, 1, false, "Καφές"}, {2, 2, true, "3.0"},
        {2, 3, false, "a b"},   {3, 1, false, "Τσάι"}, {3, 2, true, "0.0"},    {3, 3, false, "-"},
        {4, 2, true, "12.0"},   {4, 3, false, "x&<y>'\""}, {5, 1, false, "Σύνολα"}, {5, 2, true, "15.0"},
        {5, 3, false, "3"},
    };
    for (const auto &cell : expected) {
        const TXlsxCell *found = FindXlsxCell(cells, cell.row, cell.column);
        // The lookup returns a pointer, so the test must stop here on a null before the next lines
        // dereference it.
        ASSERT_NE(found, nullptr) << cell.row << ',' << cell.column;
        EXPECT_EQ(found->Number, cell.number) << cell.row << ',' << cell.column;
        EXPECT_EQ(found->Value, QString::fromUtf8(cell.value)) << cell.row << ',' << cell.column;
        // The header cell of the quantity column is text, so the number format is checked from row
        // 2 down. The literal euro sign is expected in double quotes.
        if (cell.column == 2 && cell.row > 1) {
            EXPECT_EQ(found->Format, u"#,##0.00\"€\"") << cell.row;
        }
    }
}

TEST(ReportExcelNumberFormat, DisplayFormatsBecomeSpreadsheetFormats)
{
    // Literal text ends up in double quotes, whether it was bare or in single quotes, and an empty
    // format becomes General. The E of an exponent such as E+00 is kept as format code, while the
    // E of Euro is quoted as text.
    const struct
    {
        const char *display;
        const char *excel;
    } cases[] = {
        {"", "General"},
        {"0.00", "0.00"},
        {"#,##0.00", "#,##0.00"},
        {"0.00 Euro", "0.00\" Euro\""},
        {"0.000€", "0.000\"€\""},
        {"'x'0.0;-0.0", "\"x\"0.0;-0.0"},
        {"0.00E+00", "0.00E+00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TExcelFile::NumberFormat(QString::fromUtf8(c.display)), QString::fromUtf8(c.excel)) << c.display;
}

TEST(ReportFileName, PlaceholdersAreReplacedCaseSensitively)
{
    // The dataset is never opened: only ExpandFileName runs here, and no file is written.
    TdxMemData empty;
    TTextFile file(&empty);
    file.ShopNo = QStringLiteral("7");
    file.CompanyName = QStringLiteral("Acme");
    file.SerialNo = QStringLiteral("SN1");
    file.TaxNumber = QStringLiteral("099999999");
    // Single-digit parts show the zero padding: 9:07:03 has to give 090703, and the date comes out
    // as day, month, year.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 3));
    const struct
    {
        const char *pattern;
        const char *expanded;
    } cases[] = {
        {"X_:DATE_:TIME", "X_05032024_090703"},
        {"X_:date_:time", "X_:date_:time"},
        {":SHOPNO-:SN-:AFM-:COMPANY", "7-SN1-099999999-Acme"},
        {"File1", "File1"},
    };
    for (const auto &c : cases) {
        file.NamePattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(file.ExpandFileName(now), QString::fromUtf8(c.expanded)) << c.pattern;
    }
    // Slashes in a substituted value become underscores, so a company name cannot add folders to
    // the path. A name that would be just two dots is replaced by a single underscore.
    file.CompanyName = QStringLiteral("A/B ../..");
    file.NamePattern = QStringLiteral(":COMPANY");
    EXPECT_EQ(file.ExpandFileName(now), u"A_B .._..");
    file.CompanyName = QStringLiteral("..");
    EXPECT_EQ(file.ExpandFileName(now), u"_");
}

TEST(ReportFileTotals, RowNumbersSuffixesAndDateTotals)
{
    QTemporaryDir dir;
    TdxMemData rows;
    rows.AddField(QStringLiteral("NAME"), ftString, 10);
    rows.AddField(QStringLiteral("NO"), ftInteger);
    rows.AddField(QStringLiteral("DAY"), ftDate).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    rows.Open();
    // A null name leaves the field unset, so the second row shows how a null cell combines with a
    // suffix.
    const struct
    {
        const char *name;
        QDate day;
    } data[] = {{"a", QDate(2024, 1, 1)}, {nullptr, QDate(2024, 1, 3)}};
    for (const auto &row : data) {
        rows.Append();
        if (row.name)
            rows.FieldByName(QStringLiteral("NAME")).SetAsString(QString::fromUtf8(row.name));
        rows.FieldByName(QStringLiteral("DAY")).SetAsDateTime(row.day.startOfDay());
        rows.Post();
    }
    const struct
    {
        const char *function;
        const char *total;
    } cases[] = {{"MAX", "03/01/2024"}, {"MIN", "01/01/2024"}, {"AVG", "02/01/2024"}, {"SUM", ""}, {"CNT", "2"}};
    for (const auto &c : cases) {
        TTextFile file(&rows);
        file.Folder = dir.path() + u'/';
        // The expected lines contain this text nowhere: the null name prints only its suffix, and
        // the empty totals stay blank.
        file.NullString = QStringLiteral("never");
        file.SetSuffix(QStringLiteral("NAME"), QStringLiteral("#"));
        file.SetTotalFunction(QStringLiteral("NO"), QStringLiteral("ROW"));
        // For dates, the average of the 1st and the 3rd is the 2nd, while SUM has no meaning and
        // gives an empty total.
        file.SetTotalFunction(QStringLiteral("DAY"), QString::fromUtf8(c.function));
        ASSERT_TRUE(file.Execute());
        EXPECT_EQ(ReadAll(file.FullFileName),
                  Lines1253({QStringLiteral("a#\t1\t01/01/2024\t"), QStringLiteral("#\t2\t03/01/2024\t"),
                             u"Σύνολα\t\t" + QString::fromUtf8(c.total) + u'\t'}))
            << c.function;
    }
}

} // namespace

namespace {

// Runs the same three rows against a real FTP server. Messages are recorded and answered with OK,
// so a failed delivery can be checked without a dialog waiting for the user.
class ReportFileDeliveryTest : public ReportFileTest
{
protected:
    void SetUp() override
    {
        ReportFileTest::SetUp();
        ASSERT_TRUE(ftpRoot.isValid() && programFolder.isValid());
        ASSERT_TRUE(QDir(ftpRoot.path()).mkdir(QStringLiteral("in")));
        QString reason;
        if (!server.Start(ftpRoot.path(), reason)) {
            // A machine without the server package skips the test, whereas any other start failure
            // counts as an error.
            if (reason.contains(u"not installed"))
                GTEST_SKIP() << reason.toStdString();
            FAIL() << reason.toStdString();
        }
        // The folder is saved only once the server runs. Google Test calls TearDown even after a
        // skip or failure in SetUp, and an empty previousFolder then tells it that there is
        // nothing to restore.
        previousFolder = ProgramFolder();
        SetProgramFolder(programFolder.path());
    }

    void TearDown() override
    {
        if (!previousFolder.isEmpty())
            SetProgramFolder(previousFolder);
    }

    QTemporaryDir ftpRoot;
    QTemporaryDir programFolder;
    LoopbackFtpServer server;
    QString previousFolder;
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(ReportFileDeliveryTest, SendByFtpUploadsTheFileUnderItsExpandedName)
{
    TCSVFile csv(&items);
    csv.NamePattern = QStringLiteral("rep_:SHOPNO");
    csv.ShopNo = QStringLiteral("3");
    // Sending must ignore this folder: the file is expected in the program folder instead.
    csv.Folder = QStringLiteral("/nowhere/");
    csv.FtpHost = QStringLiteral("127.0.0.1");
    csv.FtpPort = server.Port();
    csv.FtpUser = LoopbackFtpServer::User;
    csv.FtpPassword = LoopbackFtpServer::Password;
    csv.FtpPassive = true;
    csv.FtpFolder = QStringLiteral("in");
    ASSERT_TRUE(csv.SendByFtp()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(csv.SendMode);
    EXPECT_EQ(csv.FullFileName, programFolder.path() + u"/rep_3.csv");
    const QByteArray local = ReadAll(csv.FullFileName);
    // The file begins directly with data, because configure is not called here and no header was
    // asked for.
    EXPECT_TRUE(local.startsWith(Lines1253({QStringLiteral("Καφές;3;a b;")})));
    EXPECT_EQ(ReadAll(ftpRoot.filePath(QStringLiteral("in/rep_3.csv"))), local);
    EXPECT_TRUE(messages.isEmpty());

    // The second send reuses the same writer with a bad password and must return false with
    // exactly one message.
    csv.FtpPassword = QStringLiteral("wrong");
    EXPECT_FALSE(csv.SendByFtp());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή.")});
}

} // namespace
