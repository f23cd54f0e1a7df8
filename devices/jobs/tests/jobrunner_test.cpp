/*
 * Runs fiscal jobs, texts with directives of the form <%COMMAND,field,...>, through the job runner
 * and checks the resulting state, the driver operations asked for, the prompts shown and the files
 * written. JobFilesTest points the export folder at a temporary folder through an environment
 * variable; JobRunnerTest adds a recording driver and a runner with queued answers, and its run()
 * loads one job and executes it. Tests fill the driver's tables and the answer queue first, then
 * run, then compare. The last groups cover file names: which paths lie in the export folder, and
 * what happens when links change while exports are being written.
 */
#include "jobtestsupport.h"

#include <devices/jobs/FiscalJobFiles.h>

#include <devices/drivers/fiscal/testdevice/TTestPosDM.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>
#include <testsupport/scriptedanswers.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <stdio.h>

using namespace Qt::StringLiterals;

namespace {

// The export folder in a temporary folder for the test's lifetime, and the
// locale put back afterwards.
class JobFilesTest : public ::testing::Test
{
protected:
    // Saves the variable before replacing it. The separate flag is needed because qgetenv gives an
    // empty array both for an unset variable and for one set to nothing, and TearDown must restore
    // the right one of the two.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousFolder = qgetenv("HESTOVA_FISCAL_JOB_FOLDER");
        m_hadFolder = qEnvironmentVariableIsSet("HESTOVA_FISCAL_JOB_FOLDER");
        qputenv("HESTOVA_FISCAL_JOB_FOLDER", m_dir.path().toUtf8());
    }
    void TearDown() override
    {
        if (m_hadFolder)
            qputenv("HESTOVA_FISCAL_JOB_FOLDER", m_previousFolder);
        else
            qunsetenv("HESTOVA_FISCAL_JOB_FOLDER");
        // Several tests make Greek or English the default locale, which is process-wide; without
        // this the next test would format its numbers by the locale left behind.
        QLocale::setDefault(m_locale);
    }

