/*
 * Sends one small sales table through the report outputs and checks the bytes that come out. A
 * fixture test gets its own temporary folder and table, sets title, grouping and target on a form,
 * calls RunReport with an output number and reads the file back. That number depends on the form:
 * 3 and 4 give CSV and HTML on T_ReportForm, but the whole text and the bare detail lines on
 * T_DReportForm. The PDF test calls Produce with a painter instead, and the raw print test catches
 * the job in a replaced print sink.
 */
#include "reportfixture.h"

#include <reports/engine/GraphicReport.h>
#include <reports/engine/PageExport.h>
#include <reports/engine/PagePainter.h>
#include <reports/engine/TextOutput.h>
#include <reports/engine/TextReport.h>
#include <framework/printing/printers/PrinterDataRecord.h>

#include <core/text/codepages.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sales by shop with totals, the report every output test prints.
class ShopSales : public TReportData
{
public:
    ShopSales()
    {
        // SHOP is hidden, so it takes no column in the detail lines; the tests group by it and
        // find its value in the group header, as "Κατάστημα: Αθήνα".
        Add(u"SHOP"_s, ftString, 10, u"Κατάστημα"_s).SetVisible(false);
        (*this)["SHOP"].SetTag(65529);
        Add(u"ITEM"_s, ftString, 14, u"Είδος"_s);
        Add(u"VAL"_s, ftFloat, 8, u"Αξία"_s).SetDisplayFormat(u"0.00"_s);
        (*this)["VAL"].SetDefaultExpression(u"SUM"_s);
        // Values follow the order of the Add calls: SHOP, ITEM, VAL. Rows of one shop stand
        // together, so each shop forms a single group. The totals are 1.5 + 2.25 = 3.75 for the
        // first shop and 6.75 overall. The second item carries quotes, angle brackets and an
        // ampersand for the CSV and HTML escaping tests.
        Rows({{u"Αθήνα"_s, u"Μήλα"_s, 1.5}, {u"Αθήνα"_s, u"Say \"hi\" <b>&"_s, 2.25}, {u"Βόλος"_s, u"Ψωμί"_s, 3}});
    }
};

// A file that can't be opened reads as empty, which would satisfy a check that some text is
// absent; callers therefore assert that RunReport succeeded first.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReportOutputTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString Path(const QString &name) const { return folder.filePath(name); }

    // Removes itself and its files when the test object is destroyed, so tests never see each
    // other's output.
    QTemporaryDir folder;
    ShopSales sales;
};

TEST_F(ReportOutputTest, APdfOfAGroupedReportHoldsTitleGroupHeaderAndTotals)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The text is read back by an external program, so the test is skipped where that is missing.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    T_ReportForm report;
    report.SetReportTitle(u"Πωλήσεις ανά κατάστημα"_s);
    report.SetHeading(0, u"Από 1/1/2024 έως 31/1/2024"_s);
    report.SetGroupBandField(1, &sales["SHOP"]);
    {
        // The writer and painter live in an inner block because the PDF is complete only once they
        // are destroyed; pdftotext must not read it earlier.
        QPdfWriter writer(Path(u"report.pdf"_s));
        writer.setResolution(96);
        TPagePainter painter(writer, report.ReportFont());
        report.Produce(*sales.Data, painter);
    }
    QProcess process;
    process.start(pdftotext, {u"-layout"_s, Path(u"report.pdf"_s), u"-"_s});
    ASSERT_TRUE(process.waitForFinished());
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // 3,75 is the first shop's total (1.5 + 2.25) and 6,75 the grand total with the other shop's
    // 3. The format 0.00 prints with a decimal comma.
    for (const QString &expected : {u"Πωλήσεις ανά κατάστημα"_s, u"Από 1/1/2024 έως 31/1/2024"_s, u"Κατάστημα: Αθήνα"_s,
                                    u"Κατάστημα: Βόλος"_s, u"Μήλα"_s, u"3,75"_s, u"Γεν.Σύνολα"_s, u"6,75"_s,
                                    u"Σελίδα 1"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(ReportOutputTest, TheCsvFileHasOneQuotedLinePerPrintedLine)
{
    T_ReportForm report;
    report.SetReportTitle(u"Πωλήσεις"_s);
    report.SetGroupBandField(1, &sales["SHOP"]);
    report.ExportFileName = Path(u"report.csv"_s);
    ASSERT_TRUE(report.RunReport(*sales.Data, 3)) << report.ErrorText.toStdString();
    const QString text = ConvertCodePage(ReadAll(report.ExportFileName), CodePageNone);
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // Fatal, because lines.first() below needs a list that isn't empty.
    ASSERT_GE(lines.size(), 8);
    // The title holds no semicolon, so this counts the separators of the first line. In the other
    // lines a separator is counted together with the quote that opens the next value: "a";"b";"c"
    // has two of each. An unquoted or missing column makes the counts differ.
    const qsizetype columns = lines.first().count(u';');
    for (const QString &line : lines) {
        EXPECT_EQ(line.count(u";\""_s), columns) << line.toStdString();
        EXPECT_TRUE(line.startsWith(u'"') && line.endsWith(u'"')) << line.toStdString();
    }
    EXPECT_TRUE(lines.first().startsWith(u"\"Πωλήσεις\""_s));
    // Inner quotes are doubled, while the angle brackets and ampersand stay as they are in CSV.
    EXPECT_TRUE(text.contains(u"\"Say \"\"hi\"\" <b>&\""_s));
    EXPECT_TRUE(text.contains(u"\"Γεν.Σύνολα\""_s));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"report.csv"_s});
}

