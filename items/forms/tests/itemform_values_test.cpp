/*
 * Checks the item window's values at two levels. The plain tests call the calculation, barcode,
 * list SQL and flag functions directly with known inputs and results; the flag test keeps its
 * records in an in-memory dataset. The tests on the window's fixture add an item with a price row,
 * open it in edit, and check that the calculated values reach the record's fields and that the
 * grid shows the right columns.
 */
#include "itemform_fixture.h"

#include <items/master/ItemFormValues.h>
#include <items/master/ItemListSql.h>
#include <items/master/ItemPrices.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <gtest/gtest.h>

namespace {

struct CalcCase
{
    const char *name;
    double suggPrice;
    double supPrice;
    double vatRate;
    double netCost;
    double markup2;
    double markdown;
};

class ItemCalcTest : public ::testing::TestWithParam<CalcCase>
{
};

// Markup compares the suggested price without VAT to the supplier price: 14.88 / 1.24 = 12, which
// is 20% above 10. Markdown is the part of the net cost that the supplier price takes off: (12.5 -
// 10) / 12.5 = 20%.
TEST_P(ItemCalcTest, MarkupAndMarkdown)
{
    const CalcCase &c = GetParam();
    EXPECT_NEAR(ItemMarkup2(c.suggPrice, c.supPrice, c.vatRate), c.markup2, 1e-9);
    EXPECT_NEAR(ItemMarkdown(c.netCost, c.supPrice), c.markdown, 1e-9);
}

// A supplier price of 0 gives markup 0 instead of a division by zero, and a net cost as small as
// 0.00005 gives markdown 0. Results may be negative: 9 against 10 gives -10, and a net cost of 5
// against 10 gives -100.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemCalcTest,
    ::testing::Values(CalcCase{"WithVat", 14.88, 10, 24, 12.5, 20, 20},
                      CalcCase{"WithoutVat", 15, 10, 0, 10, 50, 0},
                      CalcCase{"ContractPriceZero", 15, 0, 24, 8, 0, 100},
                      CalcCase{"NetCostBelowTheSignLimit", 15, 10, 13, 0.00005, 32.743362831858406, 0},
                      CalcCase{"SuggestedBelowCost", 9, 10, 0, 5, -10, -100}),
    [](const ::testing::TestParamInfo<CalcCase> &info) { return std::string(info.param.name); });

// 35 gives 5 and the prime 7 gives 1. A lot of 0 gives 6, since 6 divides it without remainder.
TEST(ItemCalc, LogisticPackSizeIsTheLargestDivisorUpToSix)
{
    const std::pair<int, int> cases[] = {{12, 6}, {35, 5}, {7, 1}, {8, 4}, {9, 3}, {1, 1}, {0, 6}};
    for (const auto &[lotSize, packSize] : cases)
        EXPECT_EQ(LogisticPackSize(lotSize), packSize) << lotSize;
}

// A code of 7 or 12 digits gains a check digit; one of 8 or 13 has its last digit recomputed. For
// 1234567, weights 3 and 1 in turn give 3+2+9+4+15+6+21 = 60, so the digit is 0. ABC1234 also has
// seven characters, but they are not all digits, and it stays as it is.
TEST(ItemBarcodes, CorrectionCompletesEanCodesAndLeavesOtherLengths)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1234567", "12345670"},          {"12345678", "12345670"},     {"520123456789", "5201234567894"},
        {"5201234567890", "5201234567894"}, {"15201234567890", "15201234567894"},
        {"123456", "123456"},             {"ABC1234", "ABC1234"},       {"", ""}};
    for (const auto &[code, corrected] : cases)
        EXPECT_EQ(CorrectedBarcode(QString::fromLatin1(code)), QString::fromLatin1(corrected)) << code;
}

// The length tells a missing digit, at 7 or 12 digits, from a wrong one: 5201234567890 is complete
// but ends in 0 where 4 is computed. Text that is no such code, the empty one included, gets no
// mark.
TEST(ItemBarcodes, MarkTellsMissingFromWrongCheckDigits)
{
    EXPECT_EQ(BarcodeMarkOf(QStringLiteral("5201234567894")), TBarcodeMark::Valid);
    EXPECT_EQ(BarcodeMarkOf(QStringLiteral("1234567")), TBarcodeMark::MissingCheckDigit);
    EXPECT_EQ(BarcodeMarkOf(QStringLiteral("520123456789")), TBarcodeMark::MissingCheckDigit);
    EXPECT_EQ(BarcodeMarkOf(QStringLiteral("5201234567890")), TBarcodeMark::WrongCheckDigit);
    EXPECT_EQ(BarcodeMarkOf(QStringLiteral("AB12")), TBarcodeMark::None);
    EXPECT_EQ(BarcodeMarkOf(QString()), TBarcodeMark::None);
}

// An item without a price row cannot meet a condition such as IP.IT_BARCODE = '5201', so under
// that filter the inner join gives the same rows as the outer one.
TEST(ItemList, BarcodeFilterTurnsThePriceJoinIntoAnInnerJoinKeepingTheMarkers)
{
    const QString sql = ItemListSelectSQL();
    EXPECT_TRUE(sql.contains(QStringLiteral("/*p1*/LEFT OUTER/*p2*/ JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID AND "
                                            "IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0))")));
    EXPECT_TRUE(sql.contains(QStringLiteral("/*FLT1*/")));
    EXPECT_TRUE(sql.contains(QStringLiteral("/*ORD1*/")));
    // A filter on the item's own columns must keep the outer join, or items without price rows
    // would drop out of the list.
    EXPECT_EQ(ItemListSqlForFilter(sql, QStringLiteral("IT.IT_CODE = 'A'")), sql);
    const QString inner = ItemListSqlForFilter(sql, QStringLiteral("IP.IT_BARCODE = '5201'"));
    EXPECT_TRUE(inner.contains(QStringLiteral("/*p1*//*p2*/ JOIN ITEMPRICE IP")));
    EXPECT_EQ(ItemListSqlForFilter(inner, QStringLiteral("IP.IT_BARCODE = '1'")), inner);
}

