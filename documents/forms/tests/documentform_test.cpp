/*
 * Drives the document entry window against a test database and checks what the user sees, what
 * gets refused and what ends up stored. Most tests go one way: the fixture inserts the master
 * data, started() opens a window on a new document, typeLine() enters a line and leaves it
 * unposted, the test posts it, and SaveRecord() stores the document. Figures are read twice, from
 * the window's datasets while the document is in entry and through committed() after the save.
 * Messages are answered from the fixture's queue of answers, and dialogs are replaced by
 * callbacks, so no test waits for a user. Settings of the series and the warehouse have to be in
 * the database before the window that uses them is opened. The last suite opens a range of entry
 * windows by class name and checks that an untouched one closes without a question.
 */
#include <testsupport/docforms/docforms_fixture.h>
#include <testsupport/docforms/documentdialogs.h>

#include <documents/forms/DocCPay.h>
#include <documents/forms/DocumentDialogs.h>
#include <documents/forms/DocumentForm.h>
#include <documents/model/DocumentModel.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/datasetmodel.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QToolBar>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/namedchild.h>

#include <gtest/gtest.h>

// A sales series at wholesale (net) prices, an item at 10.00 net with 24 % VAT,
// a customer and the local warehouse with its stock settings.
class DocumentFormTest : public DocFormsTest
{
protected:
    // The order matters: the base fixture and the session come first, then the item, then the rows
    // that refer to each other by fixed id. Tests rely on these ids (series 10 and 11, customer
    // 10, payment type 1, warehouse 1), so changing one here means changing the tests as well.
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        // Payment type 1: cash (mode 1) by default on sales.
        execute(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID, PM2_ID) VALUES (1, '1', 'Μετρητά', 1, 1)"));
        // Series 10: sales invoice at wholesale prices paid in cash; series 11: the same with strict payment.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID, WH_ID, PM_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 0, 'T', %1, 4, 1, 1, 1)")
                    .arg(SeriesFlag::WholesalePrice));
        // PA_ID is 0 here where series 10 has 1, so a document of series 11 starts without a
        // proposed payment row. Together with the StrictPayment flag this gives the mismatch that
        // the strict payment test needs.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID, WH_ID, PM_ID) VALUES (11, 'ΤΑ', 'Αυστηρή', 43, 0, 'T', %1, 4, 0, 1, 1)")
                    .arg(SeriesFlag::WholesalePrice | SeriesFlag::StrictPayment));
    }

    // A sales window with a new document of the series begun; attended unless told.
    TDocumentForm &started(int series = 10, bool unattended = true)
    {
        // DefaultSeries has to be set before show(), because the new document is begun while the
        // window is shown and its events are processed. The customer is entered only after that,
        // since it is written into the document already in insert state.
        auto *window = new TDocumentForm(static_cast<int>(TDocType::Sales));
        windows.append(window);
        window->DefaultSeries = series;
        window->show();
        QApplication::processEvents();
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        // Unattended is the default of this helper: a refusal is then read from LastRefusal().
        // Tests that check the messages themselves pass false and queue their answers.
        if (unattended)
            window->SetUnattended(true);
        // All posting switches are turned on, so that a save also updates the totals tables that
        // the tests read back.
        window->DocumentSave().Options().Switches = TPostingSwitches::All();
        window->DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
        QApplication::processEvents();
        return *window;
    }

    // Appends a line of the barcode as the user types it, then quantity and discount.
    void typeLine(TDocumentForm &doc, const QString &barcode, double quantity, double discount)
    {
        // The barcode goes in first and the events are processed, so that the item and its price
        // are in the line before quantity and discount are set on it. The discount is set as text,
        // the way an edit cell does it. The line is left in insert state, and the caller decides
        // when to post it.
        doc.LinesDataSet().Append();
        doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
        QApplication::processEvents();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_DISCP")).SetText(QString::number(discount));
    }

    // Reads the current record of the lines, so the cursor must stand on the wanted line before
    // the call.
    double lineValue(TDocumentForm &doc, const char *name)
    {
        return doc.LinesDataSet().FieldByName(QLatin1String(name)).AsFloat();
    }

    // Changes the existing row of warehouse 1. Both tests that use it call it before started(), so
    // the window opens with the new settings.
    void setWarehouse(int limit, int type, int reupdate)
    {
        execute(QStringLiteral("UPDATE WHOUSE SET WH_ORDERLIMIT = %1, WH_ORDERTYPE = %2, WH_ORDERREUPDATE = %3 WHERE WH_ID = 1")
                    .arg(limit)
                    .arg(type)
                    .arg(reupdate));
    }

    // Counts through committed(), so rows of a document still in entry do not show up. The table
    // name is put into the statement as it is, without quoting.
    int count(const QString &table) { return committed(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};

// Follows one document through all its amounts. Line: 2 x 10.00 less 10 % is 18.00 net, and with
// 24 % VAT 22.32 gross. Document discount: 5 % of 22.32 is 1.116, rounded to 1.12, which leaves
// 21.20 payable. Taking the VAT out again gives 21.20 / 1.24 = 17.10 net and 4.10 VAT.
TEST_F(DocumentFormTest, SalesDocumentIsEnteredAndSavedWithItsLineValuesPaymentAndPostedTotals)
{
    TDocumentForm &doc = started();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    EXPECT_EQ(doc.Series().PriceSource, TPriceSource::Wholesale);
    typeLine(doc, QStringLiteral("B11"), 2, 10);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_PRICE"), 10) << "the wholesale price of the barcode";
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).DisplayText(), QStringLiteral("18,00"));
    doc.LinesDataSet().Post();
    EXPECT_DOUBLE_EQ(doc.Totals().Gross, 22.32);

    // The percentage is set on the document only after the line is posted, because the discount
    // amount is taken from the gross total of the posted lines.
    doc.DocumentFDS->FieldByName(QStringLiteral("RC_DISCP")).SetAsFloat(5);
    EXPECT_DOUBLE_EQ(doc.DocumentFDS->FieldByName(QStringLiteral("RC_DISC")).AsFloat(), 1.12);
    EXPECT_DOUBLE_EQ(doc.DocumentFDS->FieldByName(QStringLiteral("RC_VALUE")).AsFloat(), 21.20);
    // The document discount is spread over the lines. With a single line the whole 1.12 lands in
    // its DISC2, and its value and net value drop to those of the document.
    doc.LinesDataSet().First();
    EXPECT_DOUBLE_EQ(lineValue(doc, "DISC2"), 1.12);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_VALUE"), 21.20);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_NETVALUE"), 17.10);

    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Joining the columns into one text checks their stored scale as well as their value: price
    // with four decimals, quantity with three, value with two.
    EXPECT_EQ(committed(QStringLiteral("SELECT IS_PRICE || '/' || IS_QUANT || '/' || IS_VALUE || '/' || IS_NETVALUE || '/' "
                                       "|| VAT_DATA || '/' || VAT_CODE FROM ITEMSALE"))
                  .toString(),
              QStringLiteral("10.0000/2.000/21.20/17.100/24.000/1"));
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IS_DISCP FROM ITEMSALE")).toDouble(), 10);
    // The query also joins RC_BARCODE, but section() keeps only the first four parts. The barcode
    // is compared separately, and by its beginning only.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_VALUE || '/' || RC_DISC || '/' || RC_TOTNV1 || '/' || RC_TOTFV1 || '/' "
                                       "|| RC_BARCODE FROM RECEIPT"))
                  .toString()
                  .section(u'/', 0, 3),
              QStringLiteral("21.200/1.120/17.100/4.100"));
    EXPECT_TRUE(committed(QStringLiteral("SELECT RC_BARCODE FROM RECEIPT")).toString().startsWith(QStringLiteral("R999999999")));
    EXPECT_EQ(committed(QStringLiteral("SELECT PT_VALUE || '/' || PM_ID || '/' || PK_ID FROM PAYMENT")).toString(),
              QStringLiteral("21.200/1/41"))
        << "the proposed cash row of the payable";
    // The period is the month of today's date. The posted value is the net after the document
    // discount, 17.10, and not the 18.00 of the line as it was typed.
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 || '/' || ITL_V2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND ITL_TYPE = 1 "
                                       "AND FP_ID = %1")
                            .arg(today.month()))
                  .toString(),
              QStringLiteral("2.000/17.100"));
}