    QString folder() const { return m_dir.path(); }
    // A file that cannot be opened gives the text "<missing>", so a failed comparison tells an
    // absent file from an empty one.
    QByteArray fileBytes(const QString &relative) const
    {
        QFile file(m_dir.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Decodes the file as Windows Greek and splits it at CR LF. A file that ends with a line end
    // leaves one empty piece after the split, which is dropped: "a\r\nb\r\n" gives two lines, not
    // three. An empty line earlier in the file stays and counts.
    QStringList fileLines(const QString &relative) const
    {
        QStringList lines = ConvertCodePage(fileBytes(relative), CodePageWindowsGreek).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // WriteOnly truncates, so the bytes replace an older file of that name. The sub-folder in the
    // name must exist already. The assertion leaves only this helper, not the calling test.
    void writeFile(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousFolder;
    bool m_hadFolder = false;
    // Holds the default locale of the moment the fixture is constructed, before a test body can
    // change it.
    QLocale m_locale;
};

// The driver is declared before the runner because the runner keeps a pointer to it: members are
// built in this order and destroyed in reverse, so the pointer stays valid for the runner's whole
// life.
class JobRunnerTest : public JobFilesTest
{
protected:
    JobPosDM driver;
    TestJobRunner runner { &driver };

    // Replaces whatever job text an earlier run left. A test that wants to continue a postponed
    // job calls RunJobText directly instead.
    FiscalJobState run(const QString &job)
    {
        runner.JobText = job;
        return runner.RunJobText();
    }
};

TEST_F(JobRunnerTest, OnlyDirectivesRunAndAnEmptyDirectiveEndsTheJob)
{
    // The bare <%> ends the job in good order: the state is Done and the Z report after it is not
    // printed.
    EXPECT_EQ(run(u"<%XREPORT><%><%ZREPORT>"_s), FiscalJobDone);
    EXPECT_EQ(driver.calls, QStringList { u"PrintXReport"_s });
    EXPECT_TRUE(runner.JobText.isEmpty());
    EXPECT_EQ(runner.finished, 1);

    driver.calls.clear();
    // Text between directives is passed over, and so is a directive that is never closed with ">".
    EXPECT_EQ(run(u"some text\r\n<%XREPORT> more text, <% and an unclosed ZREPORT"_s), FiscalJobDone);
    EXPECT_EQ(driver.calls, QStringList { u"PrintXReport"_s });

    driver.calls.clear();
    // A directive with fields but no command is skipped and does not end the job, unlike the bare
    // <%> above: the X report still runs.
    EXPECT_EQ(run(u"<%,1,2><%XREPORT>"_s), FiscalJobDone);
    EXPECT_EQ(driver.calls, QStringList { u"PrintXReport"_s });
    EXPECT_TRUE(runner.questions.isEmpty());
    EXPECT_TRUE(runner.notices.isEmpty());
}

TEST_F(JobRunnerTest, TheCommandIsUpperCasedTrimmedAndItsBlanksReduced)
{
    // Only the command is normalised, here to SALE ITEM. The description keeps its lower-case x.
    EXPECT_EQ(run(u"<%  sale   item ,x,,1,1.00,1.00,Α,1>"_s), FiscalJobDone);
    ASSERT_EQ(driver.calls, QStringList { u"SendLine:Sale"_s });
    EXPECT_EQ(driver.lines.at(0).Description, u"x"_s);
}

TEST_F(JobRunnerTest, AnUnknownCommandIsASyntaxErrorWithoutAQuestion)
{
    // A syntax error ends the job at once: the X report that follows is not run, the job text is
    // emptied, and the operator gets a warning with the command in brackets but is not asked
    // whether to repeat.
    EXPECT_EQ(run(u"<%FOO><%XREPORT>"_s), FiscalJobSyntaxError);
    EXPECT_TRUE(driver.calls.isEmpty());
    EXPECT_TRUE(runner.questions.isEmpty());
    ASSERT_EQ(runner.notices.size(), 1);
    EXPECT_TRUE(runner.notices.at(0).startsWith(u"Συντακτικό σφάλμα στην εκτέλεση της εντολής.\r\n"_s));
    EXPECT_TRUE(runner.notices.at(0).endsWith(u"(FOO)"_s));
    EXPECT_EQ(runner.icons.at(0), MessageIcon::Warning);
    EXPECT_TRUE(runner.JobText.isEmpty());
}

TEST_F(JobRunnerTest, AFailingCommandRepeatsUntilTheOperatorStops)
{
    RecordingPosDM failing;
    // Sets up one usable department: entry 1 points at rate 1, 24%. Index 0 stands for the zero
    // rate. The sale line names VAT letter Α and department 1, so both tables must have an entry
    // there.
    failing.SetVatRates({ 0.0, 24.0 });
    EditDepartments(failing)->resize(2);
    EditDepartments(failing)[1].VatIndex = 1;
    failing.lineResult = false;
    TestJobRunner recordingRunner(&failing);
    // The question asks whether to stop, so No repeats the command and Yes gives up. Two repeats
    // and one stop make three sends and three questions for a single directive.
    recordingRunner.answers = { mrNo, mrNo, mrYes };
    recordingRunner.JobText = u"<%SALE ITEM,X,,1,2.00,2.00,Α,1><%XREPORT>"_s;
    EXPECT_EQ(recordingRunner.RunJobText(), FiscalJobRefused);
    EXPECT_EQ(failing.sent.size(), 3);
    EXPECT_EQ(recordingRunner.questions.size(), 3);
    EXPECT_TRUE(recordingRunner.questions.at(0).startsWith(
        u"Σφάλμα στην επικοινωνία με το ταμειακό σύστημα\r\n(SALE ITEM"_s));
    EXPECT_TRUE(recordingRunner.questions.at(0).endsWith(u"Να διακοπεί η διαδικασία;"_s));
    // Stopping drops the rest of the job, not just the failing command.
    EXPECT_FALSE(failing.calls.contains(u"PrintXReport"_s));
    EXPECT_EQ(recordingRunner.notices, QStringList { u"Η εντολή απορρίφθηκε"_s });
    EXPECT_TRUE(recordingRunner.JobText.isEmpty());
}

TEST_F(JobRunnerTest, TheDriversErrorTextIsInTheQuestion)
{
    // With no VAT rates the driver cannot place the item and leaves an error text. The question
    // then carries that text between the directive and the request to stop, in place of the
    // communication message of the test above.
    EditVatRates(driver)->clear();
    runner.answers = { mrYes };
    EXPECT_EQ(run(u"<%SALE ITEM,X,,1,2.00,2.00,Α,1>"_s), FiscalJobRefused);
    ASSERT_EQ(runner.questions.size(), 1);
    EXPECT_EQ(runner.questions.at(0),
        u"Σφάλμα στην εκτέλεση της εντολής \r\n(SALE ITEM,X,,1,2.00,2.00,Α,1)\r\n"
        "Δεν έχει δηλωθεί κατηγορία ΦΠΑ στο είδος\r\nΝα διακοπεί η διαδικασία;"_s);
}

TEST_F(JobRunnerTest, AnOpenReceiptPostponesTheJobUntouched)
{
    // With this flag the open receipt is noticed before the first directive runs. Answering No to
    // stopping postpones the whole job: the text stays complete and JobFinished is not called, so
    // a later run starts from the beginning.
    runner.CheckOpenReceipt = true;
    driver.receiptOpen = 1;
    runner.answers = { mrNo };
    const QString job = u"<%XREPORT><%ZREPORT>"_s;
    EXPECT_EQ(run(job), FiscalJobPostponed);
    EXPECT_EQ(runner.JobText, job);
    EXPECT_EQ(runner.finished, 0);
    EXPECT_EQ(runner.questions, QStringList { u"Υπάρχει ανοικτή απόδειξη. Να διακοπεί η διαδικασία;"_s });

    // Refused at the start: the open receipt is offered for issue, then for voiding.
    runner.answers = { mrYes, mrNo, mrYes };
    runner.questions.clear();
    // Runs the text kept by the postponement. Yes stops the job, No declines to issue the receipt
    // and Yes voids it, so CancelReceipt is the only operation the driver sees. This time the job
    // counts as finished and its text is emptied.
    EXPECT_EQ(runner.RunJobText(), FiscalJobRefused);
    EXPECT_EQ(runner.questions,
        QStringList({ u"Υπάρχει ανοικτή απόδειξη. Να διακοπεί η διαδικασία;"_s,
            u"Υπάρχει ανοικτή απόδειξη. Να εκδοθεί;"_s, u"Υπάρχει ανοικτή απόδειξη. Να ακυρωθεί;"_s }));
    EXPECT_EQ(driver.calls, QStringList { u"CancelReceipt"_s });
    EXPECT_TRUE(runner.JobText.isEmpty());
    EXPECT_EQ(runner.finished, 1);
}

TEST_F(JobRunnerTest, ACommandThatMustWaitForTheReceiptIsRepeated)
{
    // CheckOpenReceipt is left off, so the job starts although a receipt is open. The drawer opens
    // without a question, but the Z report has to wait: No makes the runner try it again, which
    // asks a second time, and Yes ends the job. PrintZReport is never called, nor is the X report
    // after it.
    driver.receiptOpen = 1;
    runner.answers = { mrNo, mrYes };
    EXPECT_EQ(run(u"<%OPEN DRAWER><%ZREPORT><%XREPORT>"_s), FiscalJobRefused);
    EXPECT_EQ(driver.calls, QStringList { u"OpenDrawer"_s });
    EXPECT_EQ(runner.questions.size(), 2);
}

TEST_F(JobRunnerTest, NumbersUseThePointWhateverTheLocale)
{
    // Greek uses the comma as its decimal sign, so a conversion that followed the default locale
    // would misread "1.5" in the second round.
    for (const QLocale::Language language : { QLocale::English, QLocale::Greek }) {
        QLocale::setDefault(QLocale(language));
        EXPECT_DOUBLE_EQ(runner.JobTextToFloat(u"1.5"_s, 0), 1.5);
        // The second argument is the value for text that is no number, and for no text at all.
        EXPECT_DOUBLE_EQ(runner.JobTextToFloat(u"abc"_s, 7), 7);
        EXPECT_DOUBLE_EQ(runner.JobTextToFloat(QString(), 1), 1);
    }
    // Blanks around a whole number are ignored, but "1x" is not read as 1: trailing characters
    // make the whole field invalid and the default is taken.
    EXPECT_EQ(runner.JobTextToInt(u" 12 "_s, 0), 12);
    EXPECT_EQ(runner.JobTextToInt(u"1x"_s, 3), 3);
}

// One directive and what it makes the driver do.
struct DirectiveCase
{
    const char16_t *directive;
    FiscalJobState state;
    QStringList calls;
};

class DirectiveTest : public JobRunnerTest, public ::testing::WithParamInterface<DirectiveCase>
{
};

TEST_P(DirectiveTest, SendsWhatTheCommandMeans)
{
    EXPECT_EQ(run(QString::fromUtf16(GetParam().directive)), GetParam().state);
    // The lists are compared whole, so an additional operation or a different order fails too. A
    // question would also fail the case, because the runner's answer queue is empty.
    EXPECT_EQ(driver.calls, GetParam().calls);
    if (GetParam().state != FiscalJobSyntaxError) {
        EXPECT_TRUE(runner.notices.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, DirectiveTest,
    ::testing::Values(
        DirectiveCase { u"<%SALE ITEM,X,,-1,2.00,-2.00,Α,1>", FiscalJobDone, { u"SendLine:Refund"_s } },
        DirectiveCase { u"<%SALE ITEM,X,,1,2.00,-2.00,Α,1>", FiscalJobDone, { u"SendLine:Discount"_s } },
        DirectiveCase { u"<%SALE ITEM,X,,1,0,0,Α,1>", FiscalJobDone, { u"SendLine:Sale"_s } },
        DirectiveCase { u"<%VOID ITEM,X,,1,2.00,2.00,Α,1>", FiscalJobDone, { u"SendLine:Void"_s } },
        DirectiveCase { u"<%REFUND ITEM,X,,1,2.00,2.00,Α,1>", FiscalJobDone, { u"SendLine:Refund"_s } },
        DirectiveCase { u"<%DISCOUNT ITEM,Έκπτωση,0.00005,Α>", FiscalJobDone, {} },
        DirectiveCase { u"<%DISCOUNT ITEM,Έκπτωση,-1.00,Α>", FiscalJobDone, { u"SendLine:Markup"_s } },
        DirectiveCase { u"<%UPLIFT ITEM,Χ,-1.00,Α>", FiscalJobDone, {} },
        DirectiveCase { u"<%ZREPORT12>", FiscalJobDone, { u"PrintZReportNo 12"_s } },
        DirectiveCase { u"<%ZREPORTAB>", FiscalJobSyntaxError, {} },
        DirectiveCase { u"<%ZREPORT>", FiscalJobDone, { u"PrintZReport"_s } },
        DirectiveCase { u"<%XREPORT05>", FiscalJobDone, { u"PrintXReportNo 5"_s } },
        DirectiveCase { u"<%REPORT X3,x.txt>", FiscalJobSyntaxError, {} },
        DirectiveCase { u"<%CLOSE RECEIPT,2>", FiscalJobDone, { u"EndReceipt"_s } },
        DirectiveCase { u"<%CLOSE RECEIPT>", FiscalJobDone, { u"CloseReceiptCash"_s } },
        DirectiveCase { u"<%PAYMENT,0,1>", FiscalJobDone, {} },
        DirectiveCase { u"<%PAYMENT,2.20,x,,,,1>", FiscalJobDone, { u"Payment [] 1 0 0 2.2"_s } },
        DirectiveCase { u"<%PRINT COMMENT,Γεια,5>", FiscalJobDone, { u"PrintTextLine 1 Γεια"_s } },
        DirectiveCase { u"<%PRINT COMMENT,Γεια,3>", FiscalJobDone, { u"PrintTextLine 3 Γεια"_s } },
        DirectiveCase { u"<%PRINTER FEED>", FiscalJobDone, { u"FeedPaper 1"_s } },
        DirectiveCase { u"<%PRINTER FEED,0>", FiscalJobDone, { u"FeedPaper 0"_s } },
        DirectiveCase { u"<%SET MODE,a>", FiscalJobSyntaxError, {} },
        DirectiveCase { u"<%SET MODE,3>", FiscalJobDone, { u"SetMode 3"_s } },
        DirectiveCase { u"<%SET CLERK>", FiscalJobDone, { u"SetClerk 1"_s } },
        DirectiveCase { u"<%REPORT CLERK,x>", FiscalJobDone, { u"PrintClerkReport 1"_s } },
        DirectiveCase { u"<%GET PLU,x>", FiscalJobSyntaxError, {} },
        DirectiveCase { u"<%SET PLU,12,ΓΑΛΑ,1,'1,10',,0>", FiscalJobDone, { u"ProgramPlu 12"_s } },
        DirectiveCase { u"<%SET PLU,12,ΓΑΛΑ,x,1.10>", FiscalJobSyntaxError, {} },
        DirectiveCase { u"<%SET DEPARTMENT,2,ΤΡΟΦΙΜΑ>", FiscalJobDone, { u"ProgramDepartments 2"_s } },
        DirectiveCase { u"<%OPEN INVOICE,Α,123,Πελάτης>", FiscalJobDone, { u"OpenInvoice Πελάτης"_s } }));

// Each round shows the question once and prepares the text once, but only Yes prints. With Yes,
// No, Cancel there are three questions, three preparations and one print. Cancel ends the loop,
// not the job, which is still Done.
TEST_F(JobRunnerTest, ACouponIsPrintedUntilTheOperatorCancels)
{
    TScriptedAnswers coupons(mrCancel);
    coupons = { mrYes, mrNo, mrCancel };
    EXPECT_EQ(run(u"<%PRINT COUPON,Δώρο,Γραμμή 1,,Γραμμή 3>"_s), FiscalJobDone);
    EXPECT_EQ(coupons.Texts(), QStringList(3, u"Εισαγωγή κουπονιού: Δώρο"_s));
    // The empty third field becomes an empty line of the coupon instead of being left out, and
    // each line ends with CR LF.
    EXPECT_EQ(driver.calls.count(u"PrepareCoupon Γραμμή 1\r\n\r\nΓραμμή 3\r\n"_s), 3);
    EXPECT_EQ(driver.calls.count(u"PrintCouponText"_s), 1);
}

TEST_F(JobRunnerTest, InDebugModeTheJobGoesToTheDevicesTrace)
{
    const QString previous = ProgramFolder();
    // The trace is written to the program folder, so that is moved to the temporary folder for the
    // run and put back straight after it.
    SetProgramFolder(folder());
    EditSettings(driver)->DebugMode = 1;
    // The device number, padded to four digits, gives the name FISC0003.DBG.
    EditSettings(driver)->DeviceNumber = 3;
    const QString job = u"<%XREPORT> Χ"_s;
    EXPECT_EQ(run(job), FiscalJobDone);
    SetProgramFolder(previous);
    // The trace holds the job exactly as it came, including the text after the directive, in
    // Windows Greek.
    EXPECT_EQ(fileBytes(u"FISC0003.DBG"_s), ConvertCodePage(job, CodePageWindowsGreek));
    // Job texts are the user's own: the trace is readable by nobody else.
    const QFileInfo trace(QDir(folder()).filePath(u"FISC0003.DBG"_s));
    EXPECT_EQ(trace.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                  | QFileDevice::WriteOther), QFileDevice::Permissions());
}

TEST_F(JobRunnerTest, SaleLineFieldsFillTheLine)
{
    EXPECT_EQ(
        run(u"<%SALE ITEM,ΓΑΛΑ,,,1.10,1.10,Α,1,7><%SALE ITEM,Y,,1,1,1,Α,x,5><%SALE ITEM,Z,,2,1.10,2.20,Α,1,x>"_s),
        FiscalJobDone);
    ASSERT_EQ(driver.lines.size(), 3);
    EXPECT_EQ(driver.lines.at(0).Quantity, 1.0);
    EXPECT_EQ(driver.lines.at(0).DeviceDepartment, 7);
    EXPECT_EQ(driver.lines.at(1).DeviceDepartment, 0); // department not a number: neither is read
    EXPECT_EQ(driver.lines.at(2).Department, 1);
    EXPECT_EQ(driver.lines.at(2).DeviceDepartment, 0);
    EXPECT_EQ(driver.lines.at(2).Quantity, 2.0);
}

TEST_F(JobRunnerTest, SetPluCutsTheNameTo39Characters)
{
    // Fifty characters go in and the first 39 are kept. The cut must not shift the fields after
    // the name, hence the checks on price and flags.
    const QString name(50, u'Α');
    EXPECT_EQ(run(u"<%SET PLU,3,"_s + name + u",1,1.10,,4>"_s), FiscalJobDone);
    ASSERT_EQ(driver.programmedPlus.size(), 1);
    EXPECT_EQ(driver.programmedPlus.at(0).Description, name.left(39));
    EXPECT_DOUBLE_EQ(driver.programmedPlus.at(0).Price, 1.10);
    EXPECT_EQ(driver.programmedPlus.at(0).PluFlags, 4);
}

TEST_F(JobRunnerTest, ReportX1TotalsDepartmentsByVatCategoryUnderACommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::Greek));
    // Two departments are read and both are put in the 24% category. Department 1 reports 124.00
    // with tax, which splits into 124.00 / 1.24 = 100.00 net and 24.00 tax; department 2 has no
    // figures and adds nothing.
    Planted(driver, &TPosDriverFields::DepartmentCount) = 2;
    EditDepartments(driver)[2].VatIndex = 1;
    driver.departments[1].Figures1.Amount1 = 124.00;
    EXPECT_EQ(run(u"<%REPORT X1,vat\\x1.txt>"_s), FiscalJobDone);
    // There is one row for each rate above zero, also for those without sales. The amounts have a
    // decimal point despite the Greek locale, since a comma would break the comma-separated row.
    // The backslash in the job's file name leads to the sub-folder vat, which the export creates.
    EXPECT_EQ(fileLines(u"vat/x1.txt"_s),
        QStringList({ u"  1, 24,    124.00,    100.00,     24.00"_s,
            u"  2, 13,      0.00,      0.00,      0.00"_s, u"  3,  6,      0.00,      0.00,      0.00"_s }));
}

TEST_F(JobRunnerTest, ReportDepartmentTakesTheVatOfTheDriversTablesUnderACommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::Greek));
    driver.departments[1].Name = u"ΓΑΛΑ"_s;
    driver.departments[2].Name = u"ΨΩΜΙ"_s;
    // The names come from the device read, but the VAT comes from the driver's own table. Index 0
    // has no category letter, so department 2 gets a blank and -1.0, while department 1 keeps
    // index 1 and shows Α and 24.0.
    EditDepartments(driver)[2].VatIndex = 0;
    EXPECT_EQ(run(u"<%REPORT DEPARTMENT,dep.txt,1,2>"_s), FiscalJobDone);
    EXPECT_EQ(fileLines(u"dep.txt"_s),
        QStringList({ u"  1,ΓΑΛΑ                ,Α,24.0"_s, u"  2,ΨΩΜΙ                , ,-1.0"_s }));
}

TEST_F(JobRunnerTest, ReportX8WritesTheHoursOfTheDay)
{
    EXPECT_EQ(run(u"<%REPORT X8,hours.txt>"_s), FiscalJobDone);
    const QStringList lines = fileLines(u"hours.txt"_s);
    ASSERT_EQ(lines.size(), 24);
    // The driver double answers hour h with 2h receipts and 10.5h as the amount. The row 00:00
    // shows 2 and 10.50, so it was asked as hour 1; the row 23:00 shows 48 and 252.00, which is
    // hour 24. The device counts from 1, the file from 00:00.
    EXPECT_EQ(lines.first(), u"00:00,    2,     10.50"_s);
    EXPECT_EQ(lines.last(), u"23:00,   48,    252.00"_s);
}

TEST_F(JobRunnerTest, ReportPluWritesOneLinePerPlu)
{
    QLocale::setDefault(QLocale(QLocale::Greek));
    for (int n = 1; n <= 3; ++n) {
        TOnlineItemRec plu;
        plu.Description = n == 1 ? u"ΓΑΛΑ"_s : u"ΨΩΜΙ"_s;
        plu.Department = 1;
        plu.Price = 1.10;
        driver.plus.insert(n, plu);
    }
    EXPECT_EQ(run(u"<%REPORT PLU,plu.txt,1,3>"_s), FiscalJobDone);
    const QStringList lines = fileLines(u"plu.txt"_s);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), u"  1,ΓΑΛΑ                          , 1,    1.10, ,    0"_s);

    // A PLU that cannot be read writes no file and asks.
    driver.plus.remove(1);
    runner.answers = { mrYes };
    EXPECT_EQ(run(u"<%REPORT PLU,plu.txt,1,3>"_s), FiscalJobRefused);
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(u"plu.txt"_s)));
}

