// A stored retail receipt opened from the list, one line's quantity changed, then Ακύρωση with
// its question ("Να ακυρωθούν οι μεταβολές ;") answered Ναι: the line, the payable and the
// footer's quantity, net and VAT all show the document as stored again. Played as a clerk's
// keys and clicks, offscreen and on a real display at a quick and at a person's pace.
#include <testsupport/docforms/documenttyping.h>

#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int AlSeries = 11;

class DocumentCancel : public DocumentTypingTest
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        // A retail receipt whose lines take the retail price with VAT (DS_FLAG bit 22).
        addSalesSeries(AlSeries, QStringLiteral("ΑΛ"), QStringLiteral("Απόδειξη Λιανικής"), 46, 7);
        execute(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = %1 WHERE DS_ID = %2").arg(1 << 22).arg(AlSeries));
        useSalesSeries(AlSeries);
        answers.InFront = RealInput();
    }

    // The cell of field in the lines' first row, where a clerk clicks it.
    static std::pair<QWidget *, QPoint> firstLineCell(TFDBGrid &lines, const char *field)
    {
        for (int column = 0; column < lines.model()->columnCount(); ++column) {
            if (lines.Model().FieldAt(column)->FieldName() == QLatin1String(field))
                return { lines.viewport(), lines.visualRect(lines.model()->index(0, column)).center() };
        }
        return { nullptr, QPoint() };
    }

    static QString footer(const TDocumentForm &doc)
    {
        return doc.findChild<QLabel *>(QStringLiteral("LblQuantity"))->text() + u' '
               + doc.findChild<QLabel *>(QStringLiteral("LblNet"))->text() + u' '
               + doc.findChild<QLabel *>(QStringLiteral("LblVat"))->text();
    }

    void walk(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        TDocumentForm &doc = openedSales(AlSeries);
        doc.SkipPaymentDialog = true;
        TFDBGrid &lines = *doc.DetailGrid;
        // One piece of B11 at 12,40, stored; the window goes on to a new receipt.
        StartDocumentLines(doc, interval);
        TPacedInput(interval).Keys(QStringLiteral("B11{Enter}")).Click(doc.BtnOK).Play();
        ASSERT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1) << texts().join(u'|').toStdString();
        // The list, the receipt opened from it, its footer as stored.
        TPacedInput(interval).Key(Qt::Key_F5).Keys(QStringLiteral("{Enter}")).Play();
        ASSERT_EQ(doc.GetView(), T_GenBase::pgRecord);
        const QString stored = footer(doc);
        EXPECT_EQ(stored.toStdString(), "Ποσότητα: 1 Καθαρή: 10,00 ΦΠΑ: 2,40");
        // Μεταβολή, the quantity 2 (the footer follows), then Ακύρωση answered Ναι.
        TPacedInput(interval)
            .Click(doc.ToolEdit)
            .Click([&lines] { return firstLineCell(lines, "IS_QUANT"); })
            .Keys(QStringLiteral("2{Enter}"))
            .Play();
        ASSERT_EQ(doc.GetState(), T_GenBase::fsEdit);
        EXPECT_EQ(footer(doc).toStdString(), "Ποσότητα: 2 Καθαρή: 20,00 ΦΠΑ: 4,80");
        answers.Asked.clear();
        TPacedInput(interval).Click(doc.BtnCancel).Play();
        EXPECT_EQ(texts(), QStringList { QStringLiteral("Να ακυρωθούν οι μεταβολές ;") });
        EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 1.0);
        EXPECT_EQ(doc.EdPayable->text().toStdString(), "12,40");
        EXPECT_EQ(footer(doc).toStdString(), stored.toStdString());
        EXPECT_EQ(committed(QStringLiteral("SELECT IS_QUANT FROM ITEMSALE")).toDouble(), 1.0);
    }
};

TEST_F(DocumentCancel, TheFooterShowsTheDocumentAsStoredAgain)
{
    walk(5);
}

// The same on a real display (run by DocumentCancelOnDisplay in a process of its own).
TEST_F(DocumentCancel, DISABLED_OnTheDisplay)
{
    for (const int interval : { 30, 300 }) {
        walk(interval);
        for (const char *table : { "PAYMENT", "ITEMSALE", "RECEIPT" })
            execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        qDeleteAll(windows);
        windows.clear();
    }
}

TEST(DocumentCancelOnDisplay, AtAQuickAndAPersonsPace)
{
    RunOnRealDisplay("DocumentCancel.DISABLED_OnTheDisplay", 600);
}

} // namespace