// The defaults and totals a new document starts with are no change of the user's:
// Escape in the lines of a new document nobody touched closes the window unasked.
TEST_F(DocumentFormTest, ANewUntouchedDocumentIsNotChangedAndEscapeClosesIt)
{
    // Both series are tried because one proposes a payment row and the other does not, and neither
    // start may count as a change.
    for (const int series : {10, 11}) {
        SCOPED_TRACE(series);
        // The window is built here and not by started(), which enters a customer code and would
        // make the document a touched one. The QPointer is needed because closing may delete the
        // window, and a plain pointer could not be tested afterwards.
        auto *window = new TDocumentForm(static_cast<int>(TDocType::Sales));
        windows.append(window);
        QPointer<TDocumentForm> form(window);
        window->DefaultSeries = series;
        window->show();
        // The key is sent to QApplication::focusWidget(), which is null while no window of the
        // program is active. So the window is activated first and the grid takes the focus after
        // that.
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(window->GetState(), T_GenBase::fsInsert);
        EXPECT_FALSE(window->IsModified());
        window->DetailGrid->setFocus();
        QApplication::processEvents();
        answers.Asked.clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QApplication::processEvents();
        EXPECT_TRUE(form.isNull() || !form->isVisible());
        EXPECT_EQ(answers.Texts(), QStringList());
    }
}

