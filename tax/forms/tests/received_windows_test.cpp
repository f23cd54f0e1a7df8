/*
 * Runs the received-invoice list, its classification dialog and the books search against an HTTP
 * stub on loopback, so that requests, parsing, storage and display are tested together. SetUp
 * points the settings at the stub, copies the schemas and gives the stub its usual answers; a test
 * may add a narrower answer, which then wins. Hooks stand in for the dialogs and send windows:
 * classifyFirst() fetches the list and runs the test's steps inside the details dialog. Afterwards
 * the tests compare the recorded requests, the answered boxes and the current row of the list.
 */
#include "platformstub.h"

#include <tax/forms/MyDataBooksForm.h>
#include <tax/forms/MyDataExpensesDetailsForm.h>
#include <tax/forms/MyDataExpensesForm.h>
#include <tax/forms/MyDataSendFrm.h>
#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/XSDValidator.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Two invoices a supplier sent: one of three lines without the issuer's name, one
// cancelled by its issuer and without payment methods.
const char *const ReceivedDocs =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<RequestedDoc xmlns=\"http://www.aade.gr/myDATA/invoice/v1.0\"><invoicesDoc>"
    "<invoice><mark>400000001</mark>"
    "<issuer><vatNumber>800000002</vatNumber><country>GR</country><branch>0</branch></issuer>"
    "<counterpart><vatNumber>094000000</vatNumber><country>GR</country><branch>0</branch></counterpart>"
    "<invoiceHeader><series>ΤΔΑ</series><aa>17</aa><issueDate>2026-03-05</issueDate>"
    "<invoiceType>1.1</invoiceType><currency>EUR</currency></invoiceHeader>"
    "<paymentMethods><paymentMethodDetails><type>3</type><amount>124.00</amount></paymentMethodDetails>"
    "</paymentMethods>"
    "<invoiceDetails><lineNumber>1</lineNumber><netValue>50.00</netValue><vatCategory>1</vatCategory>"
    "<vatAmount>12.00</vatAmount></invoiceDetails>"
    "<invoiceDetails><lineNumber>2</lineNumber><netValue>30.00</netValue><vatCategory>4</vatCategory>"
    "<vatAmount>5.10</vatAmount></invoiceDetails>"
    "<invoiceDetails><lineNumber>3</lineNumber><netValue>20.00</netValue><vatCategory>7</vatCategory>"
    "<vatAmount>0.00</vatAmount></invoiceDetails>"
    "<invoiceSummary><totalNetValue>100.00</totalNetValue><totalVatAmount>17.10</totalVatAmount>"
    "<totalGrossValue>117.10</totalGrossValue></invoiceSummary></invoice>"
    "<invoice><mark>400000002</mark><cancelledByMark>400000009</cancelledByMark>"
    "<issuer><vatNumber>800000003</vatNumber><country>GR</country><branch>0</branch><name>Άλλος</name></issuer>"
    "<counterpart><vatNumber>094000000</vatNumber><country>GR</country><branch>0</branch></counterpart>"
    "<invoiceHeader><series>Α</series><aa>9</aa><issueDate>2026-03-06</issueDate>"
    "<invoiceType>1.1</invoiceType><currency>EUR</currency></invoiceHeader>"
    "<invoiceSummary><totalGrossValue>10.00</totalGrossValue></invoiceSummary></invoice>"
    "</invoicesDoc></RequestedDoc>";

// Tests look for mark 500000001 both in the MYDATA table and in the list's row, so it has to stay
// the same in all of them.
const char *const ClassificationAnswer =
    "<ResponseDoc><response><index>1</index><classificationMark>500000001</classificationMark>"
    "<statusCode>Success</statusCode></response></ResponseDoc>";

QString SchemaFolder()
{
    // The first part is a string literal defined by the build and is joined to the path at compile
    // time.
    return QStringLiteral(HESTOVA_TAX_FORMS_MYDATA_DATA "/mydata/1.0.10");
}

} // namespace

