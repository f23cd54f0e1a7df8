// A sales document whose customer is typed after its lines, or whose save is refused
// once and tried again: the party typed counts wherever it was typed, a refusal says in
// words what is missing, and the payment rows typed before a refused save are the ones stored.
#include <testsupport/docforms/documentdialogs.h>
#include <testsupport/docforms/documenttyping.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocumentPartyTyping : public DocumentTypingTest
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        addSalesSeries(11, QStringLiteral("ΑΛ"), QStringLiteral("Απόδειξη Λιανικής"), 46, 7);
        useSalesSeries(11);
    }

    TDocumentForm &opened() { return openedSales(11); }

    // The lines typed first: a click on the empty grid, the barcode B11 (12,40) and Enter.
    static void typeLine(TDocumentForm &doc)
    {
        TFDBGrid &grid = *doc.DetailGrid;
        TPacedInput input;
        input.Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2))
            .Keys(QStringLiteral("B11{Enter}"))
            .Play();
    }

    static void typeParty(TDocumentForm &doc)
    {
        doc.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&doc));
        doc.EdPartyCode->setFocus();
        QApplication::processEvents();
        TPacedInput input;
        input.Keys(QStringLiteral("C001{Enter}")).Play();
    }

    QString stored(const char *sql) { return committed(QString::fromUtf8(sql)).toString(); }
};

// The customer typed after the lines reaches the document and its lines.
TEST_F(DocumentPartyTyping, ACustomerTypedAfterTheLinesIsTheDocumentsParty)
{
    TDocumentForm &doc = opened();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.SkipPaymentDialog = true;
    typeLine(doc);
    typeParty(doc);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(stored("SELECT LIST(ACC_ID) FROM RECEIPT").toStdString(), "10");
    EXPECT_EQ(stored("SELECT LIST(IT_BARCODE || '/' || ACC_ID) FROM ITEMSALE").toStdString(), "B11/10");
}

// A save without a customer is refused in words naming the party's box, never a column
// name; the cash row typed in the payment analysis before it is still there at the next
// save, and it is what is stored.
TEST_F(DocumentPartyTyping, ARefusedSaveKeepsTheCashRowTypedBeforeIt)
{
    TDocumentForm &doc = opened();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    QStringList seen;
    int dialogs = 0;
    ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [&](TDocumentForm &form) {
        TDocPaymentForm dialog(form, &form);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.GridPayments->setFocus();
        QApplication::processEvents();
        QStringList rows;
        for (int row = 0; row < form.PaymentsDataSet().RecordCount(); ++row)
            rows << QStringLiteral("%1/%2")
                        .arg(form.PaymentsDataSet().ValueAt(row, form.PaymentsDataSet().FieldByName(QStringLiteral("PT_VALUE"))).toDouble(), 0, 'f', 2)
                        .arg(form.PaymentsDataSet().ValueAt(row, form.PaymentsDataSet().FieldByName(QStringLiteral("PM_ID"))).toInt());
        seen << rows.join(u',');
        if (dialogs++ == 0) {
            // A cash row typed into the empty analysis: 5 in cash (code 1), the rest left open.
            TPacedInput input;
            input.Keys(QStringLiteral("5{Enter}1{Enter}")).Play();
        }
        dialog.close();
        QApplication::processEvents();
        return true;
    });
    typeLine(doc);
    EXPECT_FALSE(doc.SaveRecord());
    const QString refusal = doc.LastRefusal() + texts().join(u'|');
    EXPECT_FALSE(refusal.contains(QStringLiteral("ACC_ID"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("«Κωδικός»"))) << refusal.toStdString();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert);
    ASSERT_EQ(seen.size(), 1);
    ASSERT_EQ(doc.PaymentsDataSet().RecordCount(), 1) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(doc.PaymentsDataSet().ValueAt(0, doc.PaymentsDataSet().FieldByName(QStringLiteral("PT_VALUE"))).toDouble(), 5);

    typeParty(doc);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Opened again or not, the analysis holds the row typed.
    for (qsizetype again = 1; again < seen.size(); ++again)
        EXPECT_EQ(seen[again].toStdString(), "5.00/1") << again;
    EXPECT_EQ(stored("SELECT LIST(CAST(PT_VALUE AS NUMERIC(9,2)) || '/' || PM_ID || '/' || ACC_ID) FROM PAYMENT").toStdString(),
              "5.00/1/10");
}

} // namespace