// A quantity without an item makes Post() throw EAbort and leaves the line in insert state. After
// Cancel() the document has no line at all, and SaveRecord() refuses that too, so both tables stay
// empty.
TEST_F(DocumentFormTest, LineWithoutItemIsNotPosted)
{
    TDocumentForm &doc = started();
    doc.LinesDataSet().Append();
    doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(3);
    EXPECT_THROW(doc.LinesDataSet().Post(), EAbort);
    EXPECT_EQ(doc.LinesDataSet().State(), dsInsert) << "the line stays in entry";
    doc.LinesDataSet().Cancel();
    EXPECT_FALSE(doc.SaveRecord());
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0);
}

// Runs the same mismatch twice, with 12.40 payable (10.00 plus 24 % VAT) and nothing paid.
// Unattended, the question turns into the text of the refusal. Attended, a warning and then the
// question are shown. Neither run stores anything.
TEST_F(DocumentFormTest, StrictPaymentMismatchRefusesTheSaveWithItsQuestion)
{
    const QString question = QStringLiteral("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο \r\nΑκύρωση συναλλαγής;");
    {
        // The series has no payment type: nothing is proposed and nothing is paid.
        TDocumentForm &doc = started(11);
        typeLine(doc, QStringLiteral("B11"), 1, 0);
        doc.LinesDataSet().Post();
        EXPECT_FALSE(doc.SaveRecord());
        EXPECT_EQ(doc.LastRefusal(), question);
        EXPECT_EQ(doc.GetState(), T_GenBase::fsInsert);
    }
    {
        TDocumentForm &doc = started(11, false);
        typeLine(doc, QStringLiteral("B11"), 1, 0);
        doc.LinesDataSet().Post();
        answers.Asked.clear();
        // The answers are used in the order of the messages: mrOk for the warning, mrNo for the
        // question whether to cancel the transaction. Here No means go on editing, not save
        // anyway.
        answers = {mrOk, mrNo};
        EXPECT_FALSE(doc.SaveRecord());
        EXPECT_TRUE(texts().contains(question)) << texts().join(u'|').toStdString();
        EXPECT_TRUE(texts().contains(QStringLiteral("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο ")))
            << "the warning after the payment analysis";
        EXPECT_EQ(doc.GetState(), T_GenBase::fsInsert) << "No keeps the document open";
    }
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 0);
}

// A stored document paid in full whose quantity is changed: its payment still adds up to the old
// payable, and the save says so before it stores anything; No keeps the window on it.
TEST_F(DocumentFormTest, AnEditedDocumentWhosePaymentNoLongerMatchesAsksBeforeItSaves)
{
    // The first document is saved with its proposed payment of 12.40. It supplies the stored
    // record that the second window edits.
    TDocumentForm &doc = started();
    typeLine(doc, QStringLiteral("B11"), 1, 0);
    doc.LinesDataSet().Post();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    const int rcId = committed(QStringLiteral("SELECT RC_ID FROM RECEIPT")).toInt();
    const double paid = committed(QStringLiteral("SELECT SUM(PT_VALUE) FROM PAYMENT")).toDouble();
    ASSERT_GT(paid, 0);

    auto *window = new TDocumentForm(static_cast<int>(TDocType::Sales));
    windows.append(window);
    // This window is not made with started(), because it has to show a stored document instead of
    // beginning a new one. It also stays attended, since the question is what the test is about.
    window->SetFormOpenMode(1);
    window->show();
    QApplication::processEvents();
    window->SkipPaymentDialog = true;
    window->NoBalanceNotice = true;
    // The filter is set before the dataset is opened, so the only record it can stand on is the
    // document just saved. RunAction() then puts that record into edit.
    window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(rcId));
    if (!window->DocumentFDS->Active())
        window->DocumentFDS->Open();
    QApplication::processEvents();
    window->DocumentSave().Options().Switches = TPostingSwitches::All();
    window->Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    QApplication::processEvents();
    ASSERT_EQ(window->GetState(), T_GenBase::fsEdit) << window->LastRefusal().toStdString();
    window->LinesDataSet().First();
    window->LinesDataSet().Edit();
    // The payable grows to 24.80 while the stored payment stays at 12.40.
    window->LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(2);
    window->LinesDataSet().Post();
    QApplication::processEvents();

    // This series is not strict, so the question ends differently: it asks whether to save, and
    // Yes stores the document despite the difference. With StrictPayment the question is whether
    // to cancel.
    const QString question = QStringLiteral("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο \r\nΝα γίνει αποθήκευση;");
    answers.Asked.clear();
    answers = {mrNo};
    EXPECT_FALSE(window->SaveRecord());
    EXPECT_TRUE(texts().contains(question)) << texts().join(u'|').toStdString();
    EXPECT_EQ(window->GetState(), T_GenBase::fsEdit);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IS_QUANT FROM ITEMSALE")).toDouble(), 1) << "nothing stored";

    answers.Asked.clear();
    // The same window is saved again after the No, which shows that the refused attempt left the
    // edit intact and that the question returns as long as the amounts differ.
    answers = {mrYes};
    EXPECT_TRUE(window->SaveRecord()) << window->LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_TRUE(texts().contains(question)) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IS_QUANT FROM ITEMSALE")).toDouble(), 2);
}