TEST_F(JobRunnerTest, ReportZNoLeavesNoTraceOfAnOlderFile)
{
    // The older file is far longer than the new report, so an export that overwrote it without
    // shortening it would leave x characters at the end.
    writeFile(u"z.txt"_s, QByteArray(2000, 'x'));
    driver.zTotals.VatA = 24.5;
    driver.zTotals.ReceiptCount = 17;
    driver.zTotals.ZDateTime = QDateTime(QDate(2024, 3, 14), QTime(21, 5));
    EXPECT_EQ(run(u"<%REPORT ZNO,z.txt,7>"_s), FiscalJobDone);
    const QStringList lines = fileLines(u"z.txt"_s);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.at(0), u"Αριθμός Ζ         : 7"_s);
    EXPECT_EQ(lines.at(1), u"Ημερομηνία έκδοσης: 14/03/2024 - 21:05"_s);
    // The amounts of this report follow the default locale, unlike the comma-separated exports,
    // which keep the point.
    EXPECT_TRUE(lines.at(2).endsWith(QLocale().toString(24.5, 'f', 2)));
    EXPECT_EQ(lines.at(9), u"ΑΡΙΘΜΟΣ ΣΥΝΟΛΙΚΩΝ ΑΠΟΔΕΙΞΕΩΝ : 17"_s);
    EXPECT_FALSE(fileBytes(u"z.txt"_s).contains('x'));
}

