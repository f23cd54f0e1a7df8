/*
 * Drives the window that re-prices the lines of a purchase document and compares what it shows
 * with what it stores. A case inserts lines and customer prices, opens the window on document (1,
 * 1), edits through setters or table cells, calls Save() and reads the rows back with SQL. Message
 * boxes take their answers from a script that also keeps their texts, so a case can tell which
 * questions and errors came up. Label printing goes through a global handler, which the
 * parameterised cases at the end replace with a recorder.
 */
#include <items/forms/LabelPrompt2.h>
#include <items/forms/PriceRecalcForm.h>
#include <items/labels/PrintVForm.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A purchase document (1, 1) whose lines are re-priced by the window; message
// boxes are answered from a script (Yes when it has run out) and kept.
class PriceRecalcSaveTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // The script stops answering before the base fixture is taken down, while the objects it
        // was used with still exist.
        answers.Stop();
        DataModTest::TearDown();
    }

    static void exec(const QString &sql)
    {
        // Runs in the transaction shared with the window; the retaining commit stores the row and
        // leaves that transaction open.
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }
    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // The line these cases share: net 8.00 for 2 pieces, line discount 20, VAT 24.
    static void addLine(int id, double markup)
    {
        // Several lines of one case share this VAT row, so it is inserted only when absent.
        // RDB$DATABASE is Firebird's one-row system table, which makes the SELECT yield at most
        // one row.
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "SELECT 9900, 'Q', 24, 0, 1 FROM RDB$DATABASE "
                            "WHERE NOT EXISTS (SELECT 1 FROM VAT WHERE VAT_ID = 9900)"));
        // Both markups are percentages: the retail one varies by case, the wholesale one starts at
        // 10.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_MARKUP, "
                            "IT_WHMARKUP) VALUES (%1, 'R%1', 'Είδος %1', 'Είδος %1', 9900, CURRENT_DATE, %2, 10)")
                 .arg(id)
                 .arg(markup));
        // The stored retail price of 2.5 is what the cases look for when nothing may have been
        // saved.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IT_DESC, IT_DESC2, "
                            "IP_DATEVALID1) VALUES (%1, %1, 'B%1', 2.5, 1, 'Είδος %1', 'Είδος %1', CURRENT_DATE)")
                 .arg(id));
        // The amounts fit together: 2 pieces at 5 make 10, and 20% discount leaves 8 net. The same
        // id is the key of the item, the price row and the sale line.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, "
                            "IS_NETVALUE, IS_PRICE, IS_DISCP, VAT_CODE, IS_DATE, IS_TIME, ACC_ID) "
                            "VALUES (%1, 1, 1, 1, %1, 2, 10, 8, 5, 20, 'Q', CURRENT_DATE, CURRENT_TIME, 1)")
                 .arg(id));
    }

    // A customer price-list row (list `list`, discount) of the barcode of line `line`,
    // started yesterday at 2.40.
    static void addCustomerPrice(int id, int line, int list, double discount)
    {
        // Matching on the key lets two customer prices name the same list without a duplicate key
        // error.
        exec(QStringLiteral("UPDATE OR INSERT INTO CUSTOMERPRICE (CP_ID, CP_DESC, REC_VERSION) "
                            "VALUES (%1, 'Λίστα %1', 1) MATCHING (CP_ID)")
                 .arg(list));
        // The row shares the barcode 'B%2' with its line, and that is how the window's customer
        // rows are told apart by line. It starts yesterday so that a save can be seen to move its
        // start date.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IT_DESC, IT_DESC2, "
                            "IP_DATEVALID1, ACC_PRICEID, IP_CDISC) VALUES (%1, %2, 'B%2', 2.4, 1, 'Πελ. %2', 'Πελ. %2', "
                            "CURRENT_DATE - 1, %3, %4)")
                 .arg(id)
                 .arg(line)
                 .arg(list)
                 .arg(discount));
    }

    // The window on document (1, 1) without the profitability view after the save;
    // label printing only when asked for.
    std::unique_ptr<TReCalcPriceForm> open(TDataSet *purchaseLines = nullptr, bool printLabels = false)
    {
        // Options and purchase lines are set before Open(), because the suggested prices are
        // already expected in the lines when it returns. The data set is passed as a plain pointer
        // and stays with the caller, which must keep it alive as long as the form.
        auto form = std::make_unique<TReCalcPriceForm>();
        TRecalcOptions options = form->Options();
        options.ShowFinancial = false;
        options.PrintLabel = printLabels;
        form->SetOptions(options);
        form->PurchaseLines = purchaseLines;
        form->Open(1, 1);
        return form;
    }

    static bool bold(const QStandardItemModel *model, int row, int column)
    {
        return model->item(row, column)->font().bold();
    }

    QStringList texts() const { return answers.Texts(); }

    // Assigning a list replaces the script, as the cases do that need another answer than Yes.
    TScriptedAnswers answers{mrYes};