// The stock check of a sales line on a warehouse without stock of the item.
struct TStockCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char *Name;
    int Limit;
    int Answer; // to the question of limit 3
    // Whether Post() goes through. When it is false the line must still be in insert state.
    bool Posted;
    const char *Text;
};

class DocumentStockTest : public DocumentFormTest, public ::testing::WithParamInterface<TStockCase>
{
};

// Posts a sale of 2 pieces with nothing in stock, and only the warehouse limit changes between the
// cases: 1 refuses, 2 warns and posts, 3 leaves it to the answer. The other two warehouse settings
// are 0 throughout.
TEST_P(DocumentStockTest, NegativeStockIsRefusedWarnedOrAskedByTheWarehouse)
{
    const TStockCase &test = GetParam();
    setWarehouse(test.Limit, 0, 0);
    TDocumentForm &doc = started(10, false);
    typeLine(doc, QStringLiteral("B11"), 2, 0);
    answers.Asked.clear();
    answers = {test.Answer};
    bool posted = true;
    // A refusal arrives as EAbort, which is caught here so that the state and the messages can be
    // checked in both outcomes. Other exceptions pass through and fail the test.
    try {
        doc.LinesDataSet().Post();
    } catch (const EAbort &) {
        posted = false;
    }
    EXPECT_EQ(posted, test.Posted);
    EXPECT_EQ(doc.LinesDataSet().State() == dsInsert, !test.Posted) << "a refused line stays in entry";
    // Comparing the whole list also proves that exactly one message came up. The balance it names
    // is the stock before the sale, 0, and not the -2 that the sale would leave.
    EXPECT_EQ(texts(), QStringList{QString::fromUtf8(test.Text)});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DocumentStockTest,
    ::testing::Values(TStockCase{"RefusedByOne", 1, mrOk, false, "Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: 0)"},
                      TStockCase{"WarnedByTwo", 2, mrOk, true, "Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: 0)"},
                      TStockCase{"AskedByThreeAnsweredNo", 3, mrNo, false,
                                 "Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: 0)\r\nΝα επιτραπεί η πώληση;"},
                      TStockCase{"AskedByThreeAnsweredYes", 3, mrYes, true,
                                 "Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: 0)\r\nΝα επιτραπεί η πώληση;"}),
    [](const ::testing::TestParamInfo<TStockCase> &info) { return std::string(info.param.Name); });