TEST_F(JobRunnerTest, ExportNamesFollowTheJobsCodePage)
{
    Planted(driver, &TPosDriverFields::FiscalNumber) = u"ABC12345678"_s;
    Planted(driver, &TPosDriverFields::CategoryCount) = 1;
    driver.departments[1].Name = u"ΓΑΛΑ"_s;
    // With this code page the exported names are written in DOS Greek instead of Windows Greek.
    // The name is padded to 20 characters before it is converted.
    runner.CodePage = u"437"_s;
    EXPECT_EQ(run(u"<%REPORT CATEGORIES,cat.txt,1,1><%REPORT FISCALNUMBER,sub\\fn.txt>"_s), FiscalJobDone);
    EXPECT_EQ(fileBytes(u"cat.txt"_s),
        "  1," + ConvertCodePage(u"ΓΑΛΑ"_s.leftJustified(20), CodePageDosGreek) + "\r\n");
    EXPECT_EQ(fileBytes(u"sub/fn.txt"_s), "ABC12345678\r\n");
}

TEST_F(JobRunnerTest, AnExportThatCannotBeWrittenEndsTheJob)
{
    // An ordinary file stands where the export needs a folder. The target is inside the export
    // folder, so its name is accepted and it is the creation that fails.
    writeFile(u"blocker"_s, "a file, not a folder");
    const QString target = QDir(folder()).filePath(u"blocker/x8.txt"_s);
    EXPECT_EQ(run(u"<%REPORT X8,"_s + target + u"><%XREPORT>"_s), FiscalJobSyntaxError);
    // The notice about the file comes first, then the general syntax error. The operator is not
    // offered a repeat, and the rest of the job is dropped.
    ASSERT_EQ(runner.notices.size(), 2);
    EXPECT_EQ(runner.notices.at(0), u"H δημιουργία του αρχείου "_s + target + u" απέτυχε"_s);
    EXPECT_TRUE(runner.notices.at(1).startsWith(u"Συντακτικό σφάλμα"_s));
    EXPECT_FALSE(driver.calls.contains(u"PrintXReport"_s));
}

