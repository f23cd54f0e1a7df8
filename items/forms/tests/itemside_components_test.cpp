/*
 * Checks the page that lists the components of a composed item, over an item window and a
 * database. A component's cost is its quantity times its average purchase price, and the page's
 * total adds these up. The fixture seeds items, prices and opening stock, then browse opens the
 * window on one item and lays the page over it. Rows are read at PageShown, a Post or Delete is
 * stored at once, and ItemChanged drops the rows until the page is shown again.
 */
#include "itemform_fixture.h"

#include <items/forms/ItemComponentsPage.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int YearId = 90;

// Items 1 (the composed item), 2 (average purchase price 3) and 3 (average
// purchase price 10) in a fiscal year of their own, and the components page
// over the item window.
class ItemSideComponentsTest : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        // MainState is shared beyond this test, so the year in use is kept here and put back in
        // TearDown.
        m_yearId = MainState().FiscalYearId;
        MainState().FiscalYearId = YearId;
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (%1, 'Y90', 'Χρήση', '2026-01-01', '2026-12-31')")
                 .arg(YearId));
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (901, %1, 1, 1, 'Ιανουάριος', '2026-01-01', '2026-01-31')")
                 .arg(YearId));
        // The next id drawn is 101, clear of the low ids passed to addComponent and known to the
        // test that looks for IC_ID = 101.
        exec(QStringLiteral("SET GENERATOR ITEMCOMPO_SEQ TO 100"));
        addItem(1, QStringLiteral("SYN1"));
        addItem(2, QStringLiteral("MAT2"));
        addItem(3, QStringLiteral("MAT3"));
        addPrice(11, 1, QStringLiteral("SYN1"));
        addPrice(12, 2, QStringLiteral("MAT2"));
        addPrice(13, 3, QStringLiteral("MAT3"));
        // The average purchase price is value over quantity: 30 / 10 = 3 for item 2 and 40 / 4 =
        // 10 for item 3. Item 1 gets no stock.
        addOpening(12, 2, 10, 30);
        addOpening(13, 3, 4, 40);
    }

    void TearDown() override
    {
        // The page was given the window and its datasets in its context, so it goes before the
        // base fixture tears down.
        page.reset();
        MainState().FiscalYearId = m_yearId;
        ItemFormTest::TearDown();
    }

    // Opening stock of a price row: quantity and value, giving the average purchase price.
    static void addOpening(int priceRow, int item, double quantity, double value)
    {
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                            "ITL_V2) VALUES (%1, %2, 0, 901, 1, %3, 0, %4, 0)")
                 .arg(priceRow)
                 .arg(item)
                 .arg(quantity)
                 .arg(value));
    }

    static void addComponent(int id, int item, int component, double quantity)
    {
        exec(QStringLiteral("INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(item)
                 .arg(component)
                 .arg(quantity));
    }

    // The window browsing one item, with the page over it.
    TItemComponentsPage &browse(int itemId)
    {
        // The filter narrows the window to one item and Locate puts the dataset on it before the
        // page is built, so the page starts with that item current.
        open(1);
        form->Controller()->SetFilter(QStringLiteral("IT.IT_ID = %1").arg(itemId));
        form->ItemFDS->Locate(QStringLiteral("IT_ID"), itemId);
        page = std::make_unique<TItemComponentsPage>(TItemSideContext{form, form->ItemFDS, form->ItemPriceFDS});
        return *page;
    }

    // The window moved to another item, as the window tells its pages.
    void moveTo(int itemId)
    {
        form->Controller()->SetFilter(QStringLiteral("IT.IT_ID = %1").arg(itemId));
        page->ItemChanged();
    }

    // The total box's number, whichever decimal sign the cost format uses.
    static double shownTotal(const TItemComponentsPage &p)
    {
        return QString(p.TotalCostEdt->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }

    double rowValue(int row, const char *field) const
    {
        TFIBDataSet &rows = *page->ComponentFDS;
        return rows.ValueAt(row, rows.FieldByName(QLatin1String(field))).toDouble();
    }

    std::unique_ptr<TItemComponentsPage> page;

private:
    int m_yearId = 0;
};

TEST_F(ItemSideComponentsTest, CostsAreQuantityTimesAveragePriceAndTheTotalFollowsTheItem)
{
    // 2 * 3 = 6 and 0.5 * 10 = 5, so the total is 11.
    addComponent(1, 1, 2, 2);
    addComponent(2, 1, 3, 0.5);
    TItemComponentsPage &p = browse(1);
    p.PageShown();

    ASSERT_EQ(p.ComponentFDS->RecordCount(), 2);
    EXPECT_EQ(p.ComponentFDS->FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("MAT2"));
    EXPECT_EQ(p.ComponentFDS->FieldByName(QStringLiteral("IT_DESC")).AsString(), QStringLiteral("Είδος MAT2"));
    EXPECT_NEAR(rowValue(0, "IT_ABUYPRICE"), 3, 1e-9);
    EXPECT_NEAR(rowValue(1, "IT_ABUYPRICE"), 10, 1e-9);
    EXPECT_NEAR(rowValue(0, "IT_COST"), 6, 1e-9);
    EXPECT_NEAR(rowValue(1, "IT_COST"), 5, 1e-9);
    EXPECT_NEAR(p.TotalCost(), 11, 1e-9);
    EXPECT_EQ(shownTotal(p), 11.0);

    // The total is cleared as soon as the item changes, before the page is shown again, so the old
    // item's 11 cannot stand beside item 2.
    moveTo(2);
    EXPECT_FALSE(p.ComponentFDS->Active());
    EXPECT_EQ(p.TotalCost(), 0.0);
    EXPECT_EQ(shownTotal(p), 0.0);
    p.PageShown();
    EXPECT_TRUE(p.ComponentFDS->IsEmpty());
    EXPECT_EQ(p.TotalCost(), 0.0);
}

TEST_F(ItemSideComponentsTest, ComponentTypedByCodeIsStoredAtOnce)
{
    addComponent(1, 1, 2, 2);
    TItemComponentsPage &p = browse(1);
    p.PageShown();
    TFIBDataSet &rows = *p.ComponentFDS;

    // Appending a row moves the whole window into edit state and presets the quantity to 1.
    rows.Append();
    EXPECT_EQ(form->Controller()->State(), T_GenBase::fsEdit);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IC_QUANT")).AsFloat(), 1.0);
    rows.FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("MAT3"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_ID2")).AsInteger(), 3);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_DESC")).AsString(), QStringLiteral("Είδος MAT3"));
    rows.FieldByName(QStringLiteral("IC_QUANT")).SetAsFloat(1.5);
    rows.Post();

    // Read on the window's own transaction: only what was committed is there.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMCOMPONENT WHERE IT_ID = 1 AND IT_ID2 = 3 "
                                   "AND IC_QUANT = 1.5 AND IC_ID = 101"))
                  .toInt(),
              1);
    // After Post the dataset still stands on the stored row, with its id and cost filled in: 1.5 *
    // 10 = 15, and the total becomes 6 + 15 = 21.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_ID2")).AsInteger(), 3);
    EXPECT_FALSE(rows.FieldByName(QStringLiteral("IC_ID")).IsNull());
    EXPECT_NEAR(rows.FieldByName(QStringLiteral("IT_COST")).AsFloat(), 15, 1e-9);
    EXPECT_NEAR(p.TotalCost(), 21, 1e-9);

    rows.Edit();
    // The total follows each step: 6 + 2 * 10 = 26 after this edit, 6 once the row is deleted, and
    // 6 + 1 * 10 = 16 after the last append with its preset quantity.
    rows.FieldByName(QStringLiteral("IC_QUANT")).SetAsFloat(2);
    rows.Post();
    EXPECT_EQ(value(QStringLiteral("SELECT IC_QUANT FROM ITEMCOMPONENT WHERE IT_ID2 = 3")).toDouble(), 2.0);
    EXPECT_NEAR(p.TotalCost(), 26, 1e-9);

    rows.Delete();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMCOMPONENT WHERE IT_ID = 1")).toInt(), 1);
    EXPECT_NEAR(p.TotalCost(), 6, 1e-9);

    // The description finds the component as well.
    rows.Append();
    rows.FieldByName(QStringLiteral("IT_DESC")).SetText(QStringLiteral("Είδος MAT3"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_ID2")).AsInteger(), 3);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("MAT3"));
    rows.Post();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMCOMPONENT WHERE IT_ID = 1")).toInt(), 2);
    EXPECT_NEAR(p.TotalCost(), 16, 1e-9);
}

TEST_F(ItemSideComponentsTest, UnknownCodeIsRefusedAndNewItemTakesNoComponents)
{
    TItemComponentsPage &p = browse(1);
    p.PageShown();
    TFIBDataSet &rows = *p.ComponentFDS;
    rows.Append();
    // A refused code leaves IT_ID2 null, and a row without a component cannot be posted either, so
    // the table stays empty.
    EXPECT_ANY_THROW(rows.FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("NONE")));
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("IT_ID2")).IsNull());
    EXPECT_ANY_THROW(rows.Post());
    rows.Cancel();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMCOMPONENT")).toInt(), 0);

    // The append above put the window in edit state, which is cancelled before a new item is
    // started. On the new item Append itself throws, and the dataset does not enter insert state.
    run(T_GenBase::acCancel);
    run(T_GenBase::acNew);
    p.ItemChanged();
    p.PageShown();
    EXPECT_ANY_THROW(rows.Append());
    EXPECT_NE(rows.State(), dsInsert);
}

TEST_F(ItemSideComponentsTest, DoubleClickOpensTheComponentItem)
{
    addComponent(1, 1, 2, 2);
    addComponent(2, 1, 3, 0.5);
    TItemComponentsPage &p = browse(1);
    QStringList opened;
    p.OpenItem = [&opened](const QString &condition, int rightId) {
        opened.append(condition + QStringLiteral(" / ") + QString::number(rightId));
    };
    // Before PageShown no components have been read, so the double click opens nothing.
    p.ComponentGridDblClick();
    EXPECT_TRUE(opened.isEmpty());

    p.PageShown();
    p.ComponentFDS->Last();
    p.ComponentGridDblClick();
    // The right passed on is the window's own Tag, or 10001 when that is not positive. The last
    // row is component 3, hence IT_ID = 3.
    const int rightId = form->Tag() > 0 ? form->Tag() : 10001;
    EXPECT_EQ(opened, QStringList{QStringLiteral("IT.IT_ID = 3 / ") + QString::number(rightId)});
}

} // namespace
