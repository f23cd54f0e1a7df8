/*
 * Drives the production document window with typed values and Escape keys, and the maker returned
 * by ProductionDocumentFactory with plain calls, then compares the focus, the messages asked and
 * the stored rows with what was entered. The fixture first commits the items, prices, party and
 * series that both of them look up, and new windows go into the fixture's list of windows. Focus
 * matters in the Escape tests, since the key is sent to whatever widget holds it. The maker tests
 * install the documents hooks first, and there Prepare comes before the header and lines, and Save
 * last.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocumentsRegistration.h>
#include <documents/forms/ProductionDocForm.h>
#include <items/forms/ProductionDocumentDriver.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/datasetmodel.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Two items and a production kind whose series 901 is the parameters' production series.
class ProductionFormTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        // The 24 here is the rate behind the factor 1.24 in the document value checked further
        // down. Both items point at this row through VAT_ID 1.
        execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
        addItem();
        execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (2, 'I2', 'Προϊόν', 'Προϊόν', 1, CURRENT_DATE)"));
        // Valid from yesterday, so the price applies today whatever the time of the run. The two
        // barcodes belong to different items, B11 to item 1 and B12 to item 2, which lets a test
        // use one as component and the other as product.
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1) "
                               "VALUES (11, 1, 'B11', 12.40, 10, CURRENT_DATE - 1)"));
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1) "
                               "VALUES (12, 2, 'B12', 31, 25, CURRENT_DATE - 1)"));
        // Both series name this account by its code in DS_ACCCODE, so the tests need not type a
        // party.
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (20, 1, 'S001', 'Παραγωγή', 1)"));
        execute(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_ST_IQF, DK_ST_IVF) "
                               "VALUES (99, 'Παραγωγή', 9, 1, 1)"));
        // The marker %1 stands twice in the statement and one arg() fills both places: 901 gives
        // DS_ID 901 and code Π901. Apart from these the two series are identical.
        for (const int series : {901, 902})
            execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                                   "DS_PRINTMODE, PA_ID, WH_ID, DS_ACCCODE) VALUES (%1, 'Π%1', 'Παραγωγή', 99, 0, 'T', "
                                   "%2, 4, 0, 1, 'S001')")
                        .arg(series)
                        .arg(SeriesFlag::WholesalePrice));
        // Only 902 is made the parameter's series. A document that starts in 902 therefore got it
        // from the parameter and not by taking the first production series, which would be 901.
        SetAppInfoInt(QStringLiteral("PRODUCE_DOCSERIES"), 902);
        DataMod->IBTransaction.commitRetaining();
    }

    // A new production window, shown, with the focus in its line grid.
    TProductionDocForm *openOnLines()
    {
        // The window is activated and its events handled before the grid asks for the focus,
        // because pressEscape needs a focus widget and Qt reports none while no window of the
        // application is active.
        auto *form = new TProductionDocForm;
        windows.append(form);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        form->DetailGrid->setFocus();
        QApplication::processEvents();
        return form;
    }

    static void pressEscape()
    {
        // sendEvent delivers the key before it returns, so an event on the stack will do. The
        // event loop then runs once for work the key has queued. A focus widget must exist, as the
        // pointer is not checked.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QApplication::processEvents();
    }
};

TEST_F(ProductionFormTest, EscapeInTheLinesOfANewUntouchedDocumentClosesTheWindowWithoutAQuestion)
{
    // Closing may destroy the window, and a QPointer turns null when that happens. The check at
    // the end accepts either outcome, destroyed or merely hidden.
    QPointer<TProductionDocForm> form = openOnLines();
    ASSERT_EQ(form->GetState(), T_GenBase::fsInsert);
    ASSERT_EQ(QApplication::focusWidget(), form->DetailGrid);
    EXPECT_FALSE(form->IsModified()) << "the defaults of a new document are no change of the user's";
    // Questions asked while the window was opening are dropped, so the list compared below holds
    // only what Escape brought up.
    answers.Asked.clear();
    pressEscape();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(ProductionFormTest, EscapeWalksTheLinesToOkAndOkCloses)
{
    QPointer<TProductionDocForm> form = openOnLines();
    TDataSet &line = form->LinesDataSet();
    line.Append();
    line.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
    QApplication::processEvents();
    ASSERT_EQ(line.State(), dsInsert);
    // The current cell is moved along its row to column 3 first, so that finding it on the barcode
    // after Escape shows that the key placed it there.
    form->DetailGrid->setCurrentIndex(form->DetailGrid->model()->index(form->DetailGrid->currentIndex().row(), 3));
    pressEscape();
    // The state alone would prove little, since it was dsInsert before the key too. The count of 2
    // settles it: the posted B11 line and the new one being entered.
    EXPECT_EQ(line.State(), dsInsert) << "the line is posted and the next one opened";
    EXPECT_EQ(line.RecordCount(), 2);
    // The first column: the line number is read-only, so the grid settles on the barcode.
    const TField *column = form->DetailGrid->Model().FieldAt(form->DetailGrid->currentIndex().column());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->FieldName(), QStringLiteral("IT_BARCODE"));

    // The new line without an item sends the focus to OK.
    pressEscape();
    EXPECT_EQ(QApplication::focusWidget(), form->BtnOK);

    // Browsing the first of two lines: Escape moves to the last, then to OK.
    line.Cancel();
    line.Append();
    line.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B12"));
    QApplication::processEvents();
    line.Post();
    line.First();
    form->DetailGrid->setFocus();
    pressEscape();
    EXPECT_EQ(line.RecNo(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form->DetailGrid);
    pressEscape();
    EXPECT_EQ(QApplication::focusWidget(), form->BtnOK);

    // Escape on OK closes; the unsaved document is offered for saving and discarded,
    // without a payment analysis dialog (a production document has none).
    answers.Asked.clear();
    // The reply has to be in place before the key is pressed, as the question comes up during the
    // key's handling.
    answers = {mrNo};
    // Closes a modal dialog that would otherwise hold up the test, and records it in Answered. The
    // empty list below is thus the proof that no payment analysis opened.
    ModalDialogAnswerer dialogs([](QWidget *dialog) { dialog->close(); });
    pressEscape();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Να καταχωρηθεί η εγγραφή;")});
    EXPECT_TRUE(dialogs.Answered.isEmpty()) << dialogs.Answered.join(u',').toStdString();
    // Answering no discards the document along with its two posted lines: lines posted in the data
    // set are not yet a stored receipt.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
}

TEST_F(ProductionFormTest, TheHeaderShowsTheTillAndTheSeller)
{
    execute(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (1, 1, 'Ταμείο Α', 1)"));
    execute(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) "
                           "VALUES (6, 'S6', 'Πωλητής Β', 'T', 1)"));
    // The till and the seller are committed before the window is created, so they are there when
    // its lookup boxes read their lists.
    DataMod->IBTransaction.commitRetaining();
    auto *form = new TProductionDocForm;
    windows.append(form);
    form->show();
    QApplication::processEvents();
    // The till is chosen by its CA_POS and the seller by SL_ID. The boxes must turn these keys
    // into the descriptions, so comparing the text checks the lookup as well as the binding.
    form->DocField(QStringLiteral("CA_POS")).SetAsInteger(1);
    form->DocField(QStringLiteral("SL_ID")).SetAsInteger(6);
    QApplication::processEvents();
    const TDBLookupComboBox *cashBox = NamedChild<TDBLookupComboBox>(*form, QStringLiteral("CashBox"));
    const TDBLookupComboBox *sellerBox = NamedChild<TDBLookupComboBox>(*form, QStringLiteral("SellerBox"));
    // isVisibleTo asks whether the box would show if the form did, so the result depends on the
    // box and the panels around it and not on the state of the window on screen.
    EXPECT_TRUE(cashBox->isVisibleTo(form));
    EXPECT_EQ(cashBox->currentText(), QStringLiteral("Ταμείο Α"));
    EXPECT_TRUE(sellerBox->isVisibleTo(form));
    EXPECT_EQ(sellerBox->currentText(), QStringLiteral("Πωλητής Β"));
}

TEST_F(ProductionFormTest, StartsInTheProductionSeriesWithoutVatOrPaymentAnalysis)
{
    auto *form = new TProductionDocForm;
    windows.append(form);
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->GetState(), T_GenBase::fsInsert);
    EXPECT_EQ(form->DocField(QStringLiteral("DS_ID")).AsInteger(), 902);
    const QPushButton *vatButton = NamedChild<QPushButton>(*form, QStringLiteral("VatBtn"));
    const QPushButton *payButton = NamedChild<QPushButton>(*form, QStringLiteral("PayBtn"));
    EXPECT_FALSE(vatButton->isVisibleTo(form));
    EXPECT_FALSE(payButton->isVisibleTo(form));
    // Going to the list and starting a new record leaves the record page and comes back to it,
    // which gives the window an occasion to set its buttons again. They must still be hidden
    // afterwards.
    form->GoList();
    QApplication::processEvents();
    form->Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    QApplication::processEvents();
    EXPECT_FALSE(vatButton->isVisibleTo(form)) << "not after changing pages either";
    EXPECT_FALSE(payButton->isVisibleTo(form));

    // Deleting the whole barcode text of a line keeps its barcode, without a message.
    TDataSet &line = form->LinesDataSet();
    line.Append();
    line.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
    QApplication::processEvents();
    // Messages are counted just before the barcode is emptied, so an earlier one cannot be
    // mistaken for a complaint about the empty text.
    const int shownBefore = int(texts().size());
    line.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QString());
    EXPECT_EQ(line.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("B11"));
    EXPECT_EQ(texts().size(), shownBefore);
}

TEST_F(ProductionFormTest, MassProductionMakesAndSavesRealProductionDocuments)
{
    // Remembers the factory as it was and puts it back when the test ends, since
    // InstallDocumentsHooks replaces it for the whole process.
    const TScopedHook<TProductionDocumentFactory> factory(ProductionDocumentFactory());
    InstallDocumentsHooks();
    ASSERT_TRUE(ProductionDocumentFactory());
    // The first pair of parentheses fetches the hook, the second calls it to make a document.
    std::unique_ptr<TProductionDocument> document = ProductionDocumentFactory()();
    document->Prepare();
    document->SetComment(QStringLiteral("Αυτ.παραγωγή"));
    // A negative quantity takes the component out of stock. With nullopt for the price, the
    // document falls back on the barcode's own.
    document->AppendLine(QStringLiteral("B11"), -2, std::nullopt);
    EXPECT_ANY_THROW(document->AppendLine(QStringLiteral("NOSUCH"), 1, std::nullopt)) << "an unknown barcode is refused";
    // Read after the refused line, so it covers B11 alone. Its negation goes to the product as a
    // positive amount: the one unit made is worth what its components cost.
    const double components = document->DocumentValue();
    EXPECT_LT(components, 0);
    document->AppendLine(QStringLiteral("B12"), 1, -components);
    ASSERT_TRUE(document->Save()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_ID || '/' || RC_COMMENT FROM RECEIPT")).toString(),
              QStringLiteral("902/Αυτ.παραγωγή"));
    // LIST joins rows in the order it receives them, hence the inner select sorted by IS_ID. The
    // result also shows that the refused NOSUCH left no line behind.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(IT_BARCODE || ':' || IS_QUANT, ' ') FROM "
                                       "(SELECT * FROM ITEMSALE ORDER BY IS_ID)"))
                  .toString(),
              QStringLiteral("B11:-2.000 B12:1.000"));
}

TEST_F(ProductionFormTest, TheHeaderAndLineFieldsOfTheMakerReachTheSavedDocument)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (30, 2, 'C030', 'Πελάτης', 1)"));
    // Two sellers, so that the one in the header (6) and the one on a line (7) can be told apart
    // in the stored rows.
    for (const auto &[id, code] : {std::pair{6, "S6"}, std::pair{7, "S7"}})
        execute(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) "
                               "VALUES (%1, '%2', 'Πωλητής', 'T', 1)")
                    .arg(id)
                    .arg(QLatin1String(code)));
    DataMod->IBTransaction.commitRetaining();
    const TScopedHook<TProductionDocumentFactory> factory(ProductionDocumentFactory());
    InstallDocumentsHooks();
    std::unique_ptr<TProductionDocument> document = ProductionDocumentFactory()();
    document->Prepare();
    TProductionHeader header;
    header.CustomerId = 30;
    header.SellerId = 6;
    header.OperatorId = 4;
    document->SetHeader(header);
    TProductionLine component;
    // Longer than the stored column takes. The saved text expected below breaks off before the
    // last word and keeps the space in front of it.
    component.Comment = QStringLiteral("B12 - Προϊόν με ένα αρκετά μακρύ όνομα για σχόλιο");
    component.Barcode = QStringLiteral("B11");
    component.Quantity = -2;
    component.Price = 3.5;
    component.SellerId = 7;
    document->AppendLine(component);
    // Minus 2 at 3.5 with 24 percent VAT is -8.68. A tolerance is used because the product is
    // computed in floating point.
    EXPECT_NEAR(document->DocumentValue(), -2 * 3.5 * 1.24, 1e-9) << "the given price replaces the barcode's";
    // No seller is given here, so the stored line must show the header's 6, while the component
    // keeps its own 7.
    TProductionLine produced;
    produced.Comment = QStringLiteral("B12 - Προϊόν");
    produced.Barcode = QStringLiteral("B12");
    produced.Quantity = 1;
    produced.DiscountPercent = 0;
    produced.Price = 9;
    document->AppendLine(produced);
    ASSERT_TRUE(document->Save()) << texts().join(u'|').toStdString();
    // The customer of the header is stored in ACC3_ID, apart from the production party that comes
    // from the series.
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC3_ID || '/' || SL_ID || '/' || RC_OPERATOR FROM RECEIPT")).toString(),
              QStringLiteral("30/6/4"));
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(IT_BARCODE || ':' || IS_PRICE || ':' || SL_ID || ':' || IS_COMMENT, "
                                       "'|') FROM (SELECT * FROM ITEMSALE ORDER BY IS_ID)"))
                  .toString(),
              QStringLiteral("B11:3.5000:7:B12 - Προϊόν με ένα αρκετά μακρύ όνομα |B12:9.0000:6:B12 - Προϊόν"));
}

} // namespace
