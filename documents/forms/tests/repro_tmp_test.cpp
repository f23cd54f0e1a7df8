// Temporary reproductions.
#include <testsupport/docforms/documenttyping.h>
#include <testsupport/docforms/gridscript.h>
#include <testsupport/docforms/paymentwindowtyping.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/DocumentForm.h>
#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbtransaction.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// An unset variable and one set to nothing both give the fallback, so a script cannot be blanked
// from outside. The bytes are read as UTF-8, which lets Greek text through.
QString Env(const char *name, const char *fallback)
{
    const QByteArray value = qgetenv(name);
    return QString::fromUtf8(value.isEmpty() ? QByteArray(fallback) : value);
}

class LinesRepro : public DocumentTypingTest
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        // The series has to exist before useSalesSeries names it; the test then opens its document
        // on the same key, 11.
        addSalesSeries(11, QStringLiteral("ΑΛ"), QStringLiteral("Απόδειξη Λιανικής"), 46, 7);
        useSalesSeries(11);
    }
    // Reads the saved lines from the database, not from the grid. The casts fix the decimals, so 2
    // pieces at 12.4 give "B11/2.000/12.40". A line with a NULL part would drop out of the result,
    // since LIST skips NULL.
    QString StoredLines()
    {
        return committed(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT IT_BARCODE || '/' || "
                                        "CAST(IS_QUANT AS NUMERIC(15,3)) || '/' || CAST(IS_PRICE AS NUMERIC(15,2)) R "
                                        "FROM ITEMSALE ORDER BY IS_POS, IS_ID)"))
            .toString();
    }
};

TEST_F(LinesRepro, DownAfterALine)
{
    TDocumentForm &doc = openedSales(11);
    // Typing makes sense only on a document being inserted, so the test stops here and prints the
    // refusal if opening did not get that far.
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.SkipPaymentDialog = true;
    TFDBGrid &grid = *doc.DetailGrid;
    doc.EdPartyCode->setFocus();
    QApplication::processEvents();
    TPacedInput start;
    // The customer goes in first; the click in the middle of the grid then moves the focus there,
    // ready for the script.
    start.Keys(QStringLiteral("C001{Enter}"))
        .Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2))
        .Play();
    // The default types B11 with quantity 2, goes down to a new line and types B12 without a
    // quantity, which is expected to be stored as 1. A run with other REPRO_KEYS needs a
    // REPRO_EXPECT to match.
    PlayGridScript(grid, Env("REPRO_KEYS", "B11{Enter}2{Enter}{Enter}{Down}B12{Enter}"));
    std::cerr << "texts: " << texts().join(u'|').toStdString() << " rows " << doc.StrnFDS->RecordCount() << " state "
              << doc.StrnFDS->State() << " payable " << doc.EdPayable->text().toStdString() << "\n";
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        // Column c of the model is read as field c, so hidden columns are skipped here and not
        // renumbered.
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                cells << grid.Model().FieldAt(c)->FieldName() + u'=' + grid.model()->index(row, c).data().toString();
        std::cerr << "row " << row << ": " << cells.join(u' ').toStdString() << "\n";
    }
    std::cerr << "current " << grid.currentIndex().row() << "," << grid.currentIndex().column() << "\n";
    TPacedInput save;
    save.Click(doc.BtnOK).Play();
    std::cerr << "texts: " << texts().join(u'|').toStdString() << "\n";
    EXPECT_EQ(StoredLines().toStdString(), Env("REPRO_EXPECT", "B11/2.000/12.40 B12/1.000/31.00").toStdString());
}

} // namespace

namespace {

// Adds nothing to its base; it gives the tests below a suite name of their own.
class PaymentRepro : public PaymentWindowTest
{
};

// Stores a receipt of 15, marks it printed, opens it again in a second window and changes the
// payment to 4. Both the payment row and the receipt's own value must follow.
TEST_F(PaymentRepro, EditPrintedReceipt)
{
    {
        TReceiptForm &form = openedPayments(false);
        typePayment(form, QStringLiteral("C001"), QStringLiteral("15"), QStringLiteral("1"));
        ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString();
        form.close();
    }
    // Set straight in the table, with no WHERE, so it marks all receipts; the commit after it lets
    // other transactions see the mark.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T'"));
    DataMod->IBTransaction.commitRetaining();
    auto *window = new TReceiptCustomerForm;
    windows.append(window);
    window->SetFormOpenMode(1);
    window->DefaultSeries = CustomerSeries;
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
    // Narrows the window to the receipt with the highest key before the record page is asked for,
    // so that page has one receipt to show.
    window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt()));
    if (!window->DocumentFDS->Active())
        window->DocumentFDS->Open();
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    QApplication::processEvents();
    std::cerr << "state " << window->GetState() << " rows " << window->PaymentFDS->RecordCount() << " payable "
              << window->EdPayable->text().toStdString() << "\n";
    TFDBGrid &grid = *window->DetailGrid;
    // The script addresses row 0 by field name and types 4 with no Enter after it. The click on OK
    // therefore meets a cell still being edited, and the save has to take that value.
    PlayGridScript(grid, Env("REPRO_KEYS", "{@0.PT_CURRVALUE}4"));
    std::cerr << "texts: " << texts().join(u'|').toStdString() << " payable " << window->EdPayable->text().toStdString()
              << " state " << window->GetState() << "\n";
    TPacedInput ok;
    ok.Click(window->BtnOK).Play();
    std::cerr << "texts: " << texts().join(u'|').toStdString() << " payable " << window->EdPayable->text().toStdString()
              << " state " << window->GetState() << " cell " << cell(grid, 0, "PT_CURRVALUE").toStdString() << "\n";
    // There is no WHERE, so a payment left over from the first save would show up as a second
    // figure beside 4.00.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(CAST(PT_CURRVALUE AS NUMERIC(9,2)), ' ') FROM PAYMENT")).toString().toStdString(), "4.00");
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(RC_VALUE AS NUMERIC(9,2)) FROM RECEIPT")).toString().toStdString(), "4.00");
}

} // namespace