TEST_F(ReportOutputTest, TheHtmlPageEscapesItsTextsAndDeclaresItsCharset)
{
    T_ReportForm report;
    report.SetReportTitle(u"Πωλήσεις <Ιανουάριος>"_s);
    report.ExportFileName = Path(u"report.htm"_s);
    ASSERT_TRUE(report.RunReport(*sales.Data, 4));
    const QString html = QString::fromUtf8(ReadAll(report.ExportFileName));
    EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"_s));
    // Besides the markup characters, each space becomes &#160;, so the expected text has no plain
    // blank.
    EXPECT_TRUE(html.contains(u"Say&#160;&quot;hi&quot;&#160;&lt;b&gt;&amp;"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"Πωλήσεις&#160;&lt;Ιανουάριος&gt;"_s));
    EXPECT_FALSE(html.contains(u"<b>&"_s));
}

TEST_F(ReportOutputTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    // Two ways to fail: a parent folder that doesn't exist, and a target name already held by a
    // directory.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"taken.csv"_s));
    for (const QString &target : {Path(u"missing/report.csv"_s), Path(u"taken.csv"_s)}) {
        T_ReportForm report;
        report.ExportFileName = target;
        EXPECT_FALSE(report.RunReport(*sales.Data, 3));
        EXPECT_TRUE(report.ErrorText.startsWith(u"Το αρχείο δεν δημιουργήθηκε:"_s)) << report.ErrorText.toStdString();
    }
    // QDir::Files leaves directories out, so taken.csv isn't counted here; the next check shows
    // that it is still a directory and was not replaced.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo(Path(u"taken.csv"_s)).isDir());
}

TEST_F(ReportOutputTest, TheAsciiFileHoldsOnlyTheDetailLines)
{
    T_DReportForm report;
    report.ReportTitle = u"Πωλήσεις"_s;
    report.SetGroupBandField(1, &sales["SHOP"]);
    // Index 1 selects CodePageDosGreek, the page the expected lines are converted with.
    report.CodePage = 1;
    report.ExportFileName = Path(u"report.asc"_s);
    ASSERT_TRUE(report.RunReport(*sales.Data, 4));
    const QByteArray bytes = ReadAll(report.ExportFileName);
    // Neither form feeds nor escape sequences may appear in this output.
    EXPECT_FALSE(bytes.contains('\x0C'));
    EXPECT_FALSE(bytes.contains('\x1B'));
    const QList<QByteArray> lines = bytes.split('\n');
    // Three rows ending in CR LF, split at LF, give four parts: each row keeps its CR and the last
    // part is empty.
    ASSERT_EQ(lines.size(), 4);
    // ITEM is padded to its width of 14, then come one blank and VAL right-aligned in 8, making 23
    // characters.
    EXPECT_EQ(lines.at(0), ConvertCodePage(u"Μήλα               1,50"_s, CodePageDosGreek) + '\r');
    EXPECT_EQ(lines.at(2), ConvertCodePage(u"Ψωμί               3,00"_s, CodePageDosGreek) + '\r');
    EXPECT_TRUE(lines.at(3).isEmpty());
}

TEST_F(ReportOutputTest, TheTextFileIsTheWholeReportWithTheLaserJetSequences)
{
    T_DReportForm report;
    report.ReportTitle = u"Πωλήσεις"_s;
    report.SetGroupBandField(1, &sales["SHOP"]);
    report.CodePage = 1;
    report.ExportFileName = Path(u"report.txt"_s);
    ASSERT_TRUE(report.RunReport(*sales.Data, 3));
    const QByteArray bytes = ReadAll(report.ExportFileName);
    const auto laserJet = PrinterModelDefaults(int(PrinterModel::HpLaserjet));
    // The form is given no Escapes, and the file still opens with entries 0 and 2 of the LaserJet
    // defaults and closes with entry 1.
    EXPECT_TRUE(bytes.startsWith(QByteArray(laserJet[0] + laserJet[2])));
    EXPECT_TRUE(bytes.contains(ConvertCodePage(u"Κατάστημα: Αθήνα"_s, CodePageDosGreek)));
    EXPECT_TRUE(bytes.contains(ConvertCodePage(u"Γεν.Σύνολα"_s, CodePageDosGreek)));
    EXPECT_TRUE(bytes.endsWith(laserJet[1]));
}

