/*
 * Checks how report text leaves the program: as a file, a raw printer job or a graphic page
 * (output kinds 1, 2 and 3), and also the preview form, the daily report and the receipt coupon.
 * The fixture fixes the list of installed printers, AddPrinter stores a printer row and Job builds
 * the request for OutputReportText. Results are read from the files in the program folder, from
 * rawJobs and from messages, which gather up within a test, so a test that checks several failures
 * clears them in between.
 */
#include "servicesfixture.h"

#include <pos/services/RetDRep.h>
#include <pos/services/RetailDailyReport.h>
#include <pos/services/RetailReportOutput.h>

#include <framework/printing/printers/PrinterDataRecord.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

class ReportOutputTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Fixed names keep the tests independent of the printers on the machine. The hook is held
        // in an optional so that it starts after the base SetUp and ends before the base TearDown.
        m_printers.emplace(InstalledPrinterNames(), [] { return QStringList{u"Office"_s, u"ORVANTA-Q"_s}; });
    }
    void TearDown() override
    {
        m_printers.reset();
        ServicesTest::TearDown();
    }

    // Code page index 0 sends the text as CodePageNone converts it, index 1 as DOS Greek.
    static void AddPrinter(int id, const QString &path, int codePage)
    {
        PrinterDataRecord data = PrinterDataRecord::NewPrinter();
        data.CodePageIndex = codePage;
        Exec(u"INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) VALUES (:ID, 'Εκτυπωτής', :PATH, :DATA)"_s,
             {{u"ID"_s, id}, {u"PATH"_s, path}, {u"DATA"_s, data.ToBytes()}});
    }

    static QByteArray ReadFile(const QString &name)
    {
        QFile file(QDir(ProgramFolder()).filePath(name));
        // A file that can't be opened reads as empty, so a missing file shows up as a failed
        // comparison of contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static TReportOutputJob Job(int kind, int printerId = 0, const QString &command = QString())
    {
        TReportOutputJob job;
        job.OutputKind = kind;
        job.PrinterId = printerId;
        job.PrinterCommand = command;
        job.FilePrefix = u"RCash"_s;
        return job;
    }

private:
    std::optional<TScopedHook<TInstalledPrinters>> m_printers;
};

// Gives the file name 1105261845: day, month, two-digit year, hour and minute. The 10 seconds are
// left out.
const QDateTime At1845(QDate(2026, 5, 11), QTime(18, 45, 10));

