#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/PurchaseDocForm.h>
#include <documents/model/DocumentModel.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/typing.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A purchase window typed into from the keyboard as a user does: two items at
// wholesale 10.00 and 25.00, a supplier and a purchase series at wholesale prices.
class LineEntryTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addPurchaseGoods();
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID, WH_ID) VALUES (901, 'ΤΑ', 'Σειρά', 23, 41, 'T', %1, 4, 0, 1)")
                    .arg(SeriesFlag::WholesalePrice));
        SetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("F"));
        SetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("F"));
        DataMod->IBTransaction.commitRetaining();
    }

    // A new purchase of the supplier with the focus in the (empty) line grid.
    TPurchaseDocForm &started()
    {
        auto *window = new TPurchaseDocForm;
        windows.append(window);
        window->DefaultSeries = 901;
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        window->SkipPaymentDialog = true;
        window->NoBalanceNotice = true;
        window->DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("S001"));
        QApplication::processEvents();
        window->DetailGrid->setFocus();
        QApplication::processEvents();
        return *window;
    }

    int column(TDocumentForm &doc, const char *name)
    {
        for (int i = 0; i < doc.DetailGrid->model()->columnCount(); ++i) {
            if (doc.DetailGrid->Model().FieldAt(i)->FieldName() == QLatin1String(name))
                return i;
        }
        return -1;
    }

    // Keys at full speed to whatever has the focus, as a user types them.
    static void type(const QString &text) { QTest::keyClicks(nullptr, text); }
    static void key(Qt::Key key) { QTest::keyClick(static_cast<QWidget *>(nullptr), key); }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Types into the cell of the current line's column and ends it with Enter.
    void typeCell(TDocumentForm &doc, const char *name, const QString &text)
    {
        TFDBGrid &grid = *doc.DetailGrid;
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), column(doc, name)));
        type(text);
        key(Qt::Key_Return);
        settle();
    }

    // A click on the cell of a line, as the user moves there.
    void clickCell(TDocumentForm &doc, int row, const char *name)
    {
        TFDBGrid &grid = *doc.DetailGrid;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, column(doc, name))).center());
        settle();
    }

    // The line (barcode/quantity/price) of each stored row of the line dataset.
    static QStringList lines(TDocumentForm &doc)
    {
        QStringList result;
        TDataSet &set = doc.LinesDataSet();
        for (int row = 0; row < set.FetchedCount(); ++row) {
            result.append(set.ValueAt(row, set.FieldByName(QStringLiteral("IT_BARCODE"))).toString() + u'/'
                          + QString::number(set.ValueAt(row, set.FieldByName(QStringLiteral("IS_QUANT"))).toDouble()) + u'/'
                          + QString::number(set.ValueAt(row, set.FieldByName(QStringLiteral("IS_PRICE"))).toDouble()));
        }
        return result;
    }

    double lineValue(TDocumentForm &doc, const char *name)
    {
        return doc.LinesDataSet().FieldByName(QLatin1String(name)).AsFloat();
    }
};

TEST_F(LineEntryTest, LinesAreTypedEnteredAndAddedFromTheKeyboardAndThePopUp)
{
    TPurchaseDocForm &doc = started();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    ASSERT_TRUE(doc.LinesDataSet().IsEmpty());
    const int barcode = column(doc, "IT_BARCODE");
    ASSERT_GE(barcode, 0);

    // Typing into the empty grid starts the first line in its barcode cell.
    type(QStringLiteral("B11"));
    ASSERT_EQ(doc.LinesDataSet().State(), dsInsert);
    EXPECT_EQ(doc.DetailGrid->currentIndex().column(), barcode);
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).AsInteger(), 1) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_PRICE"), 10) << "the wholesale price";
    typeCell(doc, "IS_QUANT", QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_QUANT"), 3);

    // Down on the last line posts it and appends the next one.
    key(Qt::Key_Down);
    settle();
    ASSERT_EQ(doc.LinesDataSet().State(), dsInsert);
    EXPECT_EQ(doc.LinesDataSet().RecordCount(), 2);
    // Down again on the new line, still untouched, adds no third one.
    key(Qt::Key_Down);
    settle();
    EXPECT_EQ(doc.LinesDataSet().RecordCount(), 2);
    type(QStringLiteral("B12"));
    key(Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_PRICE"), 25);

    // The pop-up's "Νέα εγγραφή" adds a line after the last one.
    EXPECT_EQ(doc.NewDetail->text(), QStringLiteral("Νέα εγγραφή"));
    doc.NewDetail->trigger();
    settle();
    ASSERT_EQ(doc.LinesDataSet().State(), dsInsert);
    EXPECT_EQ(doc.LinesDataSet().RecordCount(), 3);
    EXPECT_EQ(doc.DetailGrid->currentIndex().column(), barcode);
    type(QStringLiteral("B11"));
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(lines(doc), (QStringList{QStringLiteral("B11/3/10"), QStringLiteral("B12/1/25"), QStringLiteral("B11/1/10")}));

    // Up from an untouched new line drops it; the pop-up's delete removes the current line.
    key(Qt::Key_Down);
    settle();
    EXPECT_EQ(doc.LinesDataSet().RecordCount(), 4);
    key(Qt::Key_Up);
    settle();
    EXPECT_EQ(doc.LinesDataSet().RecordCount(), 3);
    doc.MenuDeleteDetail->trigger();
    settle();
    EXPECT_EQ(lines(doc), (QStringList{QStringLiteral("B11/3/10"), QStringLiteral("B12/1/25")}));

    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(IT_BARCODE || '/' || CAST(IS_QUANT AS INTEGER), ',') FROM "
                                       "(SELECT IT_BARCODE, IS_QUANT FROM ITEMSALE ORDER BY IS_ID)"))
                  .toString(),
              QStringLiteral("B11/3,B12/1"));
}