// The arguments of one printRaw call, kept by value so they can be checked after the sink is gone.
struct PrintedJob
{
    QString Printer;
    QString Document;
    QByteArray Data;
};

// Writes to a list owned by the test, since the recorder itself is handed over to SetRawPrintSink.
// The list must outlive the recorder.
class NamedJobRecorder final : public RawPrintSink
{
public:
    explicit NamedJobRecorder(QList<PrintedJob> &jobs)
        : m_jobs(jobs)
    {
    }
    bool printRaw(const QString &printer, const QString &document, const QByteArray &data, QString &) override
    {
        m_jobs.append({printer, document, data});
        // Reports success, so RunReport takes the job as printed.
        return true;
    }

private:
    QList<PrintedJob> &m_jobs;
};

TEST_F(ReportOutputTest, ARawJobCarriesThePrintersEscapesAndConvertedGreek)
{
    QList<PrintedJob> jobs;
    SetRawPrintSink(std::make_unique<NamedJobRecorder>(jobs));
    T_DReportForm report;
    report.ReportTitle = u"Πωλήσεις"_s;
    report.PrinterName = u"no such printer"_s;
    PrinterDataRecord record = PrinterDataRecord::NewPrinter();
    // Starts from the full Epson set, then replaces three sequences with readable markers that are
    // easy to find in the job.
    for (int i = 0; i < PrinterEscapeCount; ++i)
        record.Escapes[size_t(i)].SetSequence(PrinterModelDefaults(int(PrinterModel::Epson))[size_t(i)]);
    record.Escapes[size_t(PrinterEscape::ReportStart)].SetSequence("<RS>");
    record.Escapes[size_t(PrinterEscape::PageStart)].SetSequence("<PS>");
    record.Escapes[size_t(PrinterEscape::PageFinish)].SetSequence("<PF>");
    report.Escapes = record.EscapeSequences();
    report.CodePage = 2;
    report.Condensed = true;
    report.Elite = true;
    report.Copies = 2;
    const bool printed = report.RunReport(*sales.Data, 2);
    // The sink is reset before the first assertion: a failed ASSERT leaves the test at once, and
    // the recorder would stay installed with a reference to a destroyed list.
    SetRawPrintSink(nullptr);
    ASSERT_TRUE(printed);
    ASSERT_EQ(jobs.size(), 1);
    // The unknown printer name doesn't reach the sink; the job arrives with an empty one.
    EXPECT_TRUE(jobs.at(0).Printer.isEmpty());
    EXPECT_EQ(jobs.at(0).Document, u"Πωλήσεις"_s);
    // Reset, report start, elite, condensed on; each page between its sequences
    // and a form feed; condensed off at the end; the whole job twice.
    const QByteArray one = "\x1B@<RS>\x1BM\x0F<PS>";
    const QByteArray &job = jobs.at(0).Data;
    EXPECT_TRUE(job.startsWith(one));
    // Both copies travel in the single recorded job, so the opening sequence occurs twice.
    EXPECT_EQ(job.count(one), 2);
    EXPECT_TRUE(job.endsWith("<PF>\x0C\x12"));
    EXPECT_TRUE(job.contains(ConvertCodePage(u"Ψωμί"_s, CodePageDosGreek2Alt)));
    EXPECT_FALSE(job.contains(ConvertCodePage(u"Ψωμί"_s, CodePageNone)));
}

TEST(TextOutputTest, CodePageIndexChoosesTheBytes)
{
    const QString text = u"Καλημέρα"_s;
    EXPECT_EQ(TextPrinterBytes(text, 0), ConvertCodePage(text, CodePageNone));
    EXPECT_EQ(TextPrinterBytes(text, 1), ConvertCodePage(text, CodePageDosGreek));
    EXPECT_EQ(TextPrinterBytes(text, 2), ConvertCodePage(text, CodePageDosGreek2Alt));
    // Without this, the checks above couldn't tell index 1 from index 2 if both pages gave the
    // same bytes.
    EXPECT_NE(TextPrinterBytes(text, 1), TextPrinterBytes(text, 2));
}

} // namespace