TEST_F(JobRunnerTest, ProgrammingFilesProgramEveryLine)
{
    // The name is given as Windows Greek bytes. Empty lines and lines of blanks are skipped, and
    // the last line counts although no line end follows it: two articles are programmed from four
    // lines.
    writeFile(u"plu.txt"_s, "12,\xc3\xc1\xcb\xc1,1,1.10,,0\r\n\r\n   \r\n13,X,2,2.5,,1");
    EXPECT_EQ(run(u"<%PROGRAM PLU,plu.txt>"_s), FiscalJobDone);
    ASSERT_EQ(driver.programmedPlus.size(), 2);
    EXPECT_EQ(driver.programmedPlus.at(0).Description, u"ΓΑΛΑ"_s);
    EXPECT_EQ(driver.programmedPlus.at(1).PluNumber, 13);
    EXPECT_EQ(driver.programmedPlus.at(1).PluFlags, 1);

    writeFile(u"dep.txt"_s, "1,ΑΛΛΑ\n2,x\r");
    EXPECT_EQ(run(u"<%PROGRAM DEPARTMENT,dep.txt>"_s), FiscalJobDone);
    EXPECT_EQ(driver.programmedDepartments.size(), 1); // LF alone does not end a line: "ΑΛΛΑ2" is its name
}