private:
    // The label cases install a handler that captures their fixture, so the global handler is held
    // for the life of one fixture.
    const TScopedHook<TPrintVFormHandler> m_printing{PrintVFormHandler()};
};

TEST_F(PriceRecalcSaveTest, ShowsTheRecalculatedPricesAndFollowsEdits)
{
    addLine(9201, 50);
    const auto form = open();
    EXPECT_EQ(form->windowTitle(), u"Επανακοστολόγηση Τιμών Λιανικής Πώλησης");
    ASSERT_EQ(form->Lines().size(), 1);
    EXPECT_TRUE(form->CustomerRows().isEmpty());
    // The form is not shown here, so isVisible() would be false for the panel in either case;
    // isHidden() tells whether it was hidden explicitly.
    EXPECT_TRUE(form->PanCustomers->isHidden());
    EXPECT_TRUE(bold(form->LinesModel, 0, TReCalcPriceForm::ColNewPrice));
    EXPECT_EQ(form->LinesModel->item(0, TReCalcPriceForm::ColNewPrice)->foreground().color(), QColor(Qt::darkGreen));
    // The cost is the price before the line discount, 5, and not 8 / 2 = 4.
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Cost, 5.0);
    // Cost, markup and VAT in turn: 5 * 1.50 * 1.24 = 9.30.
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Update.NewPrice, 9.30);
    EXPECT_EQ(form->LinesModel->item(0, TReCalcPriceForm::ColNewPrice)->text(), u"9,30");

    // Setting the cell's text takes the path of a typed edit: 5 * 1.20 * 1.24 = 7.44.
    form->LinesModel->item(0, TReCalcPriceForm::ColMarkup)->setText(QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Update.NewPrice, 7.44);
    // The reverse direction: 9.30 / 1.24 = 7.5, which is 50% above the cost of 5. The cell accepts
    // a decimal point although it displays a comma.
    form->LinesModel->item(0, TReCalcPriceForm::ColNewPrice)->setText(QStringLiteral("9.30"));
    EXPECT_NEAR(form->Lines().at(0).Update.Markup, 50, 1e-9);
}

TEST_F(PriceRecalcSaveTest, SavedPricesAndMarkupsAreReadBack)
{
    addLine(9211, 50);
    const auto form = open();
    // Wholesale is calculated without VAT: 6 is 20% above the cost of 5, so the stored markup goes
    // from 10 to 20.
    form->SetNewWhPrice(0, 6);
    ASSERT_TRUE(form->Save());
    // One question and no other message: the save succeeded and open() has switched label printing
    // off.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9211")).toDouble(), 9.30);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 9211")).toDouble(), 6);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 9211")).toInt(), 3);
    EXPECT_NEAR(value(QStringLiteral("SELECT IT_WHMARKUP FROM ITEM WHERE IT_ID = 9211")).toDouble(), 20, 1e-3);
}

TEST_F(PriceRecalcSaveTest, EnterInTheGridSavesNothing)
{
    // Even without markup a new price is pending, 5 * 1.24 = 6.20 against the stored 2.50, so an
    // unwanted save would show in the database.
    addLine(9231, 0);
    const auto form = open();
    // The window needs to be shown and active, with its events processed, before key presses and
    // the current cell mean anything.
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    // In a Qt dialog Enter clicks the default button, so OK must not be it while the user types in
    // the grid.
    EXPECT_FALSE(form->BtnOk->isDefault());
    EXPECT_EQ(form->LinesGrid->currentIndex().column(), int(TReCalcPriceForm::ColMarkup));
    // The second press starts from whatever cell or editor the first one left behind.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(form->LinesGrid, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_TRUE(answers.Asked.isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(form->result(), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9231")).toDouble(), 2.5);
}

