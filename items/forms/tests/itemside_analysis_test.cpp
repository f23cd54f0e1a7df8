/*
 * Checks two views of an item's stock against rows seeded straight into the database: an analysis
 * page that turns period totals into a grid and a two-line chart, and a card that lists one
 * period's movements with a running balance. The fixtures write the rows, then a test makes an
 * item current or sets the card's period type and number, has the view read and inspects its
 * datasets. The analysis page keeps its memory table until told that the item changed, while the
 * card follows its fields at each ReadPeriod.
 */
#include "itemside_stock_fixture.h"

#include <items/forms/FinItemPreview.h>
#include <items/forms/ItemAnalysisPage.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

namespace {

QList<double> yValues(const QLineSeries &series)
{
    QList<double> values;
    const QList<QPointF> points = series.points();
    for (const QPointF &point : points)
        values << point.y();
    return values;
}

// A null value comes out as 0, so a list of zeros cannot tell a period without figures from one
// with a zero figure; that needs a separate isNull check on the field.
QList<double> column(TDataSet &rows, const char *name)
{
    QList<double> values;
    for (int row = 0; row < rows.RecordCount(); ++row)
        values << rows.ValueAt(row, rows.FieldByName(QLatin1String(name))).toDouble();
    return values;
}

// Item 1: bought 5 (value 20) in March, sold 2 + 3 from two warehouses in May;
// its opening row and item 2's movements do not count.
class ItemAnalysisPageTest : public ItemStockViewTest
{
protected:
    void SetUp() override
    {
        ItemStockViewTest::SetUp();
        addStockItem(1);
        addStockItem(2);
        // The opening row, type 0, sits in January's period, so a page that ignored the type would
        // show 100 in the first month. After period and warehouse come quantity in and out, then
        // value in and out.
        addTotal(1, 0, 2501, 1, 100, 0, 400);
        addTotal(1, 1, 2503, 1, 5, 0, 20);
        addTotal(1, 1, 2505, 1, 0, 2, 0, 9);
        addTotal(1, 1, 2505, 2, 0, 3, 0, 13.5);
        addTotal(2, 1, 2503, 1, 7, 1);
    }
};

TEST_F(ItemAnalysisPageTest, MonthlyPeriodsCarryTheItemsMovementsIntoGridAndChart)
{
    showItem(1);
    TItemAnalysisPage page(context, 1);
    page.PageShown();

    TdxMemData &rows = *page.PeriodMDS;
    ASSERT_TRUE(rows.Active());
    ASSERT_EQ(rows.RecordCount(), 12);
    EXPECT_EQ(rows.ValueAt(0, rows.FieldByName(QStringLiteral("FP_NAME"))).toString(), QStringLiteral("Μήνας 1"));
    EXPECT_EQ(rows.ValueAt(11, rows.FieldByName(QStringLiteral("FP_NO"))).toInt(), 12);
    const QList<double> in = {0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const QList<double> out = {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(column(rows, "ITL_Q1"), in);
    EXPECT_EQ(column(rows, "ITL_Q2"), out);
    EXPECT_DOUBLE_EQ(column(rows, "ITL_V1").at(2), 20);
    // May sums its two warehouses: 9 + 13.5 = 22.5.
    EXPECT_DOUBLE_EQ(column(rows, "ITL_V2").at(4), 22.5);
    // A period without movements has no figures rather than zero.
    EXPECT_TRUE(rows.ValueAt(0, rows.FieldByName(QStringLiteral("ITL_Q1"))).isNull());

    EXPECT_EQ(page.PurchaseSeries->name(), QStringLiteral("Αγορές (Ποσ)"));
    EXPECT_EQ(page.PurchaseSeries->color(), QColor(Qt::red));
    EXPECT_EQ(page.SalesSeries->name(), QStringLiteral("Πωλήσεις (Ποσ)"));
    EXPECT_EQ(yValues(*page.PurchaseSeries), in);
    EXPECT_EQ(yValues(*page.SalesSeries), out);
    ASSERT_EQ(page.PeriodAxis->count(), 12);
    EXPECT_EQ(page.PeriodAxis->at(2), QStringLiteral("Μήνας 3"));

    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(page.ChartView->isHidden());
    page.ChartChk->setChecked(true);
    EXPECT_FALSE(page.ChartView->isHidden());
    EXPECT_TRUE(page.PeriodGrid->isHidden());
    page.ChartChk->setChecked(false);
    EXPECT_FALSE(page.PeriodGrid->isHidden());
}

TEST_F(ItemAnalysisPageTest, PeriodicPageListsTheYearsPeriodsOfItsOwnType)
{
    // These quarter rows repeat March's 5 in and May's 5 out. A page that mixed both period types
    // would show 10 in quarter 1 instead of 5.
    addTotal(1, 1, 2522, 1, 0, 5);
    addTotal(1, 1, 2521, 1, 5, 0);
    showItem(1);
    TItemAnalysisPage page(context, 2);
    page.PageShown();

    TdxMemData &rows = *page.PeriodMDS;
    ASSERT_EQ(rows.RecordCount(), 4);
    EXPECT_EQ(rows.ValueAt(3, rows.FieldByName(QStringLiteral("FP_NAME"))).toString(), QStringLiteral("Τρίμηνο 4"));
    EXPECT_EQ(column(rows, "ITL_Q1"), (QList<double>{5, 0, 0, 0}));
    EXPECT_EQ(yValues(*page.SalesSeries), (QList<double>{0, 5, 0, 0}));
}

TEST_F(ItemAnalysisPageTest, TheMemoryTableIsReadAgainOnlyAfterAnotherItemBecomesCurrent)
{
    showItem(1);
    TItemAnalysisPage page(context, 1);
    page.PageShown();
    // Added after the first read, so the database holds 4 for January while the loaded table still
    // says 0. The 4 turns up at the end, once ItemChanged has closed the table and item 1 is read
    // afresh.
    addTotal(1, 1, 2501, 1, 4, 0);

    page.PageShown();
    EXPECT_DOUBLE_EQ(column(*page.PeriodMDS, "ITL_Q1").at(0), 0);

    showItem(2);
    page.ItemChanged();
    EXPECT_FALSE(page.PeriodMDS->Active());
    page.PageShown();
    EXPECT_EQ(column(*page.PeriodMDS, "ITL_Q1").at(2), 7);
    EXPECT_EQ(yValues(*page.SalesSeries).at(2), 1);

    showItem(1);
    page.ItemChanged();
    page.PageShown();
    EXPECT_DOUBLE_EQ(column(*page.PeriodMDS, "ITL_Q1").at(0), 4);
}

TEST_F(ItemAnalysisPageTest, RepeatedPeriodNamesKeepOneChartPointEach)
{
    // QBarCategoryAxis drops a category it already holds, so four quarters of one name would leave
    // a single category for four points. The page sets repeats apart with a number in brackets,
    // and the first keeps its plain name.
    exec(QStringLiteral("UPDATE FISCALPERIOD SET FP_NAME = 'Τρίμηνο' WHERE FP_TYPE = 2"));
    showItem(1);
    TItemAnalysisPage page(context, 2);
    page.PageShown();
    ASSERT_EQ(page.PeriodAxis->count(), 4);
    EXPECT_EQ(page.PeriodAxis->at(0), QStringLiteral("Τρίμηνο"));
    EXPECT_EQ(page.PeriodAxis->at(3), QStringLiteral("Τρίμηνο (4)"));
}

// Item 1 opens the year with 10 (value 50), buys 4 in February and 6 in March,
// sells 3 in March; a pending sale in March is not on the card.
class FinItemPreviewTest : public ItemStockViewTest
{
protected:
    void SetUp() override
    {
        ItemStockViewTest::SetUp();
        addStockItem(1);
        addTotal(1, 0, 2501, 1, 10, 0, 50);
        // 901 makes a purchase and 902 a sale. The 0 or 1 after the date separates a counted
        // document from a pending one, and the last two arguments are quantity and value. Counting
        // the pending 50 would take March's closing balance from 17 to -33.
        addMovement(1, 1, 901, QDate(2025, 2, 5), 0, QStringLiteral("1"), 4, 16);
        addMovement(2, 1, 901, QDate(2025, 3, 3), 0, QStringLiteral("2"), 6, 24);
        addMovement(3, 1, 902, QDate(2025, 3, 20), 0, QStringLiteral("7"), 3, 30);
        addMovement(4, 1, 902, QDate(2025, 3, 21), 1, QStringLiteral("8"), 50, 500);
        card = std::make_unique<TFinItemPreviewForm>();
        card->ItId = 1;
        card->FpType = 1;
    }

    void TearDown() override
    {
        // The card must go before the base fixture tears down; left to the member's destructor, it
        // would outlive that step.
        card.reset();
        ItemStockViewTest::TearDown();
    }

    std::unique_ptr<TFinItemPreviewForm> card;
};

TEST_F(FinItemPreviewTest, AMonthInMidYearCarriesTheBalanceOfTheYearSoFar)
{
    card->FpNo = 3;
    card->ReadPeriod();

    TFIBDataSet &rows = *card->StatementQry;
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.ValueAt(0, rows.FieldByName(QStringLiteral("DOC"))).toString(), QStringLiteral("ΑΓ2"));
    // Opening 10 + 4 of February + 6 from this row = 20; the sale of 3 then leaves 17.
    EXPECT_DOUBLE_EQ(rows.ValueAt(0, rows.FieldByName(QStringLiteral("IS_PREMAIN"))).toDouble(), 20);
    EXPECT_EQ(rows.ValueAt(1, rows.FieldByName(QStringLiteral("DOC"))).toString(), QStringLiteral("ΠΩ7"));
    EXPECT_DOUBLE_EQ(rows.ValueAt(1, rows.FieldByName(QStringLiteral("IS_PREMAIN"))).toDouble(), 17);
    EXPECT_EQ(card->PeriodFirst(), QDate(2025, 3, 1));
    EXPECT_EQ(card->PeriodLast(), QDate(2025, 3, 31));
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Καρτέλα από 01/03/2025 έως 31/03/2025"));

    card->FpNo = 1;
    card->ReadPeriod();
    // January has no movement, so its one row is the opening stock.
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.ValueAt(0, rows.FieldByName(QStringLiteral("IS_DESC"))).toString(),
              QStringLiteral("Απογραφή έναρξης χρήσης"));
    EXPECT_DOUBLE_EQ(rows.ValueAt(0, rows.FieldByName(QStringLiteral("IS_PREMAIN"))).toDouble(), 10);
}

TEST_F(FinItemPreviewTest, StepsThroughThePeriodsOfItsTypeWithinTheirBounds)
{
    card->FpNo = 2;
    card->ReadPeriod();
    EXPECT_EQ(card->MaxFpNo(), 12);

    // PriorPeriod and NextPeriod refresh the buttons themselves. At either bound a further step
    // leaves FpNo as it was.
    card->PriorPeriod();
    EXPECT_EQ(card->FpNo, 1);
    EXPECT_FALSE(card->PriorBtn->isEnabled());
    EXPECT_TRUE(card->NextBtn->isEnabled());
    card->PriorPeriod();
    EXPECT_EQ(card->FpNo, 1);

    card->FpNo = 11;
    card->NextPeriod();
    EXPECT_EQ(card->FpNo, 12);
    EXPECT_EQ(card->PeriodFirst(), QDate(2025, 12, 1));
    EXPECT_FALSE(card->NextBtn->isEnabled());
    EXPECT_TRUE(card->PriorBtn->isEnabled());
    card->NextPeriod();
    EXPECT_EQ(card->FpNo, 12);
}

TEST_F(FinItemPreviewTest, AnEmptyPeriodIsReportedOnlyAtTheFirstDisplay)
{
    card->FpNo = 4;
    card->show();
    QApplication::processEvents();
    if (!card->StatementQry->Active())
        card->ReadPeriod();
    EXPECT_TRUE(card->StatementQry->IsEmpty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Δεν βρέθηκαν εγγραφές.")});

    card->ReadPeriod();
    card->NextPeriod();
    EXPECT_EQ(texts().size(), 1);
}

TEST_F(FinItemPreviewTest, ADoubleClickOpensTheRowsWindowAndReadsTheCardAgain)
{
    QList<TItemStatementTarget> opened;
    card->OpenRecord = [&opened](const TItemStatementTarget &target) {
        opened << target;
        return true;
    };
    card->FpNo = 3;
    card->ReadPeriod();
    // Added after the first read, so the third row can appear only if the card reads again once
    // OpenRecord has returned true.
    addMovement(5, 1, 901, QDate(2025, 3, 25), 0, QStringLiteral("9"), 1, 4);

    card->StatementQry->First();
    card->OpenCurrentRow();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).ClassName, QStringLiteral("TPurchaseDocForm"));
    EXPECT_EQ(opened.at(0).Condition, QStringLiteral("DOC.RC_POS = 1 AND DOC.RC_ID = 2"));
    EXPECT_EQ(opened.at(0).RightId, 50001);
    EXPECT_EQ(card->StatementQry->RecordCount(), 3);
}

} // namespace