// A sales line whose post would leave the document's gross below zero is refused and stays in
// edit; the gross it is weighed against counts the line as it was last posted, also when it is
// posted again without the cursor leaving it.
TEST_F(DocumentFormTest, ANegativeDocumentTotalIsRefusedAgainstTheLinesAsPosted)
{
    const QString negative = QStringLiteral("Αρνητικό σύνολο αξίας παραστατικού");
    TDocumentForm &doc = started();
    typeLine(doc, QStringLiteral("B11"), 15, 0);
    doc.LinesDataSet().Post();
    // 15 x 10.00 plus 24 % VAT is 186.00, so one piece counts for 12.40 in the steps below.
    ASSERT_DOUBLE_EQ(doc.Totals().Gross, 186);
    // Quantity 1, then 12, on the same line: 12.40 and 148.80, each posted.
    for (const double quantity : {1.0, 12.0}) {
        SCOPED_TRACE(quantity);
        doc.LinesDataSet().Edit();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        // Posting 12 after 1 is the step that matters. If the line were still remembered as
        // 186.00, the check would reckon 12.40 - 186.00 + 148.80 = -24.80 and refuse a valid
        // quantity. With the line taken as last posted it is 12.40 - 12.40 + 148.80 = 148.80.
        EXPECT_NO_THROW(doc.LinesDataSet().Post()) << doc.LastRefusal().toStdString();
        EXPECT_EQ(doc.LinesDataSet().State(), dsBrowse);
        EXPECT_DOUBLE_EQ(doc.Totals().Gross, quantity * 12.4);
    }
    EXPECT_NE(doc.LastRefusal().toStdString(), negative.toStdString());
    // A quantity below zero makes the only line's gross, the document's, negative.
    doc.LinesDataSet().Edit();
    doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(-1);
    EXPECT_THROW(doc.LinesDataSet().Post(), EAbort);
    EXPECT_EQ(doc.LastRefusal().toStdString(), negative.toStdString());
    EXPECT_EQ(doc.LinesDataSet().State(), dsEdit) << "a refused line stays in edit";
    // Cancelling the refused edit brings back the line with quantity 12, and the total must go
    // back to 148.80 with it.
    doc.LinesDataSet().Cancel();
    EXPECT_DOUBLE_EQ(doc.Totals().Gross, 148.8);
}

// The stale row would allow the sale, since 5 in stock less 2 sold leaves 3. A warning that names
// a balance of 0 therefore proves that the totals were rebuilt from the documents before the
// check.
TEST_F(DocumentFormTest, StockRebuildCommitsOnlyTheItemsTotalsNeverTheDocumentBeingEntered)
{
    // A stale total says 5 pieces are in stock; the lines of the documents say none are.
    execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2) "
                           "VALUES (11, 1, 1, %1, 1, 5, 0, 50, 0)")
                .arg(today.month()));
    // Limit 2 only warns, so the line is posted and the test can go on. The other two settings,
    // which are 0 in the plain stock test, are turned on here.
    setWarehouse(2, 1, 1);
    TDocumentForm &doc = started(10, false);
    typeLine(doc, QStringLiteral("B11"), 2, 0);
    answers.Asked.clear();
    doc.LinesDataSet().Post();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: 0)")})
        << "the rebuilt totals, per barcode";
    // The stale row is gone because no stored document accounts for it. The three counts together
    // show that the rebuild was committed on its own, while the document and its line were not.
    EXPECT_EQ(count(QStringLiteral("ITEMPTOTAL")), 0) << "the rebuild is committed";
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0) << "the document being entered is not";
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(doc.GetState(), T_GenBase::fsInsert);
}

// The line is worth 2 x 10.00 = 20.00 before any discount. Typing 15 as its value is turned into a
// discount of 25 %, since 15 is three quarters of 20, and price and quantity stay as they were.
TEST_F(DocumentFormTest, TypedLineValueBecomesTheDiscountOrTheQuantity)
{
    TDocumentForm &doc = started();
    typeLine(doc, QStringLiteral("B11"), 2, 0);
    doc.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).SetText(QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_DISCP"), 25);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_VALUE"), 18.60) << "15.00 net with 24 % VAT";
    doc.LinesDataSet().Post();
    EXPECT_DOUBLE_EQ(doc.DocumentFDS->FieldByName(QStringLiteral("RC_VALUE")).AsFloat(), 18.60);
}

