// A customer receipt printed and then changed, as a clerk walks it: the document stored, a new
// "Εισπράξεις" window, F5 and Enter on it, Εκτύπωση (or a print before, in another window),
// Μεταβολή, the first row's Είσπραξη typed as 4, Αποδοχή, the printed document's question
// answered Ναι. The window's own print is no other station's change: the first Αποδοχή stores.
// Played through the keys and clicks of a clerk, offscreen here and on a real display at a quick
// and at a person's pace.
#include <printforms/engine/DocumentPrinting.h>
#include <printforms/engine/PrintFormsRegistration.h>

#include <testsupport/docforms/paymentwindowtyping.h>
#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>
#include <testsupport/scopedhook.h>

#include <documents/forms/DocumentPrint.h>
#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <items/labels/PrintVForm.h>

#include <core/appfolder.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Where the document was printed before it is changed.
enum class TPrintedBy
{
    ThisWindow,    // the window's own Εκτύπωση, before Μεταβολή
    AnotherWindow, // the window it was saved in printed it, as its series prints a new document
};

struct TPrintedEditCase
{
    const char *Name;
    TPrintedBy PrintedBy;
};

void PrintTo(const TPrintedEditCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TPrintedEditCase PrintedEditCases[] = {
    { "PrintedInItsWindow", TPrintedBy::ThisWindow },
    { "PrintedWhenSaved", TPrintedBy::AnotherWindow },
};

class PaymentPrintedEdit : public PaymentWindowTest
{
protected:
    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        InstallPrintFormsHooks();
        // The delivered PDF printer, no form of its own.
        execute(QStringLiteral("UPDATE DOCSERIES SET PR_ID = 100, VF_ID = NULL WHERE DS_ID = %1").arg(CustomerSeries));
        answers.InFront = RealInput();
    }

    void TearDown() override
    {
        QDir(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"))).removeRecursively();
        PaymentWindowTest::TearDown();
    }

    // The receipt of two rows (15 in cash, 4 in coupons) saved in a window of its own, printed by
    // that save when the series prints a new document, and that window closed.
    void storeReceipt(bool printedWhenSaved, int interval)
    {
        execute(QStringLiteral("UPDATE DOCSERIES SET DS_PRINTMODE = %1 WHERE DS_ID = %2")
                    .arg(printedWhenSaved ? 3 : 4)
                    .arg(CustomerSeries));
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (44, 44, 'Κουπόνια', 1, 44)"));
        TReceiptForm &typing = openedPayments(false);
        typing.setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<TReceiptForm> window(&typing);
        TFDBGrid &lines = *typing.DetailGrid;
        typing.EdPartyCode->setFocus();
        QApplication::processEvents();
        TPacedInput(interval)
            .Keys(QStringLiteral("C001{Enter}"))
            .Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2))
            .Keys(QStringLiteral("15{Enter}1{Enter}{Down}4{Enter}44{Enter}"))
            .Play();
        ASSERT_TRUE(typing.SaveRecord()) << typing.LastRefusal().toStdString();
        answers.Rule = [](const MessageRequest &request) -> std::optional<int> {
            return request.text == u"Να καταχωρηθούν οι μεταβολές;" ? std::optional<int>(mrNo) : std::nullopt;
        };
        typing.close();
        delete window.data();
        answers.Rule = {};
        ASSERT_EQ(committed(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(),
                  QLatin1String(printedWhenSaved ? "T" : "F"));
    }

    // The first row's Είσπραξη in the window's lines.
    static std::pair<QWidget *, QPoint> firstAmount(TFDBGrid &lines)
    {
        for (int column = 0; column < lines.model()->columnCount(); ++column) {
            if (lines.Model().FieldAt(column)->FieldName() == u"PT_CURRVALUE")
                return { lines.viewport(), lines.visualRect(lines.model()->index(0, column)).center() };
        }
        return { nullptr, QPoint() };
    }

    void walk(const TPrintedEditCase &c, int interval)
    {
        SCOPED_TRACE(testing::Message() << c.Name << " at " << interval << " ms");
        storeReceipt(c.PrintedBy == TPrintedBy::AnotherWindow, interval);
        if (HasFatalFailure())
            return;
        TReceiptForm &form = openedPayments(false);
        TFDBGrid &lines = *form.DetailGrid;
        // F5 lists the day's documents; Enter opens the one listed.
        TPacedInput(interval).Keys(QStringLiteral("{F5}")).Play();
        ASSERT_EQ(form.MasterGrid->model()->rowCount(), 1);
        form.MasterGrid->setFocus();
        TPacedInput(interval).Keys(QStringLiteral("{Enter}")).Play();
        ASSERT_EQ(form.GetView(), T_GenBase::pgRecord);
        answers.Asked.clear();
        if (c.PrintedBy == TPrintedBy::ThisWindow) {
            TPacedInput(interval).Click(form.ToolPrintButton).Play();
            ASSERT_EQ(committed(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(), QStringLiteral("T"))
                << "the window printed the document";
        }
        TPacedInput(interval)
            .Click(form.ToolEdit)
            .Click([&lines] { return firstAmount(lines); })
            .Keys(QStringLiteral("4"))
            .Click(form.BtnOK)
            .Play();
        // Both rows are 4 now: the first as typed, the second as stored.
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PT_CURRVALUE = 4")).toInt(), 2)
            << answers.Texts().join(u'|').toStdString();
        EXPECT_EQ(answers.Texts().count(QStringLiteral("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση μεταβολής")), 1)
            << answers.Texts().join(u'|').toStdString();
        for (const QString &text : answers.Texts())
            EXPECT_FALSE(text.contains(u"άλλαξε")) << text.toStdString();
    }

    const TScopedHook<TPrintVFormHandler> m_print { PrintVFormHandler() };
    const TScopedHook<TBeginVFormPrintHandler> m_begin { BeginVFormPrintHandler() };
    const TScopedHook<TEndVFormPrintHandler> m_end { EndVFormPrintHandler() };
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature { PrintVFormForFeatureHandler() };
    const TScopedHook<TDocumentPrintHandler> m_documents { DocumentPrintHandler() };
    const TScopedHook<TDocumentPrintAsker> m_asker { DocumentPrintAsker(), [](const QString &, bool) { return true; } };
};

class PaymentPrintedEdits : public PaymentPrintedEdit, public testing::WithParamInterface<TPrintedEditCase>
{
};

TEST_P(PaymentPrintedEdits, TheFirstOkStoresTheChange)
{
    walk(GetParam(), 5);
}

INSTANTIATE_TEST_SUITE_P(Roads, PaymentPrintedEdits, testing::ValuesIn(PrintedEditCases),
    [](const testing::TestParamInfo<TPrintedEditCase> &info) { return std::string(info.param.Name); });

// The same on a real display (run by PaymentPrintedEditOnDisplay in a process of its own), each
// road at a quick clerk's pace and at a person's.
TEST_P(PaymentPrintedEdits, DISABLED_OnTheDisplay)
{
    for (const int interval : { 30, 300 }) {
        walk(GetParam(), interval);
        // The next walk starts from an empty table, as this one did.
        for (const char *table : { "PAYMENT", "RECEIPT", "PAYMODE WHERE PM_ID = 44" })
            execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        qDeleteAll(windows);
        windows.clear();
    }
}

TEST(PaymentPrintedEditOnDisplay, AtAQuickAndAPersonsPace)
{
    for (const TPrintedEditCase &c : PrintedEditCases)
        RunOnRealDisplay(QStringLiteral("Roads/PaymentPrintedEdits.DISABLED_OnTheDisplay/%1")
                             .arg(QLatin1String(c.Name))
                             .toUtf8()
                             .constData(),
                         600);
}

} // namespace