// The received-invoice windows against the platform on loopback; this computer may send.
class ReceivedWindowsTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The stub is a member and already listens when SetUp runs, so its port is known here.
        SetAppInfoValue(QStringLiteral("MYDATA_URL"), stub.Url());
        SetAppInfoValue(QStringLiteral("MYDATA_USERNAME"), QStringLiteral("user-7"));
        // The setting holds the key in its stored form, so it goes through StoredKey() and not in
        // as plain text.
        SetAppInfoValue(QStringLiteral("MYDATA_KEY"), TMyDataSettings::StoredKey(QStringLiteral("key-7")));
        SetAppInfoData(QStringLiteral("MYDATAPC"), GetPCName());
        SetAppInfoValue(QStringLiteral("MYDATA_EXP_XSD"), QStringLiteral("expensesClassification-v1.0.10.xsd"));
        QDir(ProgramFolder()).mkpath(QStringLiteral("MyData"));
        // QFile::copy() does not overwrite, so a schema already in the folder is left as it is.
        for (const QString &file : QDir(SchemaFolder()).entryList({QStringLiteral("*.xsd")}))
            QFile::copy(SchemaFolder() + u'/' + file, QDir(ProgramFolder()).filePath(QStringLiteral("MyData/") + file));
        // Kind 22 may already be in the database; MATCHING turns the insert into an update then,
        // where a plain INSERT could fail on the key.
        exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (22, 'Αγορά', 1) MATCHING (DK_ID)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΤΑ', 'Τιμολόγιο', 22)"));
        // The tax number is that of the first invoice's issuer. That invoice carries no name, so
        // the list has to find the name and city here.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_AREA, REC_VERSION) "
                            "VALUES (602, 'P2', 'Προμηθευτής Β', 1, '800000002', 'Πάτρα', 0)"));
        stub.Answer("RequestDocs", ReceivedDocs);
        stub.Answer("SendExpensesClassification", ClassificationAnswer);
    }

    void TearDown() override
    {
        // The window goes before the database it works on. The pointer is null if no window was
        // opened or it is already deleted, and deleting null does nothing.
        delete form;
        DataModTest::TearDown();
    }

    static void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // Commits the statement but keeps the transaction open, so the same transaction serves the
        // next statement and the windows.
        DataMod->IBTransaction.commitRetaining();
    }

    // Adds a purchase from account 602, the first invoice's supplier. The id is also the document
    // number, so id 71 in series ΤΑ reads as ΤΑ71.
    void addPurchase(int id, double value)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE) VALUES (%1, 2, CURRENT_DATE, "
                            "CURRENT_TIME, 0, 901, '%1', 602, 0, 1, 'F', 0, %2)")
                 .arg(id)
                 .arg(value));
    }

    // Opens the list, fetches and opens the dialog on the first invoice; the dialog runs the test's steps.
    void classifyFirst(const std::function<void(TMyDataExpensesDetailsForm &dialog)> &steps)
    {
        form = new TMyDataExpensesForm;
        form->show();
        // Set before the search, which may show the send window itself.
        form->Hooks.ShowSendForm = [this](TMyDataSendForm &) { ++sendFormsShown; };
        form->Button1Click();
        // A failed ASSERT leaves only this helper, and the calling test goes on; the steps have
        // not run then.
        ASSERT_EQ(form->ReceiptMDS->RecordCount(), 2);
        form->ReceiptMDS->First();
        // The hook refers to the caller's steps by reference, so it may run only during this call;
        // the double click below does that.
        form->Hooks.ShowDetailsDialog = [&](TMyDataExpensesDetailsForm &dialog) {
            // The dialog has hooks of its own; both add to the same counter.
            dialog.Hooks.ShowSendForm = [this](TMyDataSendForm &) { ++sendFormsShown; };
            steps(dialog);
        };
        form->DBGrid1DblClick();
    }

    // Reads the current row, so the result depends on the last First() or Next() and on the form
    // still being open.
    QString text(const char *field) const { return form->ReceiptMDS->FieldByName(QLatin1String(field)).AsString(); }

    // New for each test, so Requests() starts empty and its indexes count from the test's first
    // request.
    TPlatformStub stub;
    // Becomes null when the window is deleted, which allows a test to delete it before TearDown
    // does.
    QPointer<TMyDataExpensesForm> form;
    TScriptedAnswers answers{mrOk};
    int sendFormsShown = 0;
};