// With DS_CALCDISCP the cascaded-discount button sits at the right of the discount cell of
// the current line, as high as the cell, follows the current line and opens the dialog.
TEST_F(DocumentFormTest, TheCascadeButtonSitsInTheDiscountCellOfTheCurrentLine)
{
    // Looks the column up by its field, so the test does not depend on the column order of the
    // grid. It returns -1 when the grid has no such column, and the test asserts against that
    // before using the number.
    const auto discountColumn = [](TDocumentForm &doc) {
        for (int column = 0; column < doc.DetailGrid->Model().columnCount(); ++column)
            if (doc.DetailGrid->Model().FieldAt(column)->FieldName() == u"IS_DISCP")
                return column;
        return -1;
    };
    {
        // First a window on the series as the fixture inserts it, where the button must stay
        // hidden even with a line present. The option is switched on only after this window is
        // closed.
        TDocumentForm &plain = started(10);
        typeLine(plain, QStringLiteral("B11"), 1, 0);
        plain.LinesDataSet().Post();
        QApplication::processEvents();
        EXPECT_FALSE(NamedChild<QToolButton>(plain, QStringLiteral("SpeedButton1"))->isVisibleTo(&plain)) << "not on a series without the option";
        plain.close();
    }
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_CALCDISCP = 'T' WHERE DS_ID = 10"));
    TDocumentForm &doc = started(10);
    doc.resize(900, 500);
    int dialogs = 0;
    // The replacement counts the calls and returns false, as if the dialog had been cancelled, so
    // the click changes nothing in the line.
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunDiscountDialog, [&dialogs](TDocumentForm &) {
        ++dialogs;
        return false;
    });
    QToolButton *cascade = NamedChild<QToolButton>(doc, QStringLiteral("SpeedButton1"));
    QApplication::processEvents();
    EXPECT_FALSE(cascade->isVisibleTo(&doc)) << "no line yet";
    for (const double quantity : {1.0, 2.0}) {
        typeLine(doc, QStringLiteral("B11"), quantity, 0);
        doc.LinesDataSet().Post();
    }
    const int column = discountColumn(doc);
    ASSERT_GE(column, 0);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        doc.DetailGrid->setCurrentIndex(doc.DetailGrid->model()->index(row, column));
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect cell = doc.DetailCellRect(column, row);
        ASSERT_TRUE(cell.isValid());
        EXPECT_TRUE(cascade->isVisibleTo(&doc));
        // The button has to be a child of the viewport, because only then are its geometry and the
        // cell's rectangle in the same coordinates and can be compared directly.
        EXPECT_EQ(cascade->parentWidget(), doc.DetailGrid->viewport());
        const QRect button = cascade->geometry();
        EXPECT_EQ(button.right(), cell.right());
        EXPECT_EQ(button.top(), cell.top());
        EXPECT_EQ(button.height(), cell.height());
        EXPECT_LT(button.width(), cell.width());
    }
    // Leaves a picture of the window in the program folder for looking at. Its result is not
    // checked.
    doc.grab().save(ProgramFolder() + QStringLiteral("/h63c_cascade.png"));
    cascade->click();
    EXPECT_EQ(dialogs, 1);
}

// The jobs tool bar shows while one of the jobs menu's entries is visible, whenever that changes.
TEST_F(DocumentFormTest, TheJobsToolBarFollowsTheVisibleEntriesOfItsMenu)
{
    TDocumentForm &doc = started();
    QList<QAction *> entries;
    // Keeps only the entries visible at the start. Separators are left alone, so once these
    // entries are hidden the menu still has content, but nothing that should keep the tool bar up.
    for (QAction *entry : doc.PopupMenuJobs->actions())
        if (entry->isVisible() && !entry->isSeparator())
            entries << entry;
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(doc.ToolBar1->isVisibleTo(&doc));
    for (QAction *entry : entries)
        entry->setVisible(false);
    EXPECT_FALSE(doc.ToolBar1->isVisibleTo(&doc)) << "only separators and hidden entries left";
    entries.constLast()->setVisible(true);
    EXPECT_TRUE(doc.ToolBar1->isVisibleTo(&doc));
    // Removing the only visible entry has to hide the bar just as hiding it does, and adding a new
    // entry, which is visible by default, has to bring it back.
    doc.PopupMenuJobs->removeAction(entries.constLast());
    EXPECT_FALSE(doc.ToolBar1->isVisibleTo(&doc));
    doc.PopupMenuJobs->addAction(QStringLiteral("x"));
    EXPECT_TRUE(doc.ToolBar1->isVisibleTo(&doc));
}

