/*
 * Runs the print engine on small forms and checks what leaves it: raw bytes for a text printer, a
 * row in FISCALPRINTJOB for a fiscal one, a PDF file in _Invoices, or a message and no output. A
 * test fills the database first, then prints through the installed handlers or asks the engine
 * directly, in the order Begin, BindRecord, Reference. In the forms, lines starting with # divide
 * the sections, @1 stands for the first formula, and &n for an entry that Reference looks up for
 * the bound record.
 */
#include "printformfixture.h"

#include <printforms/engine/PrintFormsRegistration.h>

#include <items/labels/PrintVForm.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The Greek letters come out as TDA000042 in job titles and file names, while the printed text
// keeps them.
const QString Title = QStringLiteral("ΤΔΑ000042");

// Gives back just standard output. A program that does not start, or is not done after 60 seconds,
// raises nothing here; the caller's comparison then fails on the missing text.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintFormEngineTest : public PrintFormTest
{
protected:
    // The hook members are built before SetUp runs, so they hold the earlier handlers by the time
    // these are replaced.
    void SetUp() override
    {
        PrintFormTest::SetUp();
        InstallPrintFormsHooks();
    }

    // Printer 0 and form 0 take those of the document's series. The false makes it an unprepared
    // print, which needs no BeginVFormPrint before it.
    bool print(int kind, int rcId, int printerId, int formId)
    {
        return PrintVForm({&DataMod->IBTransaction, kind, rcId, false, Title, formId, printerId, 7});
    }

    static int jobCount() { return value(QStringLiteral("SELECT COUNT(*) FROM FISCALPRINTJOB")).toInt(); }

    const TScopedHook<TPrintVFormHandler> m_print{PrintVFormHandler()};
    const TScopedHook<TBeginVFormPrintHandler> m_begin{BeginVFormPrintHandler()};
    const TScopedHook<TEndVFormPrintHandler> m_end{EndVFormPrintHandler()};
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature{PrintVFormForFeatureHandler()};
};

// The total line adds the quantities 1 + 3 + 1 = 5, and its 7.33 agrees with the line amounts
// without VAT: 8.00 / 1.24 = 6.45 and 1.00 / 1.13 = 0.88.
TEST_F(PrintFormEngineTest, DocumentFormShowsHeaderLinesAndTotals)
{
    const QString text = renderDocument(1, 1, 1);
    EXPECT_EQ(engine().LineCount(), 3);
    EXPECT_EQ(engine().PaymentCount(), 2);
    EXPECT_EQ(text, QStringLiteral("ΤΔΑ000042 33333\r\n"
                                   "Είδος 7   1     2.00\r\n"
                                   "Είδος 7   3     6.00\r\n"
                                   "Είδος 8   1     1.00\r\n"
                                   "ΣΥΝΟΛΟ   5    7.33\r\n"));
}

// The two zips differ, so a lookup that took the wrong one of two equally named result columns
// would show up here.
TEST_F(PrintFormEngineTest, ResultColumnsAreNamedByTheRepeatRule)
{
    ASSERT_TRUE(engine().Begin(&DataMod->IBTransaction, 1, 0, 0, QString(), false));
    ASSERT_TRUE(engine().BindRecord(1, 7));
    FormulaValue value;
    int offset = 0;
    int context = 0;
    // The delivery account's zip and the customer's.
    engine().Reference(88, 0, QString(), value, offset, context);
    EXPECT_EQ(value.text, QStringLiteral("33333"));
    engine().Reference(58, 0, QString(), value, offset, context);
    EXPECT_EQ(value.text, QStringLiteral("11111"));
    engine().Reference(81, 0, QString(), value, offset, context);
    EXPECT_EQ(value.text, QStringLiteral("C2"));
}

// Kind 5 joins the two lines of item 7: quantity 1 + 3 = 4, amount 2.00 + 6.00 = 8.00. The total
// line stays the same as in kind 1.
TEST_F(PrintFormEngineTest, GroupedLinesMergeEqualConsecutiveLines)
{
    const QString text = renderDocument(5, 1, 1);
    EXPECT_EQ(engine().LineCount(), 2);
    EXPECT_EQ(text, QStringLiteral("ΤΔΑ000042 33333\r\n"
                                   "Είδος 7   4     8.00\r\n"
                                   "Είδος 8   1     1.00\r\n"
                                   "ΣΥΝΟΛΟ   5    7.33\r\n"));
}

