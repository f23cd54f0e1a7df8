/*
 * Checks the price arithmetic of a purchase line through plain function calls, then the saving of
 * new prices through SQL. The arithmetic cases start from one shared line and vary a field or the
 * mode, so a wrong figure points to a single rule. The save cases run on PriceSaveTest, whose
 * SetUp stores the price rows that WritePriceChanges then updates inside the caller's transaction.
 * That function returns its failures as texts and leaves the rollback to the caller.
 */
#include "partiesfixture.h"

#include <items/parties/PriceRecalc.h>

#include <gtest/gtest.h>

namespace {

// The purchase line these cases share: net 8.00 for 2 pieces, line discount 20,
// VAT 24 on the line and the item, no fixed cost.
TRecalcLine exampleLine(double markup)
{
    TRecalcLine line;
    // NetValue covers the whole line after its discount: 8 / 2 = 4.00 a piece, and 4.00 / 0.80 =
    // 5.00 before the discount of 20. The cost figures below derive from these two.
    line.NetValue = 8;
    line.Quant = 2;
    line.DiscP = 20;
    line.LineVat = 24;
    line.ItemVat = 24;
    line.Markup = markup;
    line.WhMarkup = markup;
    return line;
}

struct RetailCase
{
    const char *name;
    TRecalcLine line;
    int mode;
    double cost;
    double price;
};

TEST(PriceRecalcTest, RetailPricesFollowTheModeBits)
{
    // Without a quantity there is no unit cost, so the result is cost 0 and the fixed cost
    // rounded, 1.237 to 1.24, with neither the markup of 50 nor VAT added.
    TRecalcLine noQuantity = exampleLine(50);
    noQuantity.Quant = 0;
    noQuantity.FixedCost = 1.237;
    // A discount of 100 would make the factor 1 - 100/100 = 0, and the cost cannot be divided by
    // that; the cost therefore stays at 4.00.
    TRecalcLine fullDiscount = exampleLine(0);
    fullDiscount.DiscP = 100;
    TRecalcLine documentDiscount = exampleLine(0);
    documentDiscount.DocValue = 100;
    documentDiscount.DocDisc = 10;
    // Copied after DocDisc was set, so the discount of 10 is still there and the zero document
    // value alone switches it off.
    TRecalcLine zeroDocument = documentDiscount;
    zeroDocument.DocValue = 0;
    // Mode 2 puts the markup on the cost: 5.00 x 1.5 x 1.24 = 9.30. Bit 1 makes it a share of the
    // sale price: 5.00 / (1 - 0.20) x 1.24 = 7.75; at 100 that divisor would be 0, so no markup is
    // applied. Bit 4 leaves the line discount in the cost, 4.00 x 1.5 x 1.24 = 7.44. With a
    // document discount it gives 4.00 x 1.10 = 4.40, and with VAT 5.456, rounded to 5.46.
    const RetailCase cases[] = {
        {"default mode, markup on cost", exampleLine(50), 2, 5.00, 9.30},
        {"markup on the sale price", exampleLine(20), 3, 5.00, 7.75},
        {"line discount kept in the cost", exampleLine(50), 6, 4.00, 7.44},
        {"markup 100 on the sale price leaves cost and VAT", exampleLine(100), 3, 5.00, 6.20},
        {"markup 100 on the cost doubles", exampleLine(100), 2, 5.00, 12.40},
        {"no quantity gives the fixed cost", noQuantity, 2, 0, 1.24},
        {"a full line discount keeps the line factor at 1", fullDiscount, 0, 4.00, 4.96},
        {"the document discount is taken out of the cost", documentDiscount, 4, 4.40, 5.46},
        {"a document without value has no document factor", zeroDocument, 4, 4.00, 4.96},
    };
    for (const RetailCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecalcPriceResult result = CalcRetailPrice(c.line, c.mode, 2, 2);
        EXPECT_DOUBLE_EQ(result.Cost, c.cost);
        EXPECT_DOUBLE_EQ(result.Price, c.price);
    }
}

TEST(PriceRecalcTest, TypingThePriceBackGivesTheMarkup)
{
    // The way back takes VAT off first: 9.30 / 1.24 = 7.50, which is 50 % above 5.00. In mode 3
    // the gain is measured against the sale price: 7.75 / 1.24 = 6.25 and 1.25 / 6.25 = 20 %.
    EXPECT_NEAR(CalcMarkupFromPrice(exampleLine(0), 2, 9.30), 50, 1e-9);
    EXPECT_NEAR(CalcMarkupFromPrice(exampleLine(0), 3, 7.75), 20, 1e-9);
    TRecalcLine noCost = exampleLine(33);
    noCost.Quant = 0;
    // With no cost, mode 3 hands back the markup the line already had, while mode 2 gives -100.
    EXPECT_DOUBLE_EQ(CalcMarkupFromPrice(noCost, 3, 10), 33);
    EXPECT_DOUBLE_EQ(CalcMarkupFromPrice(noCost, 2, 10), -100);
}

TEST(PriceRecalcTest, WholesalePricesHaveNoVat)
{
    // 5.00 x 1.5 = 7.50; the 24 % on the line plays no part in either direction.
    const TRecalcPriceResult result = CalcWholesalePrice(exampleLine(50), 2, 2, 2);
    EXPECT_DOUBLE_EQ(result.Cost, 5.00);
    EXPECT_DOUBLE_EQ(result.Price, 7.50);
    EXPECT_NEAR(CalcWholesaleMarkupFromPrice(exampleLine(0), 2, 7.50), 50, 1e-9);
}

TEST(PriceRecalcTest, ProfitMarginAndCustomerPrices)
{
    // The start values of -1 cannot be mistaken for results, so they show below that a refused
    // call leaves profit untouched.
    double profit = -1, margin = -1;
    // 12.40 / 1.24 = 10.00 net, less the cost of 5.00 leaves 5.00. The margin is a share of the
    // net price, 5 / 10 = 50 %, where a markup on the cost would be 100 %.
    ASSERT_TRUE(CalcProfitAndMargin(12.40, 5.00, 24, 2, profit, margin));
    EXPECT_DOUBLE_EQ(profit, 5.00);
    EXPECT_DOUBLE_EQ(margin, 50);
    profit = margin = -1;
    EXPECT_FALSE(CalcProfitAndMargin(12.40, 5.00, 0, 2, profit, margin));
    EXPECT_DOUBLE_EQ(profit, -1);
    EXPECT_DOUBLE_EQ(CustomerPriceFromDiscount(20, 10, 2), 18.00);
    EXPECT_DOUBLE_EQ(CustomerDiscountFromPrice(20, 15, 2), 25);
    EXPECT_DOUBLE_EQ(CustomerDiscountFromPrice(0, 15, 2), 0);
}

// Item 1 with three barcodes sharing one price, one of them closed and one of
// them starting today, and a customer price-list row of the first barcode.
class PriceSaveTest : public PartiesTest
{
protected:
    void SetUp() override
    {
        PartiesTest::SetUp();
        addItem(1, QStringLiteral("A1"));
        exec(QStringLiteral("UPDATE ITEM SET IT_COMMONPRICE = 'T' WHERE IT_ID = 1"));
        // The loop number is both the row id and the barcode, so row 3 holds B3. Rows 3 and 4 get
        // their special dates afterwards, and row 9 repeats barcode B1 under price list 2.
        for (int id = 1; id <= 4; ++id)
            exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, ACC_PRICEID, "
                                "IP_DATEVALID1) VALUES (%1, 1, 'B%1', 5, 4, 0, '2025-01-01')")
                     .arg(id));
        exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID2 = '2025-02-01' WHERE IP_ID = 3"));
        exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE WHERE IP_ID = 4"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, ACC_PRICEID, "
                            "IP_DATEVALID1) VALUES (9, 1, 'B1', 4.5, 4, 2, '2025-01-01')"));
    }

    static TPriceLineUpdate line()
    {
        TPriceLineUpdate update;
        update.IpId = 1;
        update.ItId = 1;
        update.ItCode = QStringLiteral("A1");
        update.Barcode = QStringLiteral("B1");
        update.CommonPrice = true;
        update.OldPrice = 5;
        update.NewPrice = 9.3;
        update.NewWhPrice = 7.5;
        update.Markup = 50;
        update.WhMarkup = 50;
        return update;
    }

    static TCustomerPriceUpdate customerRow()
    {
        // Filled by position, so the order must follow the struct: row 9, price list 2, barcode,
        // old price, new price, discount. The new price is 9.30 less 10 % = 8.37.
        return {9, 2, QStringLiteral("B1"), 4.5, 8.37, 10};
    }

    static double price(int ipId)
    {
        return value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = %1").arg(ipId)).toDouble();
    }
};

