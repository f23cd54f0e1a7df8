/*
 * Checks the way from database rows to accounting files: documents and payments are inserted,
 * BuildGlArticles turns them into article lines, and WriteExportFiles or the export window writes
 * them out. The base fixture creates the VAT codes, account and series that the documents refer
 * to, so it has to run before any document is inserted. The window tests drive the real form with
 * scripted answers to its message boxes. They check the file, the stored settings and whether the
 * window stays open, for runs that succeed and runs that fail.
 */
#include <connectors/gl/GlArticleQueries.h>
#include <connectors/gl/GlExportFiles.h>
#include <connectors/gl/GlPrnFrm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLineEdit>
#include <QPointer>

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Documents of a retail series with its GL settings, VAT accounts and one party.
class GlQueriesTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // VAT code Q has the rates 24 and 17, each with its own sales and VAT accounts in the next
        // insert. The tests expect the pair for 24: 70.00.24 and 54.00.24.
        exec("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (901, 'Q', 24, 17)");
        exec("INSERT INTO VATGLREF (VAT_ID, VG_SALE, VG_VATSALE, VG_SALE2, VG_VATSALE2) "
             "VALUES (901, '70.00.24', '54.00.24', '70.02.17', '54.02.17')");
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_GLCODE, ACC_VATFLAG, ACC_AFM) "
             "VALUES (901, 'C901', 1, 'ΠΕΛΑΤΗΣ', '30-00-0901', 1, '123456789')");
        // The three series differ in what the tests need: 901 gives one article per document, 902
        // is marked for daily totals and has a description, and 903 has transaction code 0 and is
        // left out of the export.
        exec("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_GLTRCODE, DS_GLTRPRT1, DS_GLVATPRT1, DS_GLMASK) "
             "VALUES (901, 'ΤΔΑ', 0, 7, '[C]', '[D]', '')");
        exec("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_GLTRCODE, DS_GLTRPRT1, DS_GLVATPRT1, DS_GLDAILY2, DS_GLDESC) "
             "VALUES (902, 'ΛΙΑ', 0, 8, '[C]', '[D]', 'T', 'ΛΙΑΝΙΚΗ')");
        exec("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_GLTRCODE) VALUES (903, 'ΧΩΡ', 0, 0)");
    }
    void exec(const char *sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, QString::fromUtf8(sql));
        // Commits at once but keeps the transaction usable, so the rows are visible to other
        // transactions and the next statement can follow directly.
        DataMod->IBTransaction.commitRetaining();
    }
    // A sale line: gross and net at a VAT code and rate (the test rate unless given).
    struct SaleLine
    {
        double gross;
        double net;
        // The defaults let a test write {12.4, 10.0} for a line at code Q and 24 percent; only a
        // second rate needs all four values.
        const char *vatCode = "Q";
        double rate = 24;
    };
    // A document with one item line per sale line.
    void document(int id, int series, const char *number, const QDate &date, std::initializer_list<SaleLine> lines)
    {
        // The header totals are summed from the lines, so RECEIPT and ITEMSALE always agree for a
        // document made here.
        double gross = 0, net = 0;
        for (const SaleLine &l : lines) {
            gross += l.gross;
            net += l.net;
        }
        fb::ExecuteWrite(DataMod->IBTransaction,
                       QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                                      "RC_STATE, RC_VALUE, RC_TOTNV1, RC_VATFLAG, PA_ID, REC_VERSION) VALUES (:ID, 1, :D, "
                                      "'10:00', 0, :DS, :NO, 901, 0, :G, :N, 1, 1, 1)"),
                       {{QStringLiteral("ID"), id}, {QStringLiteral("D"), date}, {QStringLiteral("DS"), series},
                        {QStringLiteral("NO"), QString::fromUtf8(number)}, {QStringLiteral("G"), gross}, {QStringLiteral("N"), net}});
        // The line id is ten times the document id plus a counter from 1, so document 21 gets 211
        // and 212. Beyond ten lines the ids would run into those of the next document.
        int line = 0;
        for (const SaleLine &l : lines)
            fb::ExecuteWrite(DataMod->IBTransaction,
                           QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_VALUE, IS_NETVALUE, VAT_CODE, "
                                          "VAT_DATA, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES (:IS, :ID, 1, :G, :N, :V, "
                                          ":R, :D, '10:00', 901, 1)"),
                           {{QStringLiteral("IS"), id * 10 + ++line}, {QStringLiteral("ID"), id},
                            {QStringLiteral("G"), l.gross}, {QStringLiteral("N"), l.net},
                            {QStringLiteral("V"), QString::fromLatin1(l.vatCode)}, {QStringLiteral("R"), l.rate},
                            {QStringLiteral("D"), date}});
        DataMod->IBTransaction.commitRetaining();
    }
    // Sets the file type, the overall switch and the date range; the rest of the run keeps its
    // defaults. Documents must be inserted before the call, because the builder returned already
    // holds the lines.
    TGlArticleBuilder build(TGlFileType type, bool overall, const QDate &from, const QDate &to)
    {
        TGlExportRun run;
        run.FileType = type;
        run.GlOverall = overall;
        run.From = from;
        run.To = to;
        return BuildGlArticles(DataMod->IBTransaction, run);
    }
};