// LOOP evaluates &252 once per payment and joins the results on one line. The second formula has
// the same &252 outside a loop, where no payment is chosen, so its line stays empty.
TEST_F(PrintFormEngineTest, PaymentEntriesFollowTheLoopCounter)
{
    exec(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID) VALUES (12, 5, 'Κάρτα', 42)"));
    exec(QStringLiteral("UPDATE PAYMENT SET PM_ID = 12 WHERE PT_ID = 2"));
    addForm(2, 1, {"#", "@1", "@2", "#", "#", "#", "#"}, {"LOOP(&250,&252)", "&252"});
    EXPECT_EQ(renderDocument(1, 1, 2), QStringLiteral("ΜετρητάΚάρτα\r\n\r\n"));
}

struct EntryCase
{
    int number;
    double expected;
};

class LineEntryTest : public PrintFormEngineTest, public ::testing::WithParamInterface<EntryCase>
{
};

// One line at 12.40 with 24 % VAT included: 12.40 / 1.24 = 10.00 net.
TEST_P(LineEntryTest, PriceIncludingVatSplitsIntoNetAndTotal)
{
    addDocument(2, {{70, 1, 12.40, "1"}});
    const FormulaValue value = reference(1, 2, GetParam().number);
    EXPECT_EQ(value.kind, FormulaValue::Number);
    EXPECT_NEAR(value.number, GetParam().expected, 0.00001);
}

// 999 is a number without an entry; it must read as the number 0 instead of failing.
INSTANTIATE_TEST_SUITE_P(Entries, LineEntryTest,
                         ::testing::Values(EntryCase{214, 10.00}, EntryCase{215, 12.40}, EntryCase{216, 24},
                                           EntryCase{210, 10}, EntryCase{211, 12.40}, EntryCase{213, 0},
                                           EntryCase{999, 0}));

// 25 lines at 10 per page need 3 pages, and &109 prints that count on each line. The last page is
// filled up with blank lines, so 30 line ends come out for 25 lines.
TEST_F(PrintFormEngineTest, PageCountFollowsTheLinesPerPage)
{
    std::vector<Line> lines(25, Line{70, 1, 1.00, "1"});
    addDocument(3, lines);
    addForm(2, 1, {"#", "#(10)", "@1", "#", "#", "#"}, {"&109"});
    const QString text = renderDocument(1, 3, 2);
    EXPECT_EQ(engine().LineCount(), 25);
    EXPECT_EQ(text.count(QStringLiteral("3\r\n")), 25);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 30);
}

// Pages are padded to the number the form states, so 100000000 would write that many lines. The
// limit of 999 leaves 3 lines and 996 blank ones, and the message comes once.
TEST_F(PrintFormEngineTest, RecordsPerPageAboveWhatAPageHoldsAreBoundedWithAMessage)
{
    addDocument(3, std::vector<Line>(3, Line{70, 1, 1.00, "1"}));
    addForm(2, 1, {"#", "#(100000000)", "@1", "#", "#", "#"}, {"&109"});
    const QString text = renderDocument(1, 3, 2);
    // One page of 999 passes: the three lines with the page count 1, then blank lines.
    EXPECT_EQ(text.count(QStringLiteral("1\r\n")), 3);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 999);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Η φόρμα ορίζει 100000000 εγγραφές ανά σελίδα, περισσότερες από "
                                                   "όσες χωρά μια σελίδα: τυπώνονται 999 ανά σελίδα")});
}

// `recordId` belongs to the table the kind reads: a receipt for kinds 4 and 7, another record for
// the rest. `expected` is UTF-8 and holds numbers as text too.
struct KindCase
{
    int kind;
    int recordId;
    int number;
    const char *expected;
    int lineCount;
};