namespace {

class AnalysisRepro : public PaymentWindowTest
{
protected:
    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (911, 'ΑΛ', 'Λιανική', 46, 1, 'T', 0, 4, 4, 0)"));
        SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 911);
        DataMod->IBTransaction.commitRetaining();
    }
};

// The first save is refused while no customer is given; after C001 is typed the second must pass
// and keep the payment of 9 entered during the first.
TEST_F(AnalysisRepro, RefusedLineValueThenPartyLate)
{
    TDocumentForm *form = &openedSales(911);
    ASSERT_EQ(form->GetState(), T_GenBase::fsInsert) << form->LastRefusal().toStdString();
    int analyses = 0;
    // Stands in for the payment dialog. It is shown without a modal loop, so the script can type
    // into it from this same call, and it is accepted before the function returns true.
    form->RunPaymentDialog = [&](TDocumentForm &document) {
        TDocPaymentForm dialog(document, &document);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.GridPayments->setFocus();
        QApplication::processEvents();
        std::cerr << "analysis " << analyses << " rows " << dialog.GridPayments->model()->rowCount() << "\n";
        // The count goes up on each run, but keys are played only when it was 0. A second run
        // accepts the rows as it finds them, which shows whether the 9 survived the refused save.
        if (analyses++ == 0)
            PlayGridScript(*dialog.GridPayments, Env("REPRO_PAY", "9{Enter}1{Enter}"));
        dialog.accept();
        QApplication::processEvents();
        return true;
    };
    TFDBGrid &grid = *form->DetailGrid;
    TPacedInput start;
    start.Click(grid.viewport(), QPoint(20, 10)).Play();
    // Row 0 gets an item; row 1 gets a price of 5 with no barcode typed in it.
    PlayGridScript(grid, Env("REPRO_KEYS", "B11{Enter}{Down}{@1.IS_PRICE}5{Enter}"));
    std::cerr << "texts: " << texts().join(u'|').toStdString() << "\n";
    EXPECT_FALSE(form->SaveRecord());
    std::cerr << "texts: " << texts().join(u'|').toStdString() << " refusal " << form->LastRefusal().toStdString() << "\n";
    // The payment dialog took the activation, so the form needs it back before its customer field
    // can receive keys.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    form->EdPartyCode->setFocus();
    QApplication::processEvents();
    TPacedInput party;
    party.Keys(QStringLiteral("C001{Enter}")).Play();
    EXPECT_TRUE(form->SaveRecord()) << form->LastRefusal().toStdString() << texts().join(u'|').toStdString();
    std::cerr << "analyses " << analyses << "\n";
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(CAST(PT_CURRVALUE AS NUMERIC(9,2)), ' ') FROM PAYMENT")).toString().toStdString(), "9.00");
}

} // namespace

namespace {
// Holds no expectation on the result: it prints where the cursor goes after each key, for reading
// by eye.
TEST_F(PaymentRepro, WalkTmp)
{
    TReceiptForm &form = openedPayments(false);
    TFDBGrid &grid = *form.DetailGrid;
    form.EdPartyCode->setFocus();
    QApplication::processEvents();
    TPacedInput start(5);
    start.Keys(QStringLiteral("C001{Enter}")).Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2)).Play();
    // With no current cell the index is invalid and a dash is printed, because there is no column
    // to look a field up by.
    const auto show = [&](const QString &what) {
        const QModelIndex c = grid.currentIndex();
        std::cerr << what.toStdString() << " -> " << c.row() << "." << (c.isValid() ? grid.Model().FieldAt(c.column())->FieldName().toStdString() : "-")
                  << " rows " << grid.model()->rowCount() << " state " << int(form.PaymentFDS->State()) << " payable " << form.EdPayable->text().toStdString()
                  << " focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-") << "\n";
    };
    show(QStringLiteral("start"));
    // The script is cut at blanks and each piece is played and reported alone, so a piece cannot
    // contain a blank. The default gives nine reports after "start": one for 15 and eight for
    // Enter.
    for (const QString &part : Env("KEYS", "15 {Enter} {Enter} {Enter} {Enter} {Enter} {Enter} {Enter} {Enter}").split(u' ')) {
        PlayGridScript(grid, part);
        show(part);
    }
    std::cerr << "texts: " << texts().join(u'|').toStdString() << "\n";
}
} // namespace