// Checks both dialogs through the lines they write to. The cascade takes each percentage from what
// the one before it left: 100 less 10 % is 90, less 5 % is 85.50, less 2 % is 83.79, which equals
// a single discount of 16.21 %.
TEST_F(DocumentFormTest, CascadedDiscountAndVatAnalysisWriteBackIntoTheLines)
{
    TDocumentForm &doc = started();
    typeLine(doc, QStringLiteral("B11"), 10, 0);
    ASSERT_TRUE(RunCascadeDiscount(doc, [](TDocDiscountForm &dialog) {
        dialog.DiscEdits[0]->setText(QStringLiteral("10"));
        dialog.DiscEdits[1]->setText(QStringLiteral("5"));
        dialog.DiscEdits[2]->setText(QStringLiteral("2"));
        dialog.Recalculate();
        EXPECT_NEAR(dialog.Value(2), 83.79, 0.001);
        EXPECT_NEAR(dialog.TotalPercent(), 16.21, 0.001);
        return true;
    }));
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_DISCP"), 16.21);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_TEMPDISCP2"), 5);
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_TEMPVALUE"), 100);
    doc.LinesDataSet().Post();
    // A second line of 10.00 without discount brings the net to 93.79 and gives the VAT dialog two
    // lines to share a change between.
    typeLine(doc, QStringLiteral("B11"), 1, 0);
    doc.LinesDataSet().Post();
    ASSERT_DOUBLE_EQ(doc.Totals().Net, 93.79);

    const bool accepted = RunVatAnalysis(doc, [](TDocVatEditForm &dialog) {
        EXPECT_TRUE(dialog.Editable);
        EXPECT_DOUBLE_EQ(dialog.VatMDS->FieldByName(QStringLiteral("NV")).AsFloat(), 93.79);
        dialog.VatMDS->Edit();
        dialog.VatMDS->FieldByName(QStringLiteral("NV")).SetAsFloat(100);
        dialog.VatMDS->Post();
        return true;
    });
    ASSERT_TRUE(accepted);
    // Has to run after the dialog is accepted: it carries the edited VAT amounts back to the
    // document and its lines, which are read next.
    doc.TotalsFromVatSlots();
    doc.LinesDataSet().First();
    const double first = lineValue(doc, "IS_NETVALUE");
    doc.LinesDataSet().Next();
    const double second = lineValue(doc, "IS_NETVALUE");
    EXPECT_DOUBLE_EQ(first + second, 100) << "the slot's new net total is shared by the lines";
    // The new net of 100 is shared in proportion to the old values: 83.79 / 93.79 x 100 = 89.34
    // for the first line, and the remaining 10.66 for the second, so no cent is lost.
    EXPECT_NEAR(first, 89.34, 0.001);
}

// A series that restricts the VAT analysis (RS_FLAG bit 10) shows it read-only with
// its values, every time it opens.
TEST_F(DocumentFormTest, ARestrictedSeriesShowsTheVatAnalysisReadOnly)
{
    execute(QStringLiteral("UPDATE DOCSERIES SET RS_FLAG = %1 WHERE DS_ID = 10").arg(TSeriesRestriction::VatAnalysis));
    TDocumentForm &doc = started();
    typeLine(doc, QStringLiteral("B11"), 10, 0);
    doc.LinesDataSet().Post();
    const double net = doc.Totals().Net;
    ASSERT_GT(net, 0);
    // The dialog is opened twice because the read-only state and the values have to be set up
    // again each time, not just on the first opening.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const bool accepted = RunVatAnalysis(doc, [net](TDocVatEditForm &dialog) {
            EXPECT_FALSE(dialog.Editable);
            EXPECT_TRUE(dialog.VatGrid->ReadOnly());
            const TField &nv = dialog.VatMDS->FieldByName(QStringLiteral("NV"));
            EXPECT_DOUBLE_EQ(nv.AsFloat(), net);
            EXPECT_TRUE(nv.ReadOnly());
            EXPECT_TRUE(dialog.VatMDS->FieldByName(QStringLiteral("FV")).ReadOnly());
            return true;
        });
        EXPECT_TRUE(accepted);
    }
}

// Checks the layout by geometry: the window may not shrink below a usable size, and each listed
// command must lie fully inside it and be tall enough not to cut off its text.
TEST_F(DocumentFormTest, EntryWindowOpensReadableWithEveryCommandVisible)
{
    TDocumentForm &doc = started();
    doc.resize(doc.sizeHint().expandedTo(QSize(900, 560)));
    QApplication::processEvents();
    const QPixmap shot = doc.grab();
    EXPECT_GE(shot.width(), 800);
    EXPECT_GE(shot.height(), 500);
    const QRect inside = doc.rect();
    const QList<QWidget *> commands{NamedChild<QPushButton>(doc, QStringLiteral("PayBtn")),
                                    NamedChild<QPushButton>(doc, QStringLiteral("VatBtn")),
                                    NamedChild<QLineEdit>(doc, QStringLiteral("DiscPEdt")), doc.DetailGrid, doc.BtnOK};
    for (QWidget *command : commands) {
        ASSERT_TRUE(command->isVisible()) << command->objectName().toStdString();
        // A widget's own position is relative to its parent, so its corner is mapped to the window
        // before it is compared with the window's rectangle.
        const QRect at(command->mapTo(&doc, QPoint(0, 0)), command->size());
        EXPECT_TRUE(inside.contains(at)) << command->objectName().toStdString();
        EXPECT_GE(command->height(), command->minimumSizeHint().height()) << command->objectName().toStdString();
    }
}