TEST_F(PriceRecalcSaveTest, AnsweringNoWritesNothing)
{
    addLine(9221, 50);
    const auto form = open();
    answers = {mrNo};
    EXPECT_FALSE(form->Save());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9221")).toDouble(), 2.5);
}

TEST_F(PriceRecalcSaveTest, AFailedUpdateIsReportedAndNothingIsSaved)
{
    addLine(9231, 50);
    addLine(9232, 50);
    const auto form = open();
    // Only the second line is made to fail; the first has a valid new price that must be withdrawn
    // with it.
    form->SetMarkup(1, 1e14); // beyond the columns' range: the server refuses it
    EXPECT_FALSE(form->Save());
    // The first text is the question whether to save, the second the error, which names the
    // refused barcode only.
    ASSERT_EQ(texts().size(), 2);
    EXPECT_TRUE(texts().at(1).startsWith(u"Οι τιμές δεν καταχωρήθηκαν:"));
    EXPECT_TRUE(texts().at(1).contains(u"B9232"));
    EXPECT_FALSE(texts().at(1).contains(u"B9231"));
    // Without the failure this line would have been stored at 9.30.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9231")).toDouble(), 2.5);
    EXPECT_NEAR(value(QStringLiteral("SELECT IT_WHMARKUP FROM ITEM WHERE IT_ID = 9231")).toDouble(), 10, 1e-3);
}

TEST_F(PriceRecalcSaveTest, CustomerPricesFollowTheirLineAndAreSavedWithTheOthers)
{
    // Two lines with one customer row each, in different lists and with discounts of 10% and 0%,
    // so a change that reaches the wrong row is noticed.
    addLine(9301, 50);
    addCustomerPrice(9302, 9301, 1, 10);
    addLine(9311, 50);
    addCustomerPrice(9312, 9311, 2, 0);
    const auto form = open();
    ASSERT_EQ(form->CustomerRows().size(), 2);
    EXPECT_FALSE(form->PanCustomers->isHidden());
    const TCustomerPriceRow &first = form->CustomerRows().at(0);
    EXPECT_EQ(first.Update.Barcode, u"B9301");
    EXPECT_EQ(first.PriceList, u"Λίστα 1");
    EXPECT_EQ(first.Desc, u"Πελ. 9301");
    EXPECT_DOUBLE_EQ(first.Update.OldPrice, 2.4);
    EXPECT_DOUBLE_EQ(first.Update.NewPrice, 8.37); // 9.30 less 10%

    // The customer row keeps its discount and follows the line's price: 20 less 10% is 18.
    form->SetNewPrice(0, 20);
    EXPECT_DOUBLE_EQ(form->CustomerRows().at(0).Update.NewPrice, 18.00);
    EXPECT_DOUBLE_EQ(form->CustomerRows().at(1).Update.NewPrice, 9.30); // another barcode: unchanged
    // Typing a customer price changes the discount instead: 15 against the line's 20 is 25% off.
    form->CustomerModel->item(0, TReCalcPriceForm::CustNewPrice)->setText(QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(form->CustomerRows().at(0).Update.Discount, 25);
    EXPECT_EQ(form->CustomerModel->item(0, TReCalcPriceForm::CustDisc)->text(), u"25");
    // 5 * 2.00 * 1.24 = 12.40; the customer row now applies the 25% just derived and no longer the
    // stored 10%.
    form->LinesModel->item(0, TReCalcPriceForm::ColMarkup)->setText(QStringLiteral("100"));
    const double linePrice = form->Lines().at(0).Update.NewPrice;
    EXPECT_DOUBLE_EQ(linePrice, 12.40);
    EXPECT_DOUBLE_EQ(form->CustomerRows().at(0).Update.NewPrice, 9.30); // 12.40 less 25%

    // The rows of the current line's barcode are bold and the table follows the line.
    EXPECT_TRUE(bold(form->CustomerModel, 0, TReCalcPriceForm::CustDesc));
    EXPECT_FALSE(bold(form->CustomerModel, 1, TReCalcPriceForm::CustDesc));
    // Making the second line current has to move both the bold type and the customer table's
    // current row.
    form->LinesGrid->setCurrentIndex(form->LinesModel->index(1, TReCalcPriceForm::ColMarkup));
    EXPECT_FALSE(bold(form->CustomerModel, 0, TReCalcPriceForm::CustDesc));
    EXPECT_TRUE(bold(form->CustomerModel, 1, TReCalcPriceForm::CustDesc));
    EXPECT_EQ(form->CustomerGrid->currentIndex().row(), 1);

    ASSERT_TRUE(form->Save());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9301")).toDouble(), 12.40);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9302")).toDouble(), 9.30);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_CDISC FROM ITEMPRICE WHERE IP_ID = 9302")).toDouble(), 25);
    // The wholesale price of a customer row is left at its inserted value, while its price,
    // discount and start date are rewritten.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 9302")).toDouble(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 FROM ITEMPRICE WHERE IP_ID = 9302")).toDate(),
              value(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate());
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 9302")).toInt(), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9312")).toDouble(), 9.30);
}