TEST_F(ReportOutputTest, FileIsNamedByTheMinuteAndRewrittenWithinIt)
{
    ASSERT_TRUE(OutputReportText(Tr(), Job(1), u"ΠΡΩΤΗ\r\n"_s, At1845));
    EXPECT_EQ(ReadFile(u"RCash1105261845.txt"_s), ConvertCodePage(u"ΠΡΩΤΗ\r\n"_s, CodePageNone));
    // 40 seconds later is 18:45:50, still the same minute, so the same name comes out and the
    // second text replaces the first.
    ASSERT_TRUE(OutputReportText(Tr(), Job(1), u"ΔΕΥΤΕΡΗ\r\n"_s, At1845.addSecs(40)));
    EXPECT_EQ(ReadFile(u"RCash1105261845.txt"_s), ConvertCodePage(u"ΔΕΥΤΕΡΗ\r\n"_s, CodePageNone));
    EXPECT_EQ(QDir(ProgramFolder()).entryList({u"RCash*"_s}).size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportOutputTest, UnwritableFileIsTold)
{
    // A folder that already bears the file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(ProgramFolder()).mkdir(u"RCash1105261845.txt"_s));
    EXPECT_FALSE(OutputReportText(Tr(), Job(1), u"X"_s, At1845));
    EXPECT_EQ(messages, QStringList{u"H δημιουργία του αρχείου RCash1105261845.txt απέτυχε"_s});
}

TEST_F(ReportOutputTest, PrinterCommandStopsAtTheFirstFieldThatIsNoNumber)
{
    // Each field is a decimal byte: 27 is 0x1b and 105 is 'i'. The x ends the reading, so the 10
    // after it is dropped; an empty field ends it too.
    EXPECT_EQ(PrinterCommandText(u"27,105,x,10"_s), QByteArray("\x1bi"));
    EXPECT_EQ(PrinterCommandText(u"27,,10"_s), QByteArray("\x1b"));
    // Values past a byte wrap around: 300 - 256 = 44.
    EXPECT_EQ(PrinterCommandText(u"300"_s), QByteArray(1, char(44)));
    EXPECT_TRUE(PrinterCommandText(QString()).isEmpty());
}

TEST_F(ReportOutputTest, RawJobGoesToTheNamedPrinterInItsCodePage)
{
    // The stored path differs in case from the installed name. It is matched regardless of case,
    // and the job carries the installed spelling.
    AddPrinter(5, u"orvanta-q"_s, 1);
    ASSERT_TRUE(OutputReportText(Tr(), Job(2, 5, u"27,105,x,10"_s), u"ΑΝΑΦΟΡΑ\r\n"_s, At1845));
    ASSERT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(rawJobs[0].Title, u"Orvanta Kestrano"_s);
    EXPECT_EQ(rawJobs[0].Printer, u"ORVANTA-Q"_s);
    // The command bytes follow the converted text and are not converted themselves.
    EXPECT_EQ(rawJobs[0].Data, ConvertCodePage(u"ΑΝΑΦΟΡΑ\r\n"_s, CodePageDosGreek) + "\x1bi");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportOutputTest, ThisComputersPortNamesThePrinter)
{
    // With no path of its own, the printer takes the one PRINTERPORT holds for this computer's
    // name.
    AddPrinter(6, QString(), 0);
    Exec(u"INSERT INTO PRINTERPORT (PR_ID, PP_PCNAME, PP_PATH) VALUES (6, :PC, 'Office')"_s,
         {{u"PC"_s, GetPCName()}});
    ASSERT_TRUE(OutputReportText(Tr(), Job(2, 6), u"Α"_s, At1845));
    ASSERT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(rawJobs[0].Printer, u"Office"_s);
    EXPECT_EQ(rawJobs[0].Data, ConvertCodePage(u"Α"_s, CodePageNone));
}

TEST_F(ReportOutputTest, PrinterThatCannotBeFoundPrintsNothing)
{
    // No row 77 gives two messages, the missing printer and then the printer error. A row whose
    // path is not installed, or is empty with no port for this computer, gives just the second.
    EXPECT_FALSE(OutputReportText(Tr(), Job(2, 77), u"X"_s, At1845));
    EXPECT_EQ(messages, (QStringList{u"Δεν βρέθηκε ο εκτυπωτής"_s, u"Σφάλμα Εκτυπωτή"_s}));
    messages.clear();
    AddPrinter(7, u"Αποθήκη"_s, 0);
    EXPECT_FALSE(OutputReportText(Tr(), Job(3, 7), u"X"_s, At1845));
    EXPECT_EQ(messages, QStringList{u"Σφάλμα Εκτυπωτή"_s});
    messages.clear();
    AddPrinter(8, QString(), 0);
    EXPECT_FALSE(OutputReportText(Tr(), Job(2, 8), u"X"_s, At1845));
    EXPECT_EQ(messages, QStringList{u"Σφάλμα Εκτυπωτή"_s});
    EXPECT_TRUE(rawJobs.empty());
}

TEST_F(ReportOutputTest, GraphicPageGetsTheTextAndTheTitle)
{
    AddPrinter(5, u"Orvanta-Q"_s, 2);
    QString title;
    QString text;
    // The hook is handed a title and a body but no printer, so the chosen printer is checked
    // through CurrentPrinterName().
    const TScopedHook<TGraphicPrinter> pages(GraphicReportPrinter(), [&](const QString &t, const QString &body) {
        title = t;
        text = body;
        return true;
    });
    ASSERT_TRUE(OutputReportText(Tr(), Job(3, 5), u"ΣΕΛΙΔΑ\r\n"_s, At1845));
    EXPECT_EQ(title, u"Orvanta Kestrano"_s);
    EXPECT_EQ(text, u"ΣΕΛΙΔΑ\r\n"_s);
    EXPECT_EQ(CurrentPrinterName(), u"ORVANTA-Q"_s);
}

TEST_F(ReportOutputTest, OtherOutputKindsOutputNothing)
{
    AddPrinter(5, u"orvanta-q"_s, 0);
    // The kinds just outside 1 to 3. The printer row is valid, so the kind alone is what stops the
    // output, and no message is shown.
    for (int kind : {0, 4})
        EXPECT_FALSE(OutputReportText(Tr(), Job(kind, 5), u"X"_s, At1845));
    EXPECT_TRUE(rawJobs.empty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QDir(ProgramFolder()).entryList({u"*.txt"_s}).isEmpty());
}

TEST_F(ReportOutputTest, PreviewShowsTheLinesInTheirStyles)
{
    TRetailReportForm form(Tr());
    form.Caption = DailyReportCaption();
    form.ExtraWidth = 8;
    form.Lines = {{u"ΤΙΤΛΟΣ"_s, TReportLine::Heading}, {u"ΓΡΑΜΜΗ"_s, TReportLine::Plain}, {u"ΣΥΝΟΛΟ"_s, TReportLine::Emphasis}};
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Ημερήσια Αναφορά Ταμείου"_s);
    EXPECT_EQ(form.width(), 440);
    EXPECT_EQ(form.height(), 530);
    EXPECT_TRUE(form.RichEdit->isReadOnly());
    EXPECT_EQ(form.RichEdit->toPlainText(), u"ΤΙΤΛΟΣ\nΓΡΑΜΜΗ\nΣΥΝΟΛΟ"_s);
    const QTextDocument *document = form.RichEdit->document();
    // Reads the format of a paragraph's first fragment. An empty paragraph has no fragment, so
    // each line tested needs some text.
    const auto formatOf = [document](int block) { return document->findBlockByNumber(block).begin().fragment().charFormat(); };
    EXPECT_TRUE(formatOf(0).font().bold());
    EXPECT_EQ(formatOf(0).foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(formatOf(1).font().bold());
    EXPECT_TRUE(formatOf(2).font().bold());
    EXPECT_EQ(formatOf(2).foreground().color(), QColor(Qt::black));
    EXPECT_EQ(form.BtnOk->text(), u"Εκτύπωση"_s);
    EXPECT_EQ(form.BtnCancel->text(), u"Κλείσιμο"_s);
    EXPECT_TRUE(form.BtnOk->isVisible());
    EXPECT_FALSE(form.BtnYes->isVisible());
    // Saves a picture of the form for viewing by eye when the variable is set; the test result
    // doesn't depend on it.
    if (qEnvironmentVariableIsSet("HESTOVA_GRAB"))
        form.grab().save(ProgramFolder() + u"/retailreportform.png"_s);
}

TEST_F(ReportOutputTest, DailyReportWithoutPreviewIsWrittenAtOnce)
{
    TDailyReportStation station;
    station.Report.WorkingDate = QDateTime(QDate(2026, 5, 11), QTime(12, 0));
    station.Report.PosNo = 7;
    station.DailyReport = true;
    // Mode 1 writes a file, as output kind 1 does.
    station.DailyPrintMode = 1;
    EXPECT_EQ(PrintDailyCashReport(Tr(), station, u"9"_s), 1);
    const QStringList files = QDir(ProgramFolder()).entryList({u"RDoc*.txt"_s});
    ASSERT_EQ(files.size(), 1);
    // No time is passed in, so the name follows the clock and just its length can be compared.
    EXPECT_EQ(files.at(0).size(), int(QStringLiteral("RDoc1105261845.txt").size()));
    const QByteArray bytes = ReadFile(files.at(0));
    EXPECT_TRUE(bytes.startsWith("\r\n********ORVANTA KESTRANO********\r\n"));
    EXPECT_TRUE(bytes.contains(ConvertCodePage(u"( Ανάλυση ανά Σειρά )"_s, CodePageNone)));
}

TEST_F(ReportOutputTest, CouponTemplateIsFilledAndWrittenWithSeconds)
{
    TCouponData data;
    data.SeriesCode = u"ΑΛΠ"_s;
    data.ReceiptNo = u"000042"_s;
    data.ReceiptTime = QDateTime(QDate(2026, 5, 11), QTime(9, 5, 7));
    data.OperatorName = u"Μαρία"_s;
    data.PosNo = 3;
    data.SellerName = u"Γιάννης"_s;
    data.AmountDue = 12.5;
    // @1 joins series and number, @2 is the receipt's date and time, and a placeholder used twice
    // is filled twice. The unknown @7 stays as written.
    EXPECT_EQ(FillCouponTemplate(u"@1 @2 @3 @4 @5 @6/@6 @7"_s, data),
              u"ΑΛΠ000042 11/05/26 09:05 Μαρία 3 Γιάννης 12.5/12.5 @7"_s);

    Exec(u"UPDATE POSSETUP SET PS_COUPFORM = 'Κουπόνι @6', PS_COUPPRID = 5"_s);
    // The third argument sends the coupon to a file, so it works although no printer 5 is stored
    // here.
    EXPECT_EQ(PrintReceiptCoupon(Tr(), data, true, false), 1);
    const QStringList files = QDir(ProgramFolder()).entryList({u"CReceipt*.txt"_s});
    ASSERT_EQ(files.size(), 1);
    // The name has twelve digits where the reports have ten, as it includes the seconds.
    EXPECT_EQ(files.at(0).size(), int(QStringLiteral("CReceipt110526184510.txt").size()));
    EXPECT_EQ(ReadFile(files.at(0)), ConvertCodePage(u"Κουπόνι 12.5"_s, CodePageNone));

    // Without a RETAILCLIENT row the same call gives no coupon and returns 0.
    Exec(u"DELETE FROM RETAILCLIENT"_s);
    EXPECT_EQ(PrintReceiptCoupon(Tr(), data, true, false), 0);
}

TEST_F(ReportOutputTest, CouponOnARawPrinterCarriesNoPrinterCommand)
{
    AddPrinter(5, u"orvanta-q"_s, 0);
    // The station's command would add 0x1b and 'i' after the text; the job must hold the coupon
    // text alone.
    Exec(u"UPDATE POSSETUP SET PS_COUPFORM = 'Κουπόνι @4', PS_COUPPRID = 5, PS_PRINTERCOMMAND = '27,105'"_s);
    TCouponData data;
    data.PosNo = 4;
    EXPECT_EQ(PrintReceiptCoupon(Tr(), data, false, false), 1);
    ASSERT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(rawJobs[0].Data, ConvertCodePage(u"Κουπόνι 4"_s, CodePageNone));
}

} // namespace