TEST_F(DocumentFormTest, CardTakenInTheCardDialogIsStoredWithThePayment)
{
    execute(QStringLiteral(
        "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (12, 2, 'Κάρτα', 1, 42)"));
    // The mask 4* fits the card number used below, and that is how the stored payment comes to
    // carry CC_ID 1.
    execute(QStringLiteral("INSERT INTO CREDITCARD (CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT, REC_VERSION) "
                           "VALUES (1, 'V', 'Visa', '4*', 'T', 12, 1)"));
    const QString number = QStringLiteral("4111111111111111");
    TDocumentForm &doc = started();
    // started() switches the payment dialog off. Here it must run during the save, because the
    // card is entered from inside it.
    doc.SkipPaymentDialog = false;
    typeLine(doc, QStringLiteral("B11"), 1, 0);
    doc.LinesDataSet().Post();
    int dialogs = 0;
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [&](TDocumentForm &form) {
        ++dialogs;
        // The proposed row of the payable, paid by card instead of cash.
        TDataSet &payments = form.PaymentsDataSet();
        // Edits the row already proposed for the payable and adds none, so the amount of 12.40
        // stays and only the way of payment changes.
        payments.First();
        payments.Edit();
        payments.FieldByName(QStringLiteral("PM_ID")).SetAsInteger(12);
        payments.FieldByName(QStringLiteral("PK_ID")).SetAsInteger(42);
        TPaymentCardForm card(payments, form.IBTransaction(), GetWorkingDate().date(), &form);
        card.show();
        card.CardBuffer().Edit();
        card.CardBuffer().FieldByName(QStringLiteral("CCODE")).SetAsString(number);
        // The expiry is counted from the current year, so the card does not expire as the test
        // ages.
        card.CardBuffer().FieldByName(QStringLiteral("CDATESTR")).SetAsString(QStringLiteral("12-%1").arg(today.year() + 2));
        // Ends the form as its OK button would, without running a modal loop. The result is
        // checked because a refused card would not leave mrOk.
        card.done(mrOk);
        EXPECT_EQ(card.result(), mrOk) << texts().join(u'|').toStdString();
        // The payment row may still be in edit after the card form. It is posted here so that the
        // save finds it complete.
        if (payments.State() != dsBrowse)
            payments.Post();
        return true;
    });
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(
        committed(QStringLiteral(
                      "SELECT PT_CARDNO || '/' || PM_ID || '/' || CC_ID || '/' || PT_VALUE FROM PAYMENT"))
            .toString(),
        number + QStringLiteral("/12/1/12.400"));
}

// Every entry window of the program, as the menus open it: a new document nobody touched
// is no change, so closing the window asks nothing (and opens no dialog).
class UntouchedEntryFormTest : public DocFormsTest, public testing::WithParamInterface<const char *>
{
};

TEST_P(UntouchedEntryFormTest, ANewDocumentIsNotChangedAndClosesUnasked)
{
    startDocumentSession();
    // Closes whatever modal dialog appears, so a window that opens one cannot hang the test. It is
    // created before the form is opened, so dialogs shown during opening count against the test as
    // well.
    ModalDialogAnswerer dialogs([](QWidget *dialog) { dialog->close(); });
    T_GenForm &form = open(GetParam());
    QPointer<T_GenForm> window(&form);
    // Not every window begins a document by itself when it opens. For those the New action is run,
    // so all of them are checked in the same insert state.
    if (form.GetState() != T_GenBase::fsInsert) {
        form.Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
        QApplication::processEvents();
    }
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    EXPECT_FALSE(form.IsModified());
    answers.Asked.clear();
    form.close();
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_TRUE(dialogs.Answered.isEmpty()) << dialogs.Answered.join(u',').toStdString();
}

// The class names serve both as the argument of open() and as the names of the tests. A new entry
// window is covered by adding its name here.
INSTANTIATE_TEST_SUITE_P(EntryWindows, UntouchedEntryFormTest,
                         testing::Values("TSalesDocForm", "TSalesOrderForm", "TPurchaseDocForm", "TPurchaseOrderForm",
                                         "TProductionDocForm", "TReceiptCustomerForm", "TReceiptSupplierForm",
                                         "TExpenseForm", "TIncomeForm", "TStockDocForm", "TStockDoc2Form",
                                         "TIdleSaleDocs", "TIdlePurchaseForm", "TCustomerDocForm", "TSupplierDocForm"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
