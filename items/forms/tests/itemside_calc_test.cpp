/*
 * Checks item calculations and one picker dialog on values held in memory: customer prices tied to
 * a discount, size columns merged into a size list, feature table codes, the marking of department
 * rows, stock values by cost mode and the icon selector's layout. The price and size tests are
 * table driven, so a new case is one more entry; its name becomes part of the test's name and has
 * to be unique and free of blanks.
 */
#include <items/master/CustomerPriceCalc.h>
#include <items/forms/IconSelector.h>
#include <items/master/ItemStockValue.h>
#include <items/forms/SideRules.h>
#include <items/forms/SizeColumns.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One customer price row changed by the user, against the item's prices.
struct PriceCase
{
    const char *name;
    double itemRetail;
    double itemWholesale;
    const char *typed; // IP_CDISC, IP_PRICE or IP_WHPRICE
    double value;
    double discount;
    double retail;
    double wholesale;
};

class CustomerPriceTest : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(CustomerPriceTest, TypedValueGivesTheOtherTwo)
{
    const PriceCase &c = GetParam();
    TdxMemData prices;
    prices.AddField(QStringLiteral("IP_CDISC"), ftFloat);
    prices.AddField(QStringLiteral("IP_PRICE"), ftFloat);
    prices.AddField(QStringLiteral("IP_WHPRICE"), ftFloat);
    prices.Open();
    // The calculator gets the item's prices through callbacks that hold references to these
    // locals, so both must live as long as calc does.
    double itemRetail = c.itemRetail;
    double itemWholesale = c.itemWholesale;
    TCustomerPriceCalc calc(
        prices, [&] { return itemRetail; }, [&] { return itemWholesale; });
    calc.Attach();

    // Attach comes before Append, so typing the discount already fills the prices. Discount 5 is
    // the known start: where a case expects 5 afterwards, the typed price has left the discount
    // alone.
    prices.Append();
    prices.FieldByName(QStringLiteral("IP_CDISC")).SetAsFloat(5);
    // The row starts from discount 5 on the item's prices.
    EXPECT_DOUBLE_EQ(prices.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), 0.95 * c.itemRetail);
    prices.FieldByName(QLatin1String(c.typed)).SetAsFloat(c.value);

    // With item prices 20 and 15, a typed retail of 16 gives 1 - 16 / 20 = 20 % and a wholesale of
    // 15 * 0.8 = 12. The tolerance absorbs rounding.
    EXPECT_NEAR(prices.FieldByName(QStringLiteral("IP_CDISC")).AsFloat(), c.discount, 1e-9);
    EXPECT_NEAR(prices.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), c.retail, 1e-9);
    EXPECT_NEAR(prices.FieldByName(QStringLiteral("IP_WHPRICE")).AsFloat(), c.wholesale, 1e-9);
}

// A retail above the item's gives a negative discount: 25 against 20 is -25 %, so wholesale is 15
// * 1.25 = 18.75. Where the item's matching price is 0 no discount can be derived, so it stays at
// 5 and the other price at 95 % of the item's, 14.25 or 19.
INSTANTIATE_TEST_SUITE_P(ItemSide, CustomerPriceTest,
    ::testing::Values(PriceCase { "Discount10", 20, 15, "IP_CDISC", 10, 10, 18, 13.5 },
        PriceCase { "Discount0", 20, 15, "IP_CDISC", 0, 0, 20, 15 },
        PriceCase { "Retail16", 20, 15, "IP_PRICE", 16, 20, 16, 12 },
        PriceCase { "Wholesale12", 20, 15, "IP_WHPRICE", 12, 20, 16, 12 },
        PriceCase { "RetailAboveItem", 20, 15, "IP_PRICE", 25, -25, 25, 18.75 },
        // An item without a retail price: only the typed price changes.
        PriceCase { "RetailOnFreeItem", 0, 15, "IP_PRICE", 16, 5, 16, 14.25 },
        PriceCase { "WholesaleOnFreeItem", 20, 0, "IP_WHPRICE", 7, 5, 19, 7 }),
    [](const ::testing::TestParamInfo<PriceCase> &info) { return std::string(info.param.name); });

// A group's sizes against its columns after the user's edits.
struct SizeCase
{
    const char *name;
    QStringList sizes;
    QStringList columns;
    QList<int> deleted; // positions (1-based) of the sizes deleted
    QStringList added;
};

class SizeColumnsTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SizeColumnsTest, ColumnsBecomeTheSizeList)
{
    const SizeCase &c = GetParam();
    QList<TSizeEntry> sizes;
    // Ids run from 101, so they differ from positions; subtracting 100 below turns a returned id
    // back into the 1-based position a case lists.
    for (int i = 0; i < c.sizes.size(); ++i)
        sizes.append({ 100 + i + 1, c.sizes[i] });
    const TSizeChanges changes = MergeSizeColumns(sizes, c.columns);
    QList<int> deleted;
    for (int id : changes.Deleted)
        deleted.append(id - 100);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(changes.Added, c.added);
}