TEST_F(JobRunnerTest, AMissingProgrammingFileIsNamed)
{
    EXPECT_EQ(run(u"<%PROGRAM PLU,missing.txt>"_s), FiscalJobSyntaxError);
    ASSERT_EQ(runner.notices.size(), 2);
    // The notice shows the name as the job wrote it, without the export folder in front.
    EXPECT_EQ(runner.notices.at(0), u"Δεν βρέθηκε το αρχείο :missing.txt"_s);
    EXPECT_TRUE(runner.notices.at(1).endsWith(u"(PROGRAM PLU,missing.txt)"_s));
}

TEST_F(JobFilesTest, FileNamesAreTakenUnderTheExportFolder)
{
    EXPECT_EQ(FiscalJobFilePath(u"a\\b\\c.txt"_s, QString()), QDir(folder()).filePath(u"a/b/c.txt"_s));
    // The sub-folder goes between the folder part of the name and the file itself: a\c.txt with
    // sub becomes a/sub/c.txt, not sub/a/c.txt.
    EXPECT_EQ(FiscalJobFilePath(u"a\\c.txt"_s, u"sub"_s), QDir(folder()).filePath(u"a/sub/c.txt"_s));
    // An absolute name is taken when it lies in the export folder.
    EXPECT_EQ(FiscalJobFilePath(folder() + u"/x/c.txt"_s, QString()), QDir(folder()).filePath(u"x/c.txt"_s));
    EXPECT_EQ(FiscalJobFilePath(u"a/../c.txt"_s, QString()), QDir(folder()).filePath(u"c.txt"_s));
    // Names that lead out of the folder, or name the folder itself, have no path.
    const QTemporaryDir elsewhere;
    // The names cover a full path elsewhere, climbing with either kind of slash, a sub-folder that
    // climbs (c.txt with ../..), and names that end at the folder itself. The one without a slash
    // after folder() is a neighbour whose path merely begins with the same characters, so
    // comparing the start of the text is not enough.
    for (const QString &outside : { QDir(elsewhere.path()).filePath(u"x/c.txt"_s), u"../c.txt"_s, u"a\\..\\..\\c.txt"_s, u"c.txt"_s,
             QString(folder() + u"x/c.txt"_s), QString(), u"."_s, u"a/.."_s }) {
        const QString subFolder = outside == u"c.txt"_s ? u"../.."_s : QString();
        EXPECT_EQ(FiscalJobFilePath(outside, subFolder), std::nullopt) << outside.toStdString();
    }
}