TEST_F(PriceRecalcSaveTest, AFailedCustomerPriceKeepsTheLinePricesUnsavedToo)
{
    addLine(9321, 50);
    addCustomerPrice(9322, 9321, 1, 10);
    const auto form = open();
    // The mirror of the case above: the line's own price is valid and the customer row is refused,
    // and both must stay as they were.
    form->SetCustomerPrice(0, 1e14); // beyond the column's range: the server refuses it
    EXPECT_FALSE(form->Save());
    ASSERT_EQ(texts().size(), 2);
    EXPECT_TRUE(texts().at(1).startsWith(u"Οι τιμές δεν καταχωρήθηκαν:"));
    // The customer row carries its line's barcode, so the message names B9321.
    EXPECT_TRUE(texts().at(1).contains(u"B9321"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9321")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9322")).toDouble(), 2.4);
}

TEST_F(PriceRecalcSaveTest, SuggestedPricesComeFromThePurchaseLines)
{
    addLine(9401, 50);
    addLine(9402, 50);
    addLine(9403, 50);
    TdxMemData purchase;
    purchase.AddField(QStringLiteral("it_barcode"), ftString, 25);
    purchase.AddField(QStringLiteral("IT_SUGGPRICE"), ftFloat);
    purchase.Open();
    const struct
    {
        const char *barcode;
        double price;
    } rows[] = {{"B9401", 0}, {"B9402", 7.5}, {"B9401", 12.5}, {"B9401", 13}};
    for (const auto &row : rows) {
        purchase.Append();
        purchase.FieldByName(QStringLiteral("it_barcode")).SetAsString(QLatin1String(row.barcode));
        purchase.FieldByName(QStringLiteral("IT_SUGGPRICE")).SetAsFloat(row.price);
        purchase.Post();
    }
    // Leaves the cursor on the second record, so the check after Open() shows that searching the
    // lines puts it back.
    purchase.SetRecNo(2);

    const auto form = open(&purchase);
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Update.SuggPrice.toDouble(), 12.5); // the first non-zero one
    EXPECT_DOUBLE_EQ(form->Lines().at(1).Update.SuggPrice.toDouble(), 7.5);
    EXPECT_TRUE(form->Lines().at(2).Update.SuggPrice.isNull()); // not bought with a suggestion
    EXPECT_EQ(form->LinesModel->item(0, TReCalcPriceForm::ColSuggPrice)->text(), u"12,50");
    EXPECT_EQ(purchase.RecNo(), 2);

    ASSERT_TRUE(form->Save());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_SUGGPRICE FROM ITEM WHERE IT_ID = 9401")).toDouble(), 12.5);
    // The date is stored together with a suggested price and stays null for an item without one.
    EXPECT_FALSE(value(QStringLiteral("SELECT IT_SUGGDATE FROM ITEM WHERE IT_ID = 9401")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT IT_SUGGDATE FROM ITEM WHERE IT_ID = 9403")).isNull());
}

// The label prompt after the save: the answer to "Εκτύπωση αλλαγών τιμών;", the
// printer, form and count chosen, and the labels expected for the changed line.
struct TLabelCase
{
    int answer;
    int printerId;
    int formId;
    int copies;
    int labels;
};

// Adds printers, forms and a recording print handler to the save fixture, so a case can count the
// labels requested after a save.
class PriceRecalcLabelTest : public PriceRecalcSaveTest, public ::testing::WithParamInterface<TLabelCase>
{
protected:
    void SetUp() override
    {
        PriceRecalcSaveTest::SetUp();
        // The tables are created when the test schema lacks them, then emptied, so the rows below
        // are the only choices the prompt can offer.
        ensureTable(QStringLiteral("PRINTER"), QStringLiteral("PR_ID INTEGER, PR_DESC VARCHAR(39)"));
        ensureTable(QStringLiteral("VFORM"), QStringLiteral("VF_ID INTEGER, VF_DESC VARCHAR(39), DK_ID INTEGER"));
        exec(QStringLiteral("DELETE FROM PRINTER"));
        exec(QStringLiteral("DELETE FROM VFORM"));
        exec(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC) VALUES (2, 'Θερμικός')"));
        // The two forms differ in DK_ID; only the one with 2 may be listed in the label prompt.
        exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (6, 'Τιμολόγιο', 1)"));
        exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (7, 'Ετικέτα ραφιού', 2)"));
        PrintVFormHandler() = [this](const TPrintVFormRequest &request) {
            printed.append(request);
            return true;
        };
    }

    static void ensureTable(const QString &table, const QString &columns)
    {
        // Firebird keeps unquoted names in upper case, so the table has to be given in upper case
        // to be found here. The creation is committed by exec(), which the following inserts need.
        if (value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + table +
                  u'\'')
                .toInt() == 0)
            exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns + u')');
    }

    QList<TPrintVFormRequest> printed;
    // -1 means that the prompt was never seen, which an empty list of forms, 0, could not express.
    int formsListed = -1;
    int maxCopies = 0;
};