TEST_F(LineEntryTest, EnterOnTheEmptyGridStartsTheFirstLine)
{
    TPurchaseDocForm &doc = started();
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(doc.LinesDataSet().State(), dsInsert);
    EXPECT_EQ(doc.DetailGrid->currentIndex().column(), column(doc, "IT_BARCODE"));
    type(QStringLiteral("B12"));
    key(Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(lineValue(doc, "IS_PRICE"), 25);
}

// "Ανάλυση Πληρωμής" takes a payment typed into its empty grid.
TEST_F(LineEntryTest, APaymentIsTypedIntoThePaymentAnalysis)
{
    TPurchaseDocForm &doc = started();
    type(QStringLiteral("B11"));
    key(Qt::Key_Return);
    settle();
    ASSERT_TRUE(doc.PaymentsDataSet().IsEmpty());
    TDocPaymentForm dialog(doc, &doc);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.GridPayments->setFocus();
    settle();
    type(QStringLiteral("12"));
    PressKey(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_EQ(doc.PaymentsDataSet().RecordCount(), 1) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(doc.PaymentsDataSet().FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(), 12);
    dialog.close();
}

// A click on another line's cell edits that cell; a code that is not found leaves the
// line's quantity and price as they were; leaving the grid keeps a typed price.
TEST_F(LineEntryTest, AClickedCellIsTheOneEditedAndARefusedCodeKeepsTheLine)
{
    TPurchaseDocForm &doc = started();
    type(QStringLiteral("B11"));
    key(Qt::Key_Return);
    settle();
    typeCell(doc, "IS_QUANT", QStringLiteral("3"));
    key(Qt::Key_Down);
    settle();
    type(QStringLiteral("B12"));
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(doc.LinesDataSet().RecordCount(), 2);

    TFDBGrid &grid = *doc.DetailGrid;
    const int price = column(doc, "IS_PRICE");
    clickCell(doc, 0, "IS_PRICE");
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, price));
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    settle();
    doc.LinesDataSet().First();
    EXPECT_EQ(lines(doc).value(0), QStringLiteral("B11/3/7")) << texts().join(u'|').toStdString();

    // A barcode nobody has: refused, and the line keeps its quantity and price.
    answers.Asked.clear();
    clickCell(doc, 0, "IT_BARCODE");
    type(QStringLiteral("999"));
    key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(texts().join(u'|').startsWith(QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές"))) << texts().join(u'|').toStdString();
    clickCell(doc, 1, "IS_PRICE");
    EXPECT_EQ(lines(doc).value(0), QStringLiteral("B11/3/7"));

    // The last line's price typed, then a click on the grid's empty part and one in the header.
    type(QStringLiteral("30"));
    key(Qt::Key_Return);
    settle();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 3));
    settle();
    doc.EdComment->setFocus();
    settle();
    EXPECT_EQ(doc.LinesDataSet().State(), dsBrowse);
    EXPECT_EQ(lines(doc), (QStringList{QStringLiteral("B11/3/7"), QStringLiteral("B12/1/30")}));
}

} // namespace