// A column that repeats M deletes L and adds nothing. Blank columns are skipped and surrounding
// spaces trimmed. Sizes past the last column shown are kept, unless their code is blank.
INSTANTIATE_TEST_SUITE_P(ItemSide, SizeColumnsTest,
    ::testing::Values(SizeCase { "Unchanged", { "S", "M", "L" }, { "S", "M", "L", "" }, {}, {} },
        SizeCase { "SecondCleared", { "S", "M", "L" }, { "S", "", "L" }, { 2 }, {} },
        SizeCase { "ThirdBecomesExisting", { "S", "M", "L" }, { "S", "M", "M" }, { 3 }, {} },
        SizeCase { "ThirdRenamed", { "S", "M", "M2" }, { "S", "M", "L" }, { 3 }, { "L" } },
        SizeCase { "NewGroup", {}, { "38", " 40 ", "", "42" }, {}, { "38", "40", "42" } },
        SizeCase { "BeyondShownColumnsKept", { "S", "M", "L", "XL" }, { "S", "M" }, {}, {} },
        SizeCase { "EmptyCodeDeletedEvenBeyond", { "S", " " }, { "S" }, { 2 }, {} }),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

TEST(ItemSideRules, ItemFeatureTablesAreTheItemsOnes)
{
    for (const char *code : { "1", "2", "3", "4", "9", "21", " 22", "23", "24" })
        EXPECT_TRUE(IsItemFeatureTable(QLatin1String(code))) << code;
    for (const char *code : { "0", "5", "10", "11", "12", "A", "", "25" })
        EXPECT_FALSE(IsItemFeatureTable(QLatin1String(code))) << code;
}

TEST(ItemSideRules, DepartmentRowIsMarkedWhenItsBarcodeDisagrees)
{
    // An empty QVariant stands for a missing value, which marks the row in these cases just as a
    // mismatch does.
    const QVariant none;
    struct
    {
        QVariant itemVat, departmentVat, priceCode, departmentCode;
        bool marked;
    } cases[] = {
        { 1, 1, QStringLiteral("Α"), QStringLiteral("Α"), false },
        { none, 1, none, QStringLiteral("Α"), true }, // barcode not in the price rows
        { 2, 1, QStringLiteral("Α"), QStringLiteral("Α"), true }, // item of another VAT
        { 1, 1, QStringLiteral("Β"), QStringLiteral("Α"), true }, // price row of another VAT code
        { 1, none, QStringLiteral("Α"), none, true }, // department without VAT
        { 1, 1, none, QStringLiteral("Α"), true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DepartmentRowMarked(c.itemVat, c.departmentVat, c.priceCode, c.departmentCode), c.marked)
            << c.itemVat.toString().toStdString() << "/" << c.departmentVat.toString().toStdString();
}

TEST(ItemSideRules, StockValuesFollowTheCostMode)
{
    // For a quantity of 10, cost uses the first three figures in mode order (2, 3, 4 give 20, 30,
    // 40). Sale uses the fourth in mode 0 (50) and the fifth in modes 1 and 2 (60). The other
    // modes tried give 0.
    const TItemPriceFigures figures { 2, 3, 4, 5, 6 };
    const struct
    {
        int mode;
        double cost, sale;
    } cases[] = { { 0, 20, 50 }, { 1, 30, 60 }, { 2, 40, 60 }, { 3, 0, 0 }, { -1, 0, 0 } };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(RemainCostValue(10, c.mode, figures), c.cost) << c.mode;
        EXPECT_DOUBLE_EQ(RemainSaleValue(10, c.mode, figures), c.sale) << c.mode;
    }
    // Value over quantity: 30 / 4 = 7.5. A zero quantity gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(PurchaseUnitCost(30, 4), 7.5);
    EXPECT_DOUBLE_EQ(PurchaseUnitCost(30, 0), 0.0);
}

TEST(ItemSideRules, IconSelectorLaysSixteenTilesARowAndAClickChooses)
{
    QList<QPixmap> images;
    for (int i = 0; i < 20; ++i) {
        QPixmap image(16, 16);
        // Each image gets its own shade, so the picture comparison at the end proves which tile
        // was chosen.
        image.fill(QColor(i * 10, 0, 0));
        images.append(image);
    }
    TIconSelector selector;
    EXPECT_EQ(selector.windowTitle(), QStringLiteral("Επιλογή Εικονιδίων"));
    selector.SetImageList(images);
    ASSERT_NE(selector.Tile(19), nullptr);
    // Tiles stand 40 pixels apart after an 8 pixel margin. Tile 19 is in the second row, fourth
    // place: 3 * 40 + 8 = 128 across and 40 + 8 = 48 down. An index past the last image gives
    // null.
    EXPECT_EQ(selector.Tile(0)->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(selector.Tile(15)->geometry().topLeft(), QPoint(15 * 40 + 8, 8));
    EXPECT_EQ(selector.Tile(16)->geometry().topLeft(), QPoint(8, 48));
    EXPECT_EQ(selector.Tile(19)->geometry().topLeft(), QPoint(3 * 40 + 8, 48));
    EXPECT_EQ(selector.Tile(20), nullptr);

    selector.show();
    QApplication::processEvents();
    selector.Tile(17)->click();
    EXPECT_EQ(selector.result(), 1);
    EXPECT_EQ(selector.PictureIndex(), 17);
    EXPECT_EQ(selector.Picture().toImage(), images[17].toImage());
}

} // namespace