TEST_F(ReceivedWindowsTest, TheSearchListsEveryInvoiceWithItsIssuerAndPayment)
{
    form = new TMyDataExpensesForm;
    form->show();
    EXPECT_EQ(form->MarkEdit->text(), QStringLiteral("0"));
    form->Button1Click();
    const auto requests = stub.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The mark in the edit goes into the query; 0 asks from the beginning.
    EXPECT_EQ(requests[0].target, "/myDATA/RequestDocs?mark=0");
    ASSERT_EQ(form->Invoices.size(), 2u);
    form->ReceiptMDS->First();
    // The series and the number joined: ΤΔΑ and 17.
    EXPECT_EQ(text("DOC"), QStringLiteral("ΤΔΑ17"));
    // The invoice has no issuer name, so it comes from the account with tax number 800000002. The
    // second invoice brings its own name and has no such account.
    EXPECT_EQ(text("I_NAME"), QStringLiteral("Προμηθευτής Β"));
    EXPECT_EQ(text("I_CITY"), QStringLiteral("Πάτρα"));
    EXPECT_EQ(form->ReceiptMDS->FieldByName(QStringLiteral("P_TYPE")).AsInteger(), 3);
    form->ReceiptMDS->Next();
    EXPECT_EQ(text("I_NAME"), QStringLiteral("Άλλος"));
    EXPECT_EQ(text("MY_CMARK"), QStringLiteral("400000009"));
    // Without payment methods the field is null and not 0, so the list can tell "none given" from
    // a type.
    EXPECT_TRUE(form->ReceiptMDS->FieldByName(QStringLiteral("P_TYPE")).IsNull());
    // A search that succeeds does not bring up the send window.
    EXPECT_EQ(sendFormsShown, 0);
    form->grab().save(ProgramFolder() + QStringLiteral("/h76b-expenses-list.png"));
}