// A symbolic link inside the export folder is followed: a name through one that
// leads out of the folder, or to nothing, has no path; one that stays inside is taken.
TEST_F(JobFilesTest, NamesThroughLinksThatLeaveTheFolderHaveNoPath)
{
    ASSERT_TRUE(QDir(folder()).mkpath(u"jobs/inner"_s));
    ASSERT_TRUE(QDir(folder()).mkdir(u"elsewhere"_s));
    // Moves the export folder one level down, so that "elsewhere" is outside it and yet removed
    // with the temporary folder. TearDown restores the variable as it was before SetUp.
    qputenv("HESTOVA_FISCAL_JOB_FOLDER", QDir(folder()).filePath(u"jobs"_s).toUtf8());
    const QString jobs = QDir(folder()).filePath(u"jobs"_s);
    ASSERT_TRUE(QFile::link(QDir(folder()).filePath(u"elsewhere"_s), jobs + u"/out"_s));
    ASSERT_TRUE(QFile::link(QDir(folder()).filePath(u"elsewhere/c.txt"_s), jobs + u"/c.txt"_s));
    ASSERT_TRUE(QFile::link(QDir(folder()).filePath(u"gone/x"_s), jobs + u"/dangling"_s));
    ASSERT_TRUE(QFile::link(jobs + u"/inner"_s, jobs + u"/in"_s));

    // In out/new/d.txt the folder "new" does not exist yet, so the link has to be noticed in the
    // part of the path that does. Nothing is ever created behind c.txt and dangling; such links
    // are refused as well, since writing through them could create the target.
    for (const QString &name : { u"out/c.txt"_s, u"out/new/d.txt"_s, u"c.txt"_s, u"dangling/d.txt"_s, u"dangling"_s })
        EXPECT_EQ(FiscalJobFilePath(name, QString()), std::nullopt) << name.toStdString();
    // The path returned keeps the link's own name and does not replace it with the link's target.
    EXPECT_EQ(FiscalJobFilePath(u"in/d.txt"_s, QString()), jobs + u"/in/d.txt"_s);
    EXPECT_EQ(FiscalJobFilePath(u"inner/new/d.txt"_s, QString()), jobs + u"/inner/new/d.txt"_s);
}

TEST_F(JobRunnerTest, FilesOutsideTheExportFolderAreNeitherWrittenNorDeletedNorRead)
{
    // The export folder one level down, so that "../" names a place the test owns.
    qputenv("HESTOVA_FISCAL_JOB_FOLDER", QDir(folder()).filePath(u"jobs"_s).toUtf8());
    ASSERT_TRUE(QDir(folder()).mkdir(u"jobs"_s));
    writeFile(u"outside.txt"_s, "keep");
    writeFile(u"jobs/plu.txt"_s, "12,MILK,1,1.10,,0");
    const QString outside = QDir(folder()).filePath(u"outside.txt"_s);
    // Three exports and one command that reads a file, each tried with a climbing name in both
    // slash styles and with a full path.
    for (const QString &command : { u"REPORT FISCALNUMBER"_s, u"REPORT PLU"_s, u"REPORT ZNO"_s, u"PROGRAM PLU"_s }) {
        for (const QString &name : { u"../outside.txt"_s, u"a\\..\\..\\outside.txt"_s, outside }) {
            runner.notices.clear();
            const QString job = u"<%"_s + command + u","_s + name + u"><%XREPORT>"_s;
            EXPECT_EQ(run(job), FiscalJobSyntaxError) << job.toStdString();
            ASSERT_EQ(runner.notices.size(), 2) << job.toStdString();
            EXPECT_EQ(runner.notices.at(0), u"Το αρχείο "_s + name + u" δεν βρίσκεται στον φάκελο των εργασιών"_s);
            // Checked after each job: an export that removed or emptied the old file before
            // refusing the name would show here.
            EXPECT_EQ(fileBytes(u"outside.txt"_s), "keep") << job.toStdString();
        }
    }
    EXPECT_FALSE(driver.calls.contains(u"PrintXReport"_s));
    EXPECT_TRUE(driver.programmedPlus.isEmpty());

    // Inside the folder the same commands work.
    Planted(driver, &TPosDriverFields::FiscalNumber) = u"ABC12345678"_s;
    // Where the path ends is what counts: ../jobs/fn.txt leaves the folder, comes back and is
    // accepted.
    EXPECT_EQ(run(u"<%REPORT FISCALNUMBER,../jobs/fn.txt><%PROGRAM PLU,plu.txt>"_s), FiscalJobDone);
    EXPECT_EQ(fileBytes(u"jobs/fn.txt"_s), "ABC12345678\r\n");
    EXPECT_EQ(driver.programmedPlus.size(), 1);
}