// With EShop set, stored values 1 and 3 both become 2, while 0 and null stay as they were.
TEST(ItemFlags, EShopFlagsAreKeptForOrdinaryItemsAndSetForEShopItems)
{
    TdxMemData item(nullptr);
    for (const char *name : {"IT_ACTIVE", "IT_COMMONPRICE", "IT_STICKERMODE", "IT_LOCAL"})
        item.AddField(QLatin1String(name), ftString, 1);
    item.AddField(QStringLiteral("IT_FLAGS"), ftInteger);
    item.AddField(QStringLiteral("IT_SCALEFLAG"), ftInteger);
    item.Open();
    const std::pair<QVariant, QVariant> cases[] = {{QVariant(), QVariant()}, {0, 0}, {1, 2}, {3, 2}};
    for (const auto &[stored, expected] : cases) {
        item.Append();
        item.FieldByName(QStringLiteral("IT_FLAGS")).SetValue(stored);
        item.FieldByName(QStringLiteral("IT_SCALEFLAG")).SetValue(6);
        TItemFlags flags = ItemFlagsOf(item);
        EXPECT_EQ(flags.EShopVisible, stored.toInt() == 1 || stored.toInt() == 2) << stored.toInt();
        flags.EShop = true;
        flags.PieceItem = true;
        StoreItemFlags(item, flags);
        EXPECT_EQ(item.FieldByName(QStringLiteral("IT_FLAGS")).Value().toInt(), expected.toInt());
        // A null reads as 0 through toInt, so this check is what tells the two apart.
        EXPECT_EQ(item.FieldByName(QStringLiteral("IT_FLAGS")).IsNull(), expected.isNull());
        // PieceItem adds the lowest bit: 6 (binary 110) becomes 7 (111), the other bits kept.
        EXPECT_EQ(item.FieldByName(QStringLiteral("IT_SCALEFLAG")).AsInteger(), 7);
        item.Post();
    }
}

using ItemFormCalcTest = ItemFormTest;

// The calculated fields follow the record while it is being edited: with the supplier price set to
// 0 and nothing saved, markup becomes 0 and markdown (12.5 - 0) / 12.5 = 100%.
TEST_F(ItemFormCalcTest, RecordShowsMarkupWithTheBarcodeVatRateAndMarkdown)
{
    addItem(1, QStringLiteral("K1"), QStringLiteral("IT_SUGGPRICE, IT_SUPPRICE, IT_NETCOST"),
            QStringLiteral("14.88, 10, 12.5"));
    addPrice(10, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, VAT_CODE"),
             QStringLiteral("CURRENT_DATE, 'A'"));
    edit(1);
    EXPECT_EQ(get("VT_DATA").toDouble(), 24.0);
    EXPECT_NEAR(get("IT_MARKUP2").toDouble(), 20.0, 1e-9);
    EXPECT_NEAR(get("IT_MARKDOWN").toDouble(), 20.0, 1e-9);
    set("IT_SUPPRICE", 0);
    EXPECT_EQ(get("IT_MARKUP2").toDouble(), 0.0);
    EXPECT_NEAR(get("IT_MARKDOWN").toDouble(), 100.0, 1e-9);
}

// The item and its barcode row carry different VAT codes, so the A found under ΦΠΑ can only be the
// item's.
TEST_F(ItemFormCalcTest, ListShowsTheVatCodeAndNoKeysOrVersions)
{
    // The item's category is 1 (code "A"); its barcode row's is "B".
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, VAT_CODE"),
             QStringLiteral("CURRENT_DATE, 'B'"));
    edit(1);
    const TDBGrid &grid = *form->MasterGrid;
    QStringList shown;
    int vatColumn = -1;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString name = grid.Model().ActiveColumns().at(column).FieldName;
        shown.append(name);
        // Every column shown has a caption of its own.
        EXPECT_NE(grid.model()->headerData(column, Qt::Horizontal).toString(), name);
        if (grid.model()->headerData(column, Qt::Horizontal).toString() == u"ΦΠΑ")
            vatColumn = column;
    }
    for (const char *internal : {"IT_ID", "VAT_ID", "REC_VERSION", "IP_TIMEVALID1", "IP_VERSION"})
        EXPECT_FALSE(shown.contains(QLatin1String(internal))) << internal;
    EXPECT_TRUE(shown.contains(QStringLiteral("IT_CODE")));
    EXPECT_TRUE(shown.contains(QStringLiteral("IP_PRICE")));
    EXPECT_FALSE(shown.contains(QStringLiteral("IT_REVISION"))) << "a column of the select that the list does not label";
    // The index is still -1 when no visible column has the ΦΠΑ caption, and the lookups below need
    // a real column.
    ASSERT_GE(vatColumn, 0);
    EXPECT_EQ(grid.Model().ActiveColumns().at(vatColumn).FieldName, QStringLiteral("VT_CODE"));
    EXPECT_EQ(grid.model()->index(0, vatColumn).data().toString(), QStringLiteral("A"));
}

} // namespace