class RecordKindTest : public PrintFormEngineTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(RecordKindTest, EveryRecordKindReadsItsRecord)
{
    const KindCase &c = GetParam();
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('K1', 'Κάτοχος', CURRENT_DATE)"));
    exec(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'K1' WHERE RC_ID = 1"));
    ASSERT_TRUE(engine().Begin(&DataMod->IBTransaction, c.kind, 0, 0, QString(), false));
    // The kinds that read a receipt need its position 7; the others get 0.
    ASSERT_TRUE(engine().BindRecord(c.recordId, c.kind == 1 || c.kind == 4 || c.kind == 7 ? 7 : 0));
    EXPECT_EQ(engine().LineCount(), c.lineCount);
    FormulaValue value;
    int offset = 0;
    int context = 0;
    engine().Reference(c.number, 0, QString(), value, offset, context);
    EXPECT_EQ(value.kind == FormulaValue::Number ? QString::number(value.number) : value.text,
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordKindTest,
                         ::testing::Values(KindCase{4, 1, 253, "41", 2}, KindCase{7, 1, 2, "Κάτοχος", 0},
                                           KindCase{8, 70, 1, "A7", 0}, KindCase{10, 80, 3, "80", 0},
                                           KindCase{2, 70, 1, "A7", 0}));

TEST_F(PrintFormEngineTest, FiscalType175WritesEverySignatureAmountNegative)
{
    addForm(2, 1, {"#", "#(0)", "@1_", "#", "@2", "#", "#"}, {"&215", "&500"});
    const QString text = renderDocument(1, 1, 2).trimmed();
    ASSERT_TRUE(text.startsWith(QStringLiteral("<%SL;094000001;;;;;;;175;;000042;"))) << text.toStdString();
    // Split at the semicolons, type 175 is field 8, the blank field 9 and number 000042 field 10.
    // The amounts therefore run from 11 to 20, and EUR follows at 21.
    const QStringList fields = text.split(u';');
    // The ten amounts follow type, blank and number.
    const QStringList amounts = fields.mid(11, 10);
    int negative = 0;
    for (const QString &amount : amounts) {
        EXPECT_TRUE(amount == u"0" || amount.startsWith(u'-')) << amount.toStdString();
        negative += amount.startsWith(u'-') ? 1 : 0;
    }
    // Net at 13 % (rate 1), net and VAT at 24 % (rate 2) and the value.
    EXPECT_EQ(negative, 4);
    EXPECT_EQ(fields.at(21), QStringLiteral("EUR"));
    EXPECT_EQ(fields.at(22), QStringLiteral("1"));
    EXPECT_EQ(fields.at(23), QStringLiteral("4,00"));
    // The 6.45 is the net of 8.00 at 24 %: 8.00 / 1.24.
    EXPECT_TRUE(text.contains(QStringLiteral("(24.00,-6.45,1,0)"))) << text.toStdString();
}

TEST_F(PrintFormEngineTest, TextPrinterGetsOneRawJobInItsCodePage)
{
    ASSERT_TRUE(print(1, 1, TextPrinter, 0));
    ASSERT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(rawJobs[0].Printer, QStringLiteral("TextQueue"));
    EXPECT_EQ(rawJobs[0].Title, QStringLiteral("TDA000042"));
    EXPECT_TRUE(rawJobs[0].Data.startsWith(ConvertCodePage(QStringLiteral("ΤΔΑ000042 33333\r\n"), CodePageDosGreek)));
    EXPECT_TRUE(rawJobs[0].Data.contains(ConvertCodePage(QStringLiteral("ΣΥΝΟΛΟ"), CodePageDosGreek)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrintFormEngineTest, GraphicFormOnAPrinterWithoutGraphicsPrintsRawText)
{
    // The last argument makes the form graphic. This printer cannot draw, so the engine falls back
    // to raw text and does not even create the PDF folder.
    addForm(2, 1, {"#", "ΓΡΑΦΙΚΗ", "#", "#", "#", "#"}, {}, true);
    ASSERT_TRUE(print(1, 1, TextPrinter, 2));
    ASSERT_EQ(rawJobs.size(), 1u);
    EXPECT_EQ(rawJobs[0].Data, ConvertCodePage(QStringLiteral("ΓΡΑΦΙΚΗ\r\n"), CodePageDosGreek));
    EXPECT_FALSE(QDir(ProgramFolder()).exists(QStringLiteral("_Invoices")));
}

// The queued text stays Unicode, unlike the raw job of a text printer, and no raw job is sent
// beside it.
TEST_F(PrintFormEngineTest, FiscalPrinterNameQueuesOneJobWithTheUnconvertedText)
{
    ASSERT_TRUE(print(1, 1, FiscalPrinter, 0));
    EXPECT_EQ(jobCount(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT FJ_OPER FROM FISCALPRINTJOB")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT FJ_RECID FROM FISCALPRINTJOB")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT FPR_ID FROM FISCALPRINTJOB")).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT FJ_DATA FROM FISCALPRINTJOB"))
                    .toString()
                    .startsWith(QStringLiteral("ΤΔΑ000042 33333\r\n")));
    EXPECT_TRUE(rawJobs.empty());
}

TEST_F(PrintFormEngineTest, FailedQueueInsertIsReportedAndNotPrinted)
{
    // Without the generator the queue insert fails. The print then answers false and names the
    // printer in its one message.
    exec(QStringLiteral("DROP GENERATOR FISCALPRINTJOB_SEQ"));
    EXPECT_FALSE(print(1, 1, FiscalPrinter, 0));
    EXPECT_EQ(jobCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Fiscal One")));
}

TEST_F(PrintFormEngineTest, FormFeedsMakeThreePdfPagesInTheInvoicesFolder)
{
    addForm(2, 1, {"#", "PAGE-ONE^ff", "PAGE-TWO^ff", "PAGE-THREE^ff", "#", "#", "#", "#"}, {}, true);
    ASSERT_TRUE(print(1, 1, PdfPrinter, 2));
    const QDir invoices(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")));
    const QStringList files = invoices.entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{QStringLiteral("TDA000042.pdf")});
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = run(QStringLiteral("pdftotext"), {invoices.filePath(files.first()), QStringLiteral("-")});
    // pdftotext ends each page with character 12, so three of them mean three pages: the ^ff after
    // PAGE-THREE must not open an empty fourth one.
    EXPECT_EQ(text.count(QChar(12)), 3) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("PAGE-ONE")), text.indexOf(QStringLiteral("PAGE-TWO")));
    EXPECT_LT(text.indexOf(QStringLiteral("PAGE-TWO")), text.indexOf(QStringLiteral("PAGE-THREE")));
}

TEST_F(PrintFormEngineTest, QrCodeOfTheStoredAddressDecodes)
{
    const QString url = QStringLiteral("https://mydata.example/qr?id=42");
    execWith(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_QRURL) "
                            "VALUES (1, CURRENT_DATE, CURRENT_TIME, 1, 7, :URL)"),
             {{QStringLiteral("URL"), url}});
    addForm(2, 1, {"#", "@1", "#", "#", "#", "#"}, {"&224"}, true, 400);
    ASSERT_TRUE(print(1, 1, PdfPrinter, 2));
    EXPECT_EQ(engine().QrText(), url);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "pdftoppm or zbarimg is not installed";
    const QString pdf = QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices/TDA000042.pdf"));
    const QString png = QDir(ProgramFolder()).filePath(QStringLiteral("page"));
    // -singlefile keeps the page number out of the name, so the picture is page.png, which zbarimg
    // reads next.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, png});
    const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
    EXPECT_EQ(decoded.trimmed(), QStringLiteral("QR-Code:") + url);
}

