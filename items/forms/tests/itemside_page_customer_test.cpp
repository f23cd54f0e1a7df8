/*
 * Checks how a customer-price row derives its discount, retail and wholesale price from the item's
 * own two prices. The tests store an item with a price, open it for editing, append a row to
 * CustomerPriceFDS, write one or more fields and read back what the row filled in by itself. The
 * price tests set the item's prices first, because the row's values are worked out from them at
 * the moment a field is written. One test goes on to save the item and reads the row again with
 * SQL.
 */
#include "itemform_fixture.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ItemSideCustomerPriceTest = ItemFormTest;

// One write to a fresh row: the item's two prices, the field that is typed with its value, and
// what the three linked fields hold afterwards.
struct TCustomerPriceCase
{
    const char *name;
    double itemRetail;
    double itemWholesale;
    const char *typed;
    double value;
    // Expected values; empty: the row keeps the value it had before.
    std::optional<double> discount;
    std::optional<double> retail;
    std::optional<double> wholesale;
};

// With item prices 20 and 15, a typed retail of 16 is 20% below 20, so the discount is 20 and
// wholesale becomes 15 * 0.8 = 12. A retail of 25 gives (20 - 25) / 20 = -25%, and wholesale 15 *
// 1.25 = 18.75. An item price of 0 gives no ratio, so the other two fields must stay untouched.
const TCustomerPriceCase CustomerPriceCases[] = {
    {"discount gives both prices", 20, 15, "IP_CDISC", 10, 10, 18, 13.5},
    {"retail gives discount and wholesale", 20, 15, "IP_PRICE", 16, 20, 16, 12},
    {"wholesale gives discount and retail", 20, 15, "IP_WHPRICE", 12, 20, 16, 12},
    {"retail above the item's price gives a negative discount", 20, 15, "IP_PRICE", 25, -25, 25, 18.75},
    {"item retail 0 leaves discount and wholesale", 0, 15, "IP_PRICE", 16, std::nullopt, 16, std::nullopt},
    {"item wholesale 0 leaves discount and retail", 20, 0, "IP_WHPRICE", 7, std::nullopt, std::nullopt, 7},
};

TEST_F(ItemSideCustomerPriceTest, RowStaysConsistentWithTheItemsPrices)
{
    addItem(1, QStringLiteral("CP1"));
    addPrice(1, 1, QStringLiteral("CP1"));
    for (const TCustomerPriceCase &c : CustomerPriceCases) {
        SCOPED_TRACE(c.name);
        TItemForm &f = edit(1);
        set("IP_PRICE", c.itemRetail);
        set("IP_WHPRICE", c.itemWholesale);
        TFIBDataSet &rows = *f.CustomerPriceFDS;
        rows.Append();
        EXPECT_EQ(rows.FieldByName(QStringLiteral("ACC_PRICEID")).AsInteger(), 1);
        // The baseline is read after Append, so an expected value left empty is compared with what
        // the new row started with, not with an assumed 0.
        const double discountBefore = rows.FieldByName(QStringLiteral("IP_CDISC")).AsFloat();
        const double retailBefore = rows.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
        const double wholesaleBefore = rows.FieldByName(QStringLiteral("IP_WHPRICE")).AsFloat();

        rows.FieldByName(QLatin1String(c.typed)).SetAsFloat(c.value);

        EXPECT_NEAR(rows.FieldByName(QStringLiteral("IP_CDISC")).AsFloat(), c.discount.value_or(discountBefore), 1e-9);
        EXPECT_NEAR(rows.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), c.retail.value_or(retailBefore), 1e-9);
        EXPECT_NEAR(rows.FieldByName(QStringLiteral("IP_WHPRICE")).AsFloat(), c.wholesale.value_or(wholesaleBefore),
                    1e-9);
        // The row is dropped before the item's edit is cancelled, so the next case begins without
        // this case's row or item prices.
        rows.Cancel();
        run(T_GenBase::acCancel);
    }
}

TEST_F(ItemSideCustomerPriceTest, DiscountedRowIsSavedWithTheItemAsPriceListOne)
{
    addItem(1, QStringLiteral("CP1"));
    addPrice(1, 1, QStringLiteral("CP1"));
    TItemForm &f = edit(1);
    set("IP_PRICE", 20);
    set("IP_WHPRICE", 15);
    TFIBDataSet &rows = *f.CustomerPriceFDS;
    rows.Append();
    rows.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("CP1"));
    rows.FieldByName(QStringLiteral("IP_CDISC")).SetAsFloat(10);
    // The key is taken while the row is still at hand; the SQL below needs it to find the saved
    // row.
    const int id = rows.FieldByName(QStringLiteral("IP_ID")).AsInteger();
    rows.Post();
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();

    const QString row = QStringLiteral(" FROM ITEMPRICE WHERE IP_ID = %1").arg(id);
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_PRICEID") + row).toInt(), 1);
    EXPECT_NEAR(value(QStringLiteral("SELECT IP_CDISC") + row).toDouble(), 10, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("SELECT IP_PRICE") + row).toDouble(), 18, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("SELECT IP_WHPRICE") + row).toDouble(), 13.5, 1e-9);
}

// A customer-price row names its price list; changing the list number changes the name.
TEST_F(ItemSideCustomerPriceTest, RowNamesItsPriceList)
{
    addItem(1, QStringLiteral("CP2"));
    addPrice(1, 1, QStringLiteral("CP2"));
    TItemForm &f = edit(1);
    TFIBDataSet &rows = *f.CustomerPriceFDS;
    rows.Append();
    rows.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("CP2"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("CP_DESC")).AsString(), QStringLiteral("Tιμοκατάλογος 1"));
    // The name must follow at once, while the row is still unposted.
    rows.FieldByName(QStringLiteral("ACC_PRICEID")).SetAsInteger(3);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("CP_DESC")).AsString(), QStringLiteral("Tιμοκατάλογος 3"));
    rows.Cancel();
}

} // namespace
