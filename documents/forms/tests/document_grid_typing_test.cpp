// A document's lines typed into as a clerk types: keys 30 ms apart through the event
// loop, with clicks between them; the line stored is the line typed.
#include <testsupport/docforms/documenttyping.h>

#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One way to reach the price after the barcode: the keys between them, typed Interval ms apart.
struct TClickCase
{
    const char *Name;
    // The series typed into (ΤΔ an invoice, ΑΛ a retail receipt).
    int Series;
    // The keys after the barcode, before the click on the price (an open editor when empty).
    const char *AfterBarcode;
    int Interval;
    // The window at 1024x768, as on the smallest screen it serves.
    bool Small = false;
};

void PrintTo(const TClickCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TClickCase ClickCases[] = {
    { "InvoiceBarcodeTaken", 10, "{Enter}", 30 },
    { "InvoiceBarcodeEditorOpen", 10, "", 30 },
    { "RetailBarcodeTaken", 11, "{Enter}", 30 },
    { "RetailBarcodeEditorOpen", 11, "", 30 },
    { "RetailBarcodeEditorOpenAtOnce", 11, "", 0 },
    { "RetailBarcodeTabbedOut", 11, "{Tab}", 30 },
    { "RetailBarcodeEditorOpenAt1024x768", 11, "", 30, true },
};

class DocumentGridTyping : public DocumentTypingTest, public testing::WithParamInterface<TClickCase>
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        addSalesSeries(10, QStringLiteral("ΤΔ"), QStringLiteral("Τιμολόγιο"), 43, 41);
        addSalesSeries(11, QStringLiteral("ΑΛ"), QStringLiteral("Απόδειξη Λιανικής"), 46, 7);
        useSalesSeries(10);
    }

    static int column(TFDBGrid &grid, const char *name)
    {
        for (int i = 0; i < grid.model()->columnCount(); ++i)
            if (grid.Model().FieldAt(i)->FieldName() == QLatin1String(name))
                return i;
        return -1;
    }
};

// A click on another cell of the line moves the cursor there: what is typed next goes
// into the clicked cell, whether the barcode was taken first or its editor is still open,
// on a large window or one of 1024x768 (where the cell clicked is scrolled into sight).
TEST_P(DocumentGridTyping, AClickOnACellPutsTheNextKeysThere)
{
    const TClickCase &c = GetParam();
    TDocumentForm &doc = openedSales(c.Series);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    TFDBGrid &grid = *doc.DetailGrid;
    // A cell as the clerk reaches it: scrolled into sight first where it is not.
    const auto cell = [&grid](int row, const char *name) {
        return [&grid, row, name]() -> std::pair<QWidget *, QPoint> {
            const QModelIndex index = grid.model()->index(row, column(grid, name));
            grid.scrollTo(index);
            const QPoint centre = grid.visualRect(index).center();
            EXPECT_TRUE(grid.viewport()->rect().contains(centre)) << name;
            return { grid.viewport(), centre };
        };
    };
    if (c.Small) {
        doc.resize(1024, 768);
        QApplication::processEvents();
    }
    doc.EdPartyCode->setFocus();
    QApplication::processEvents();
    TPacedInput input(c.Interval);
    input.Keys(QStringLiteral("C001{Enter}"))
        .Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2))
        .Keys(QStringLiteral("B11") + QString::fromUtf8(c.AfterBarcode))
        // The price clicked with no list or box left open over the window.
        .Click([&]() {
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            return cell(0, "IS_PRICE")();
        })
        .Keys(QStringLiteral("3,72{Enter}"))
        .Click(cell(0, "IS_QUANT"))
        .Keys(QStringLiteral("2{Enter}"))
        .Play();
    ASSERT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    TDataSet &lines = doc.LinesDataSet();
    ASSERT_GE(lines.RecordCount(), 1);
    EXPECT_EQ(lines.ValueAt(0, lines.FieldByName(QStringLiteral("IT_BARCODE"))).toString().toStdString(), "B11");
    EXPECT_DOUBLE_EQ(lines.ValueAt(0, lines.FieldByName(QStringLiteral("IS_PRICE"))).toDouble(), 3.72);
    EXPECT_DOUBLE_EQ(lines.ValueAt(0, lines.FieldByName(QStringLiteral("IS_QUANT"))).toDouble(), 2);
}

INSTANTIATE_TEST_SUITE_P(Clicks, DocumentGridTyping, testing::ValuesIn(ClickCases),
    [](const testing::TestParamInfo<TClickCase> &info) { return std::string(info.param.Name); });

} // namespace