TEST_P(PriceRecalcLabelTest, ChangedLinesGetTheChosenNumberOfLabels)
{
    const TLabelCase &c = GetParam();
    addLine(9501, 50); // 2.50 becomes 9.30
    addLine(9502, 50);
    const auto form = open(nullptr, true);
    // The new price equals the stored 2.50, so this line must not get a label although it is saved
    // along with the other.
    form->SetNewPrice(1, 2.5); // unchanged
    // The first answer is for the save, the second for the question about labels.
    answers = {mrYes, c.answer};
    // The prompt opens only on Yes; a timer left pending would outlive the test.
    if (c.answer == mrYes)
        QTimer::singleShot(0, [&] {
            // This runs inside the prompt's own event loop while Save() is still waiting for it,
            // so the active modal widget is the prompt. If another one is active, the lambda
            // leaves the recorded values at their initial state and the checks below fail.
            auto *prompt = qobject_cast<TPrinterItemForm2 *>(QApplication::activeModalWidget());
            if (!prompt)
                return;
            formsListed = prompt->CbForm->count();
            maxCopies = prompt->EdCopies->maximum();
            prompt->Choice.SetPrinterId(c.printerId);
            prompt->Choice.SetFormId(c.formId);
            prompt->EdCopies->setValue(c.copies);
            prompt->BtnOk->click();
        });
    ASSERT_TRUE(form->Save());
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().at(1), u"Εκτύπωση αλλαγών τιμών;");
    // The label question has to default to No, so that a hasty Enter prints nothing.
    EXPECT_EQ(answers.Asked.at(1).defaultButton, int(mrNo));
    EXPECT_EQ(formsListed, c.answer == mrYes ? 1 : -1);
    EXPECT_EQ(maxCopies, c.answer == mrYes ? 10 : 0);
    // Each copy is a request of its own: 3 copies of one changed line make 3 requests.
    ASSERT_EQ(printed.size(), c.labels);
    for (const TPrintVFormRequest &request : std::as_const(printed)) {
        EXPECT_EQ(request.Kind, 2);
        // addLine() uses one id for the item, price and sale rows, so this shows which line was
        // printed and not which table's key was passed.
        EXPECT_EQ(request.RecordId, 9501);
        EXPECT_EQ(request.PrinterId, 2);
        EXPECT_EQ(request.FormId, 7);
        EXPECT_EQ(request.Title, u"Ετικέτα είδους");
    }
}

// Three copies, one copy, no printer chosen, no form chosen, and the question answered No; the
// last three print nothing.
INSTANTIATE_TEST_SUITE_P(PriceRecalcLabels, PriceRecalcLabelTest,
                         ::testing::Values(TLabelCase{mrYes, 2, 7, 3, 3}, TLabelCase{mrYes, 2, 7, 1, 1},
                                           TLabelCase{mrYes, 0, 7, 3, 0}, TLabelCase{mrYes, 2, 0, 3, 0},
                                           TLabelCase{mrNo, 2, 7, 3, 0}));

} // namespace