TEST_F(GlQueriesTest, ADocumentGivesItsPartyNetAndVatLinesWithinTheDateRange)
{
    const QDate day(2026, 3, 5);
    document(1, 901, "581", day, {{12.4, 10.0}});
    // One day after the range, which begins and ends on the same day, so this document must not
    // appear.
    document(2, 901, "582", day.addDays(1), {{12.4, 10.0}});
    document(3, 903, "1", day, {{12.4, 10.0}}); // a series without a transaction code
    const TGlArticleBuilder builder = build(TGlFileType::Kef, false, day, day);
    const auto &lines = builder.Lines();
    // Three lines from one document: the party with the gross amount, the sale with the net and
    // the VAT with the difference.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].GTM_GLCODE, QStringLiteral("30-00-0901"));
    EXPECT_EQ(lines[0].GTM_DOC, QStringLiteral("ΤΔΑ581   "));
    EXPECT_DOUBLE_EQ(*lines[0].DEBIT, 12.4);
    EXPECT_EQ(lines[1].GTM_GLCODE, QStringLiteral("70.00.24"));
    EXPECT_DOUBLE_EQ(*lines[1].CREDIT, 10.0);
    EXPECT_EQ(lines[2].GTM_GLCODE, QStringLiteral("54.00.24"));
    // 12.4 minus 10.0 is not exactly 2.4 in binary, hence the tolerance.
    EXPECT_NEAR(*lines[2].CREDIT, 2.4, 1e-9);
    EXPECT_TRUE(builder.Customers().empty());
}

// The stored nets add up to 4.84 + 3.23 = 8.07, but the total is split afresh: 10.00 / 1.24 rounds
// to 8.06 and leaves 1.94 for VAT. Expecting 8.06 tells the two ways apart.
TEST_F(GlQueriesTest, TheDailyTotalOfASeriesTakesItsVatFromTheGrossTotal)
{
    const QDate day(2026, 3, 5);
    document(11, 902, "1", day, {{6.0, 4.84}});
    document(12, 902, "2", day, {{4.0, 3.23}});
    const TGlArticleBuilder builder = build(TGlFileType::EpsilonC, true, day, day);
    const auto &lines = builder.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].GTM_COMMENT, QStringLiteral("ΛΙΑΝΙΚΗ(05/03/2026)"));
    EXPECT_EQ(lines[0].GTM_DOC, QStringLiteral("ΛΙΑ      "));
    // The daily line carries the id of the later of the two documents.
    EXPECT_EQ(lines[0].id, 12);
    EXPECT_DOUBLE_EQ(*lines[0].DEBIT, 10.0);
    EXPECT_DOUBLE_EQ(*lines[1].CREDIT, 8.06);
    EXPECT_DOUBLE_EQ(*lines[2].CREDIT, 1.94);
    ASSERT_EQ(builder.Customers().size(), 1u);
    EXPECT_EQ(builder.Customers()[0].AFM, QStringLiteral("123456789"));
}

// A day of the retail series whose documents sell at two VAT rates: the documents
// file of type 5 gives each rate's lines that rate's own net and VAT.
class GlDailyRatesTest : public GlQueriesTest, public ::testing::WithParamInterface<bool>
{
};