TEST_F(ReceivedWindowsTest, ThreeLinesOpenTheDialogWithSixRowsAndAValidDocument)
{
    classifyFirst([&](TMyDataExpensesDetailsForm &dialog) {
        // Three lines give six rows but only three detail elements, so the document groups the
        // rows by line.
        EXPECT_EQ(form->Details2MDS->RecordCount(), 6);
        EXPECT_EQ(dialog.DocumentText().count(QLatin1String("<invoicesExpensesClassificationDetails>")), 3);
        dialog.PageControl1->setCurrentWidget(dialog.XmlPage);
        // The document has \r\n line ends and QPlainTextEdit returns \n, so they are made equal
        // before comparing.
        EXPECT_EQ(dialog.Memo1->toPlainText(), QString(dialog.DocumentText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        EXPECT_EQ(dialog.Memo2->toPlainText(), QString());
        // isVisibleTo() tells whether the panel would show inside the dialog, whether or not the
        // dialog itself is on screen.
        EXPECT_FALSE(dialog.ResultsPanel->isVisibleTo(&dialog));
        dialog.resize(700, 500);
        dialog.grab().save(ProgramFolder() + QStringLiteral("/h76b-expenses-dialog-xml.png"));
        dialog.PageControl1->setCurrentIndex(0);
        dialog.grab().save(ProgramFolder() + QStringLiteral("/h76b-expenses-dialog.png"));
    });
}

TEST_F(ReceivedWindowsTest, RejectingAnUnmatchedInvoiceSendsModeOneAndStoresTheRejection)
{
    answers = {mrYes};
    classifyFirst([&](TMyDataExpensesDetailsForm &dialog) { dialog.CancelDocButtonClick(); });
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Να ακυρωθεί το παραστατικό ΤΔΑ17;")});
    const auto requests = stub.Requests();
    // The search and the rejection: the invoice is not fetched again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/myDATA/SendExpensesClassification");
    // Mode 1 marks a rejection, which carries no classification lines; the next check makes sure
    // that none went along.
    EXPECT_NE(requests[1].body.find("<transactionMode>1</transactionMode>"), std::string::npos) << requests[1].body;
    EXPECT_EQ(requests[1].body.find("invoicesExpensesClassificationDetails"), std::string::npos);
    // The answer's mark is stored together with the mode, so the row can be told from an ordinary
    // classification later.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT MY_METHOD FROM MYDATA WHERE MY_CLASSIFICATIONMARK = '500000001'"))
                  .toInt(),
              1);
    // The open list takes over the new mark without another search.
    EXPECT_EQ(text("MY_CLSMARK"), QStringLiteral("500000001"));
    EXPECT_EQ(sendFormsShown, 1);
}

TEST_F(ReceivedWindowsTest, ClassifyingAnUnmatchedInvoiceWarnsAndSendsAllLines)
{
    // In the order of the boxes: OK for the warning that no document matches, then Yes for the
    // question.
    answers = {mrOk, mrYes};
    classifyFirst([&](TMyDataExpensesDetailsForm &dialog) { dialog.SendDocButtonClick(); });
    // Only the first two boxes are fixed; more may follow after the send.
    ASSERT_GE(answers.Texts().size(), 2);
    EXPECT_EQ(answers.Texts()[0], QStringLiteral("Προσοχή!\r\nΤο ΤΔΑ17 δεν αντιστοιχεί με παραστατικό στην εφαρμογή. "));
    EXPECT_EQ(answers.Texts()[1], QStringLiteral("Να χαρακτηριστεί το παραστατικό ΤΔΑ17;"));
    const auto requests = stub.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The third line has no VAT, and its 0.00 is sent as well and not left out.
    EXPECT_NE(requests[1].body.find("<ecls:amount>0.00</ecls:amount>"), std::string::npos);
    EXPECT_EQ(text("MY_CLSMARK"), QStringLiteral("500000001"));
}

TEST_F(ReceivedWindowsTest, APickedDocumentOfAnotherValueAsksBeforeMatching)
{
    // 117.1 is the gross value of the first invoice, so document 71 agrees with it, while 72, at
    // 120, does not.
    addPurchase(71, 117.1);
    addPurchase(72, 120);
    for (const bool differs : {false, true}) {
        // Both answers are also tried for the agreeing document, where they must make no
        // difference because nothing is asked.
        for (const int answer : {mrNo, mrYes}) {
            answers.Asked.clear();
            answers = {answer};
            classifyFirst([&](TMyDataExpensesDetailsForm &dialog) {
                // Stands in for the picking window: Locate() puts the cursor on the chosen
                // document and returns whether it was found.
                dialog.PickDocument = [&](TDataSet &documents) {
                    EXPECT_EQ(documents.RecordCount(), 2);
                    return documents.Locate(QStringLiteral("RC_ID"), differs ? 72 : 71);
                };
                dialog.SpeedButton1Click();
            });
            const bool asked = !answers.Asked.isEmpty();
            EXPECT_EQ(asked, differs);
            // Document 71 is matched whatever the answer is; 72 is matched after Yes, and after No
            // the field stays empty. That third round also shows that the earlier matches to 71
            // are not carried over.
            const bool matched = !differs || answer == mrYes;
            EXPECT_EQ(text("RC_DOC"), matched ? (differs ? QStringLiteral("ΤΑ72") : QStringLiteral("ΤΑ71")) : QString())
                << differs << answer;
            // classifyFirst() opens a new window each round, so this one is deleted here; TearDown
            // would reach only the last.
            delete form;
        }
    }
}

// The books search with a platform that answers every list.
class BooksWindowTest : public ReceivedWindowsTest
{
protected:
    void SetUp() override
    {
        // First, because it opens the database and stores the stub's address, which the books
        // window relies on.
        ReceivedWindowsTest::SetUp();
        books = new TMyData2Form;
        books->show();
        books->Hooks.ShowSendForm = [this](TMyDataSendForm &) { ++sendFormsShown; };
    }
    void TearDown() override
    {
        // Before the base TearDown, which takes the database away.
        delete books;
        ReceivedWindowsTest::TearDown();
    }
    void choose(int list)
    {
        books->ComboBox1->setCurrentIndex(list);
        // setCurrentIndex() signals no change when the list is already the current one, so the
        // handler is called directly.
        books->ComboBox1Change();
    }
    QString bookText(const char *field) const { return books->ReceiptMDS->FieldByName(QLatin1String(field)).AsString(); }

    QPointer<TMyData2Form> books;
};

TEST_F(BooksWindowTest, ARejectedClassificationReadsRejectedAndWithoutADocument)
{
    // Narrower than the "RequestDocs" answer of SetUp and given later, so it is found first and
    // this search gets classifications instead of invoices.
    stub.Answer("RequestDocs?mark=0",
                "<RequestedDoc xmlns:ecls=\"https://www.aade.gr/myDATA/expensesClassificaton/v1.0\">"
                "<expensesClassificationsDoc><ecls:expensesInvoiceClassification>"
                "<ecls:classificationMark>500000007</ecls:classificationMark>"
                "<ecls:transactionMode>1</ecls:transactionMode><ecls:SenderVAT>094000000</ecls:SenderVAT>"
                "</ecls:expensesInvoiceClassification><ecls:expensesInvoiceClassification>"
                "<ecls:classificationMark>500000008</ecls:classificationMark>"
                "<ecls:invoicesExpensesClassificationDetails><ecls:lineNumber>2</ecls:lineNumber>"
                "<ecls:expensesClassificationDetailData><ecls:amount>1.50</ecls:amount>"
                "</ecls:expensesClassificationDetailData><ecls:expensesClassificationDetailData>"
                "<ecls:amount>0.36</ecls:amount></ecls:expensesClassificationDetailData>"
                "</ecls:invoicesExpensesClassificationDetails></ecls:expensesInvoiceClassification>"
                "</expensesClassificationsDoc></RequestedDoc>");
    choose(3);
    EXPECT_EQ(books->MarkEdit->text(), QStringLiteral("0"));
    books->Button1Click();
    ASSERT_EQ(books->ReceiptMDS->RecordCount(), 2);
    books->ReceiptMDS->First();
    // Transaction mode 1 is shown as the word for rejected, and the SenderVAT of the answer fills
    // I_AFM.
    EXPECT_EQ(bookText("TR_MODE"), QStringLiteral("Απορρίφθηκε"));
    EXPECT_EQ(bookText("MY_CLSMARK"), QStringLiteral("500000007"));
    EXPECT_EQ(bookText("I_AFM"), QStringLiteral("094000000"));
    EXPECT_EQ(bookText("RC_DOC"), QString());
    books->grab().save(ProgramFolder() + QStringLiteral("/h76b-books.png"));

    books->ReceiptMDS->Next();
    int shown = 0;
    books->Hooks.ShowDetailsDialog = [&](TMyDataExpensesDetailsForm &dialog) {
        // Counted before any ASSERT can leave the lambda, so that the check after the double click
        // tells whether the dialog was opened at all.
        ++shown;
        // Opened from the books, the dialog only shows: neither the buttons for sending nor the
        // matching panel appear.
        EXPECT_FALSE(dialog.ButtonPanel->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.MatchPanel->isVisibleTo(&dialog));
        // The one line, number 2, has two amounts, 1.50 and 0.36, and each becomes a row with that
        // line number.
        ASSERT_EQ(books->Details2MDS->RecordCount(), 2);
        books->Details2MDS->First();
        EXPECT_EQ(books->Details2MDS->FieldByName(QStringLiteral("D_LINE")).AsInteger(), 2);
        EXPECT_DOUBLE_EQ(books->Details2MDS->FieldByName(QStringLiteral("D_AMOUNT")).AsFloat(), 1.5);
        // The text is that of the classification on the current row and not of the first one in
        // the answer.
        EXPECT_TRUE(dialog.Memo1->toPlainText().contains(QLatin1String("500000008")));
    };
    books->DBGrid1DblClick();
    EXPECT_EQ(shown, 1);
    // Another list empties the table, so rows of one kind are never shown under the name of
    // another.
    choose(0);
    EXPECT_EQ(books->ReceiptMDS->RecordCount(), 0);
}

TEST_F(BooksWindowTest, TheFirstListWithAnEmptyMarkFetchesNothingAndShowsTheSendWindow)
{
    EXPECT_EQ(books->MarkEdit->text(), QStringLiteral("0"));   // LAST_MARK, created with "0"
    books->MarkEdit->clear();
    books->Button1Click();
    EXPECT_EQ(sendFormsShown, 1);
    // An empty mark stops the search before any request; the send window is shown all the same,
    // unlike after a successful search.
    EXPECT_TRUE(stub.Requests().empty());
    EXPECT_EQ(books->ReceiptMDS->RecordCount(), 0);
}

TEST_F(ReceivedWindowsTest, SavingTheDocumentTwiceWritesTheSameTextAndLeavesTheShownText)
{
    QTemporaryDir folder;
    classifyFirst([&](TMyDataExpensesDetailsForm &dialog) {
        dialog.PageControl1->setCurrentWidget(dialog.XmlPage);
        const QString shown = dialog.Memo1->toPlainText();
        QStringList proposed;
        int saves = 0;
        // Stands in for the file dialog: it keeps the proposed name and returns exp1.xml, then
        // exp2.xml, so the second save cannot overwrite the first.
        dialog.ChooseFile = [&](QWidget *, const QString &name) {
            proposed << name;
            return folder.filePath(QStringLiteral("exp%1.xml").arg(++saves));
        };
        dialog.SaveToolButtonClick();
        dialog.SaveToolButtonClick();
        // EXP_ and the document's series and number. The same name twice shows that saving leaves
        // it alone.
        EXPECT_EQ(proposed, (QStringList{QStringLiteral("EXP_ΤΔΑ17"), QStringLiteral("EXP_ΤΔΑ17")}));
        QFile first(folder.filePath(QStringLiteral("exp1.xml"))), second(folder.filePath(QStringLiteral("exp2.xml")));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        const QByteArray written = first.readAll();
        EXPECT_EQ(written, second.readAll());
        // The file is read without text mode, so its line ends must be the \n of the shown text
        // too.
        EXPECT_EQ(QString::fromUtf8(written), shown);
        EXPECT_EQ(dialog.Memo1->toPlainText(), shown);
    });
}