// A thread swaps a sub-folder of the export folder with a link to a folder outside
// it (an atomic exchange of the two names, over and over) while jobs export into
// that sub-folder: no export lands outside, whatever moment the swap hits. Exports
// that meet the link are refused; the others are written inside.
TEST_F(JobRunnerTest, ALinkSwappedInWhileExportingLeadsNowhere)
{
    qputenv("HESTOVA_FISCAL_JOB_FOLDER", QDir(folder()).filePath(u"jobs"_s).toUtf8());
    ASSERT_TRUE(QDir(folder()).mkpath(u"jobs/sub"_s));
    ASSERT_TRUE(QDir(folder()).mkdir(u"outside"_s));
    const QByteArray sub = QFile::encodeName(QDir(folder()).filePath(u"jobs/sub"_s));
    const QByteArray swap = QFile::encodeName(QDir(folder()).filePath(u"jobs/swap"_s));
    // To begin with, "sub" is the real folder and "swap" the link to the outside. Each exchange
    // turns the two round.
    ASSERT_TRUE(QFile::link(QDir(folder()).filePath(u"outside"_s), QFile::decodeName(swap)));

    // Both are shared by the two threads, hence atomic.
    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        while (!stop) {
            // RENAME_EXCHANGE swaps both names in one step, so at no moment is "sub" missing. An
            // export therefore meets either the real folder or the link, which is the case under
            // test.
            if (::renameat2(AT_FDCWD, sub.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    constexpr int Exports = 3000;
    Planted(driver, &TPosDriverFields::FiscalNumber) = u"ABC12345678"_s;
    int written = 0;
    for (int i = 0; i < Exports; ++i) {
        // Each export gets a file name of its own, so the number of files can be compared with the
        // number of successful jobs.
        if (run(u"<%REPORT FISCALNUMBER,sub/f"_s + QString::number(i) + u".txt>"_s) == FiscalJobDone)
            ++written;
    }
    // The thread has to be finished before the folders are examined, or the names could still
    // change under the counts. It also uses local variables by reference, so it must end before
    // they do.
    stop = true;
    swapper.join();

    const int outside = int(QDir(QDir(folder()).filePath(u"outside"_s)).entryList(QDir::Files | QDir::Hidden).size());
    // After an odd number of swaps the real folder is called "swap", after an even number "sub";
    // the one that is no link is counted.
    const QString real = QFileInfo(QFile::decodeName(sub)).isSymLink() ? QFile::decodeName(swap) : QFile::decodeName(sub);
    const int inside = int(QDir(real).entryList(QDir::Files | QDir::Hidden).size());
    std::printf("%d exports, %d swaps: %d written inside, %d refused, %d outside\n", Exports, swaps.load(), inside,
                Exports - written, outside);
    // Without a single swap, or without a single successful export, the counts below would prove
    // nothing.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_EQ(outside, 0);
    // Equality works both ways: each job reported as done left its file, and the refused ones left
    // nothing behind, hidden files included.
    EXPECT_EQ(inside, written);
    EXPECT_GT(written, 0);
}

// Uses the test device driver instead of the recording double, so a complete receipt goes through
// real driver code. The amounts agree: 2 x 1.10 = 2.20 is sold and 2.20 is paid. The only notice
// is the one asked for with ShowDoneMessage.
TEST_F(JobFilesTest, JobsRunOnTheTestDevice)
{
    TTestPosDM device;
    device.SetVatRates({ 0.0, 24.0 });
    EditDepartments(device)->resize(2);
    EditDepartments(device)[1].VatIndex = 1;
    TestJobRunner runner(&device);
    runner.JobText = u"<%OPEN RECEIPT><%SALE ITEM,ΓΑΛΑ,,2,1.10,2.20,Α,1><%PAYMENT,2.20,1><%CLOSE RECEIPT>"_s;
    runner.ShowDoneMessage = true;
    EXPECT_EQ(runner.RunJobText(), FiscalJobDone);
    EXPECT_EQ(runner.notices, QStringList { u"Η εντολή εκτελέσθηκε"_s });
}

} // namespace