// The parameter is the overall switch, and the amounts give the same result either way. Code Q has
// gross 4.96, net 4.00 and VAT 0.96; code R has 1.13, 1.00 and 0.13.
TEST_P(GlDailyRatesTest, EachRateOfTheDailyArticleCarriesItsOwnVat)
{
    exec("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (902, 'R', 13, 9)");
    exec("INSERT INTO VATGLREF (VAT_ID, VG_SALE, VG_VATSALE) VALUES (902, '70.00.13', '54.00.13')");
    const QDate day(2026, 3, 5);
    document(21, 902, "1", day, {{2.48, 2.00}, {1.13, 1.00, "R", 13}});
    document(22, 902, "2", day, {{2.48, 2.00}});
    const TGlArticleBuilder builder = build(TGlFileType::EpsilonC, GetParam(), day, day);
    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("docs.csv"));
    WriteExportFiles(TGlFileType::EpsilonC, builder.Lines(), builder.Customers(), docs, dir.filePath(QStringLiteral("acc.csv")));
    QFile file(docs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = file.readAll().split('\n');
    ASSERT_EQ(records.size(), 7); // two rates of three lines, and the end
    auto number = [](const QByteArray &field) { return QString::fromLatin1(field).replace(u',', u'.').toDouble(); };
    QMap<QByteArray, double> vatOfRate;
    for (int rate = 0; rate < 2; ++rate) {
        SCOPED_TRACE(rate);
        QList<QList<QByteArray>> lines;
        for (int i = 0; i < 3; ++i)
            lines << records[rate * 3 + i].trimmed().split(';');
        ASSERT_EQ(lines[2].size(), 15);
        // Counting from 0, field 8 is the net, 9 the VAT, 10 the account and 12 the line's own
        // amount. On the first line of a rate that amount is the party's gross.
        const double gross = number(lines[0][12]);
        const double net = number(lines[0][8]);
        const double vat = number(lines[0][9]);
        for (const auto &fields : lines) {
            EXPECT_EQ(fields[8], lines[0][8]);
            EXPECT_EQ(fields[9], lines[0][9]);
        }
        // Without this check, fields that all read as 0 would pass the sums below.
        EXPECT_GT(vat, 0);
        EXPECT_NEAR(net + vat, gross, 1e-9);
        EXPECT_NEAR(vat, number(lines[2][12]), 1e-9); // the rate's VAT line
        vatOfRate.insert(lines[2][10], vat);
    }
    // QMap returns its keys sorted, so the comparison does not depend on which rate the file lists
    // first.
    ASSERT_EQ(vatOfRate.keys(), (QList<QByteArray>{"54.00.13", "54.00.24"}));
    EXPECT_NEAR(vatOfRate["54.00.24"], 0.96, 1e-9);
    EXPECT_NEAR(vatOfRate["54.00.13"], 0.13, 1e-9);
    EXPECT_NEAR(vatOfRate["54.00.24"] + vatOfRate["54.00.13"], (2.48 + 1.13 + 2.48) - (2.00 + 1.00 + 2.00), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(VatFromLinesOrFromTotal, GlDailyRatesTest, ::testing::Bool());

TEST_F(GlQueriesTest, TheDateFilterBindsItsDatesWhereverTheMarkerStands)
{
    const QString sql = ApplyGlDateFilter(QStringLiteral("SELECT 1 FROM RECEIPT RC WHERE 1=1 /*dateflt*/ AND 2=2 /*DATEFLT*/"));
    // Both spellings of the marker are replaced, each by a condition that uses the first date
    // once, hence two occurrences.
    EXPECT_EQ(sql.count(QStringLiteral(":GLDATE1")), 2);
    EXPECT_FALSE(sql.contains(QStringLiteral("DATEFLT"), Qt::CaseInsensitive));
}

// The export window over the same fixture, its message boxes answered and logged.
class GlExportWindowTest : public GlQueriesTest
{
protected:
    void TearDown() override
    {
        // The pointer is null if the window has already deleted itself, and deleting null does
        // nothing. Deferred deletions are flushed next, while the scripted answers and the
        // database still exist; the base teardown comes last.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        GlQueriesTest::TearDown();
    }
    TArticlePrintForm &open()
    {
        window = new TArticlePrintForm;
        window->show();
        // Lets the show event and other pending events run before a test touches the controls.
        QApplication::processEvents();
        return *window;
    }

    TScriptedAnswers answers{mrOk};
    QPointer<TArticlePrintForm> window;
    QTemporaryDir dir;
};

TEST_F(GlExportWindowTest, ARunWritesTheFileStoresTheChoicesAndCloses)
{
    document(1, 901, "581", QDate(2026, 3, 5), {{12.4, 10.0}});
    TArticlePrintForm &form = open();
    // A database that never stored the names proposes files in the home folder.
    EXPECT_EQ(form.FileNameEdit->text(), QDir::home().filePath(QStringLiteral("GTemp")));
    EXPECT_EQ(form.AccFileNameEdit->text(), QDir::home().filePath(QStringLiteral("GTemp")));
    EXPECT_TRUE(form.ExportSale->isChecked());
    EXPECT_FALSE(form.ExportPayment->isChecked());
    form.grab().save(ProgramFolder() + QStringLiteral("/h81a-articleprint.png"));
    form.DateTimePicker1->setDate(QDate(2026, 3, 1));
    form.DateTimePicker2->setDate(QDate(2026, 3, 31));
    // Index 0 gives the Kef format, which the size check below relies on: three lines of 74 bytes.
    form.FileTypeCbox->setCurrentIndex(0);
    form.FileNameEdit->setText(dir.filePath(QStringLiteral("kef.dat")));
    EXPECT_TRUE(form.BtnOKClick());
    // Handles the events that closing the window may have posted, before its state is checked.
    QApplication::processEvents();
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("kef.dat"))).size(), 3 * 74);
    // The row reads -1 in the failing test below, so 0 here is the index stored by this run.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_GL_INDEX'")).toInt(), 0);
    // Closing may delete the window or merely hide it; both count as closed.
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(GlExportWindowTest, AFailingRunShowsTheErrorKeepsTheWindowAndStoresNothing)
{
    document(1, 901, "581", QDate(2026, 3, 5), {{12.4, 10.0}});
    // A pay mode without a transaction code gives lines whose code is not a number.
    exec("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID, PM_GLCODE, REC_VERSION) VALUES (901, 901, 'ΜΕΤΡΗΤΑ', 1, '38.00', 1)");
    exec("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, REC_VERSION) "
         "VALUES (901, 1, 1, 1, 901, 12.4, DATE '2026-03-05', '10:00', 901, 1)");
    TArticlePrintForm &form = open();
    form.DateTimePicker1->setDate(QDate(2026, 3, 5));
    form.DateTimePicker2->setDate(QDate(2026, 3, 5));
    form.FileTypeCbox->setCurrentIndex(0);
    form.ExportPayment->setChecked(true);
    form.FileNameEdit->setText(dir.filePath(QStringLiteral("kef.dat")));
    // The click reports failure by returning false, and the error reaches the user as a single
    // message box.
    EXPECT_FALSE(form.BtnOKClick());
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("κωδικός κίνησης"))) << qPrintable(answers.Texts().first());

    // Without payments the lines convert again, so the second attempt gets as far as the file and
    // fails on the missing folder.
    form.ExportPayment->setChecked(false);
    form.FileNameEdit->setText(dir.filePath(QStringLiteral("none/none/kef.dat")));
    EXPECT_FALSE(form.BtnOKClick());
    // The log keeps the texts of both attempts, so the second box brings the count to 2.
    EXPECT_EQ(answers.Texts().size(), 2);
    QApplication::processEvents();
    ASSERT_TRUE(window && window->isVisible());
    // Both settings still hold the values from before the two failed attempts.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_GL_INDEX'")).toInt(), -1);
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'EXPORTARTICLE_NOPAYMENT'")).toString(),
              QStringLiteral("F"));
}