// BeginVFormPrint loads form 3 and the printer, and the calls marked as prepared reuse them, so
// both counters stay at 1 for a hundred jobs. Even labels print record 80 and odd ones 70, which
// shows that the record is still bound afresh each time.
TEST_F(PrintFormEngineTest, PreparedRunReadsFormAndPrinterOnceForAHundredLabels)
{
    addForm(3, 2, {"#", "@1 @2", "#", "#", "#", "#"}, {"&1", "&3"});
    ASSERT_TRUE(BeginVFormPrint(&DataMod->IBTransaction, 10, TextPrinter, 3, QStringLiteral("Ετικέτα"), true));
    for (int label = 0; label < 100; ++label)
        ASSERT_TRUE(PrintVForm({&DataMod->IBTransaction, 10, label % 2 ? 70 : 80, true, QStringLiteral("Ετικέτα"), 3,
                                TextPrinter, 0}));
    EXPECT_EQ(engine().FormLoads(), 1);
    EXPECT_EQ(engine().PrinterLoads(), 1);
    EndVFormPrint();
    ASSERT_EQ(rawJobs.size(), 100u);
    EXPECT_EQ(rawJobs[0].Data, QByteArray("A8 80\r\n"));
    EXPECT_EQ(rawJobs[1].Data, QByteArray("A7 70\r\n"));
}