TEST_F(PriceSaveTest, PricesMarkupsCommonAndCustomerPricesAreWrittenTogether)
{
    // Row 2 follows row 1 through the common price. Row 3 is closed and row 4 starts today, three
    // days after the date passed here, so both keep 5.
    const QDate other = QDate::currentDate().addDays(-3);
    const QStringList failures =
        WritePriceChanges(DataMod->IBTransaction, TRecalcOptions(), {line()}, {customerRow()}, other);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(price(1), 9.3);
    EXPECT_DOUBLE_EQ(price(2), 9.3);
    EXPECT_DOUBLE_EQ(price(3), 5);
    EXPECT_DOUBLE_EQ(price(4), 5);
    EXPECT_DOUBLE_EQ(price(9), 8.37);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 2")).toDouble(), 7.5);
    // A customer row changes its retail price alone; its wholesale price stays as stored.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 9")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_MARKUP FROM ITEM WHERE IT_ID = 1")).toDouble(), 50);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_WHMARKUP FROM ITEM WHERE IT_ID = 1")).toDouble(), 50);
}

TEST_F(PriceSaveTest, WithoutWholesaleTheCommonPriceKeepsTheWholesalePrice)
{
    TRecalcOptions options;
    options.Wholesale = false;
    WritePriceChanges(DataMod->IBTransaction, options, {line()}, {}, QDate::currentDate().addDays(-3));
    EXPECT_DOUBLE_EQ(price(2), 9.3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 2")).toDouble(), 4);
}

TEST_F(PriceSaveTest, AFailedUpdateIsReportedAndTheCallerRollsEverythingBack)
{
    // Commits the rows from SetUp, so that the rollback further down takes back just what
    // WritePriceChanges wrote.
    DataMod->IBTransaction.commitRetaining();
    TPriceLineUpdate bad = line();
    bad.Barcode = QStringLiteral("B2");
    bad.IpId = 2;
    bad.CommonPrice = false;
    // NUMERIC(9,4) is kept as a 32-bit integer scaled by 10000, so it ends near 214748; the
    // database itself has to refuse this value.
    bad.NewPrice = 1e9;  // beyond NUMERIC(9,4)
    const QStringList failures =
        WritePriceChanges(DataMod->IBTransaction, TRecalcOptions(), {line(), bad}, {customerRow()}, QDate::currentDate());
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("B2"))) << failures.first().toStdString();
    DataMod->IBTransaction.rollbackRetaining();
    EXPECT_DOUBLE_EQ(price(1), 5);
    EXPECT_DOUBLE_EQ(price(9), 4.5);
    EXPECT_TRUE(value(QStringLiteral("SELECT IT_MARKUP FROM ITEM WHERE IT_ID = 1")).isNull());
}

} // namespace