// A pay mode with accounts but no transaction code, in a run of every file type.
class GlExportSettingsTest : public GlExportWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(GlExportSettingsTest, APayModeWithoutTransactionCodeIsNamedAndNoFileIsWritten)
{
    document(1, 901, "581", QDate(2026, 3, 5), {{12.4, 10.0}});
    exec("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID, PM_GLCODE, REC_VERSION) VALUES (901, 901, 'ΜΕΤΡΗΤΑ', 1, '38.00', 1)");
    exec("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID, PM_GLCODE, PM_GLTRCODE, REC_VERSION) "
         "VALUES (902, 902, 'ΚΑΡΤΑ', 1, '38.03', 5, 1)");
    // The first payment uses the pay mode that has a transaction code, the second the one that
    // lacks it. The message must name 901 and not mention the complete one.
    exec("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, REC_VERSION) "
         "VALUES (901, 1, 1, 1, 902, 2.4, DATE '2026-03-05', '10:00', 901, 1)");
    exec("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, REC_VERSION) "
         "VALUES (902, 1, 1, 1, 901, 10, DATE '2026-03-05', '10:00', 901, 1)");
    TArticlePrintForm &form = open();
    form.DateTimePicker1->setDate(QDate(2026, 3, 5));
    form.DateTimePicker2->setDate(QDate(2026, 3, 5));
    form.FileTypeCbox->setCurrentIndex(GetParam());
    form.ExportPayment->setChecked(true);
    // Both paths are valid for every file type, so the missing code is the only reason for the run
    // to fail.
    form.FileNameEdit->setText(dir.filePath(QStringLiteral("docs.csv")));
    form.AccFileNameEdit->setText(dir.filePath(QStringLiteral("acc.csv")));
    EXPECT_FALSE(form.BtnOKClick());
    ASSERT_EQ(answers.Texts().size(), 1);
    const QString message = answers.Texts().first();
    EXPECT_TRUE(message.contains(QStringLiteral("Ο τρόπος πληρωμής 901 'ΜΕΤΡΗΤΑ' έχει λογαριασμό λογιστικής αλλά του λείπει "
                                                "ο κωδικός κίνησης")))
        << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("ΚΑΡΤΑ"))) << qPrintable(message);
    // The folder must be empty even for types that write two files: the setting is reported before
    // any output stays on disk.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The upper bound is exclusive, so the indexes run from 0 to 5, one for each entry tested in the
// file type list.
INSTANTIATE_TEST_SUITE_P(FileTypes, GlExportSettingsTest, ::testing::Range(0, 6));