// Item 7 alone gets feature 5, so its two lines remain and item 8 drops out. Kind 3 keeps those
// two lines apart, unlike kind 5.
TEST_F(PrintFormEngineTest, FeaturePrintShowsOnlyTheLinesOfTheFeature)
{
    exec(QStringLiteral("UPDATE ITEM SET IF14_ID = 5 WHERE IT_ID = 7"));
    ASSERT_TRUE(PrintVFormForFeature({&DataMod->IBTransaction, 3, 1, false, Title, 0, TextPrinter, 7}, 5,
                                     QStringLiteral("IF14_ID")));
    ASSERT_EQ(rawJobs.size(), 1u);
    const QString text = ConvertCodePage(rawJobs[0].Data, CodePageDosGreek);
    EXPECT_EQ(text.count(QStringLiteral("Είδος 7")), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Είδος 8")));

    // No line of the feature: nothing printed, and false.
    EXPECT_FALSE(PrintVFormForFeature({&DataMod->IBTransaction, 3, 1, false, Title, 0, TextPrinter, 7}, 9,
                                      QStringLiteral("IF14_ID")));
    EXPECT_EQ(rawJobs.size(), 1u);
}

TEST_F(PrintFormEngineTest, APrintStartedWhileOneRunsIsRefused)
{
    // Starts as true, so the test also fails when the hook is never called.
    bool inner = true;
    const TScopedHook exists(TPrintFormEngine::PrinterExists(), [this, &inner](const QString &name) {
        // Runs in the middle of the outer print. The inner one must be refused before it asks for
        // the printer, or this function would call itself without end.
        inner = print(1, 1, TextPrinter, 0);
        return name == u"TextQueue";
    });
    EXPECT_TRUE(print(1, 1, TextPrinter, 0));
    EXPECT_FALSE(inner);
    EXPECT_EQ(rawJobs.size(), 1u);
}

// An empty `setup` runs no SQL.
struct BadInputCase
{
    const char *setup;
    int printerId;
    int formId;
    const char *message;
};

class BadInputTest : public PrintFormEngineTest, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(BadInputTest, PrintFailsWithItsMessageAndNothingIsQueued)
{
    const BadInputCase &c = GetParam();
    if (*c.setup)
        exec(QString::fromUtf8(c.setup));
    EXPECT_FALSE(print(1, 1, c.printerId, c.formId));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(jobCount(), 0);
    EXPECT_TRUE(rawJobs.empty());
}

// 98 and 99 are ids without a row. Printer 4 has a row, but its name Nowhere is not an installed
// printer, so the message adds the name. EXECUTE BLOCK lets one setup string carry an update and
// two deletes as a single statement.
INSTANTIATE_TEST_SUITE_P(
    Messages, BadInputTest,
    ::testing::Values(BadInputCase{"UPDATE DOCSERIES SET PR_ID = NULL", 0, 0, "Δεν έχει ορισθεί εκτυπωτής"},
                      // A series without a form takes the delivered one of its kind, unless the site
                      // no longer has it.
                      BadInputCase{"EXECUTE BLOCK AS BEGIN UPDATE DOCSERIES SET VF_ID = NULL; "
                                   "DELETE FROM VFORMDETAIL WHERE VF_ID = 100; DELETE FROM VFORM WHERE VF_ID = 100; END",
                                   0, 0, "Δεν έχει ορισθεί φόρμα εκτύπωσης"},
                      BadInputCase{"", 0, 99, "Προβλημα στην ανάγνωση της φόρμας"},
                      BadInputCase{"", 98, 0, "Δεν βρέθηκε ο εκτυπωτής"},
                      BadInputCase{"", 4, 0, "Δεν βρέθηκε ο εκτυπωτής:Nowhere"},
                      BadInputCase{"DELETE FROM RECEIPT", 0, 0, "Δεν βρέθηκε σειρά παραστατικού"}));

// Works on the title alone, without a database. In the second case each .. and each / becomes one
// underscore, so ../../ gives four and no folder separator is left in the name. A control
// character is replaced as well, and a blank title falls back to a fixed name.
TEST(PdfFileNames, TitleBecomesAPlainFileName)
{
    EXPECT_EQ(PdfFileName(QStringLiteral("TDA000042")), QStringLiteral("TDA000042.pdf"));
    EXPECT_EQ(PdfFileName(QStringLiteral("../../etc/passwd")), QStringLiteral("____etc_passwd.pdf"));
    EXPECT_EQ(PdfFileName(QStringLiteral("A\\B:C\x01")), QStringLiteral("A_B_C_.pdf"));
    EXPECT_EQ(PdfFileName(QStringLiteral(" ")), QStringLiteral("document.pdf"));
}

} // namespace
