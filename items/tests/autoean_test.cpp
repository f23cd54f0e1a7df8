/*
 * Checks how automatic EAN-13 barcodes are numbered and laid out. A counter and a prefix live in
 * the application settings, and codes that price rows already hold are passed over. The layout
 * cases call AutoEanCode directly and work out the check digit on their own.
 */
#include <testsupport/itemsfixture.h>

#include <items/variants/AutoEanBarcode.h>

#include <core/data/dataseterror.h>
#include <core/data/AppInfo.h>

#include <gtest/gtest.h>

namespace {

using AutoEanTest = ItemsTest;

TEST_F(AutoEanTest, FirstCodeOnANewDatabaseAndTheCounterStored)
{
    // Prefix 200010, number 000001, check digit 4: the weighted sum is 1 * 3 + 1 + 2 = 6, and 10 -
    // 6 = 4.
    EXPECT_EQ(NewAutoEanBarcode(), QStringLiteral("2000100000014"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 1);
    EXPECT_EQ(
        GetAppInfoValue(QStringLiteral("AUTOBARCODE_EANPRM_PREFIX"), QString()), QStringLiteral("200010"));
    EXPECT_EQ(NextAutoEanBarcode(), QStringLiteral("2000100000021"));
}

TEST_F(AutoEanTest, ACodeAPriceRowHoldsIsSkipped)
{
    addItem(1, QStringLiteral("A1"));
    addPrice(1, 1, QStringLiteral("2000100000014"));
    EXPECT_EQ(NewAutoEanBarcode(), QStringLiteral("2000100000021"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 2);
}

TEST_F(AutoEanTest, TheCounterIsStoredEvenWhenTheCallersEditIsRolledBack)
{
    EXPECT_EQ(NewAutoEanBarcode(), QStringLiteral("2000100000014"));
    DataMod->IBTransaction.rollbackRetaining();
    // The counter must outlive the rollback; otherwise the same code would be handed out twice.
    EXPECT_EQ(NewAutoEanBarcode(), QStringLiteral("2000100000021"));
}

struct LayoutCase
{
    const char *prefix;
    qint64 number;
    const char *body;
};

class AutoEanLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(AutoEanLayoutTest, PrefixFromTheLeftNumberFromTheRightThenTheCheckDigit)
{
    const QString code = AutoEanCode(QString::fromLatin1(GetParam().prefix), GetParam().number);
    const QString body = QString::fromLatin1(GetParam().body);
    // An empty body marks a prefix that leaves no room for a number.
    if (body.isEmpty()) {
        EXPECT_TRUE(code.isEmpty());
        return;
    }
    ASSERT_EQ(code.size(), 13);
    EXPECT_EQ(code.left(12), body);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += body.at(11 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    // The outer % 10 turns a 10 into 0 when the sum is a multiple of 10.
    EXPECT_EQ(code.at(12).digitValue(), (10 - sum % 10) % 10);
}

// 1000000 has seven digits where six places are free, so its 1 lands on the prefix's last place.
INSTANTIATE_TEST_SUITE_P(Cases, AutoEanLayoutTest,
    ::testing::Values(LayoutCase { "200010", 1, "200010000001" }, LayoutCase { "29", 42, "290000000042" },
        LayoutCase { "200010", 42, "200010000042" }, LayoutCase { "200010", 1000000, "200011000000" },
        LayoutCase { "2000100000001", 1, "" }));

TEST_F(AutoEanTest, APrefixThatCannotFitIsRefused)
{
    SetAppInfoValue(QStringLiteral("AUTOBARCODE_EANPRM_PREFIX"), QStringLiteral("2000100000001"));
    EXPECT_THROW(NewAutoEanBarcode(), DataSetError);
    // A refused code uses up no number.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 0);
}

} // namespace
