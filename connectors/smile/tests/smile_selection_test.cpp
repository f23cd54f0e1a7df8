/*
 * Checks how TErpCondition builds the text of an SQL condition and the list of values bound to it,
 * and how flag bits are read out of a double. Each Add call appends a term to the text and its
 * values to the list, so the question marks and the values must stay in the same order. Terms are
 * joined with AND once there is text before them, and each ends in a blank so that the next can
 * follow directly. Input that is not set adds nothing.
 */
#include <connectors/smile/SmileSelection.h>

#include <QDate>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct RangeCase
{
    const char *from;
    const char *to;
    const char *text;
    QVariantList values;
};

class ErpRangeCondition : public testing::TestWithParam<RangeCase>
{
};

TEST_P(ErpRangeCondition, BuildsThePartsShapeWithBoundValues)
{
    const RangeCase &c = GetParam();
    TErpCondition where;
    where.AddRange(QString::fromUtf8(c.from), QString::fromUtf8(c.to), QStringLiteral("su.pCode"));
    // The text shows only question marks; what the user typed is found in Values().
    EXPECT_EQ(where.Text(), QString::fromUtf8(c.text));
    EXPECT_EQ(where.Values(), c.values);
}

// In the lower end * and = become % and switch the term to LIKE, and _ switches it too but stays
// as it is. A wildcard in the upper end alone gives no condition, because a pattern is no limit to
// compare with.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErpRangeCondition,
    testing::Values(
        RangeCase{"ΑΒ*", "", "su.pCode LIKE ? ", {QStringLiteral("ΑΒ%")}},
        RangeCase{"ΑΒ", "", "su.pCode>=? ", {QStringLiteral("ΑΒ")}},
        RangeCase{"A=C", "", "su.pCode LIKE ? ", {QStringLiteral("A%C")}},
        RangeCase{"A_", "", "su.pCode LIKE ? ", {QStringLiteral("A_")}},
        RangeCase{"", "ΩΩ", "su.pCode<=? ", {QStringLiteral("ΩΩ")}},
        RangeCase{"", "Ω*", "", {}},
        RangeCase{"", "Ω_", "", {}},
        RangeCase{"A", "B", "su.pCode>=? AND su.pCode<=? ", {QStringLiteral("A"), QStringLiteral("B")}},
        // A quote is a value like any other: the text of the statement stays the same.
        RangeCase{"O'Brien", "", "su.pCode>=? ", {QStringLiteral("O'Brien")}}));

TEST(ErpCondition, AppendsToTheFirstConditionWithAnd)
{
    TErpCondition where(QStringLiteral("WHERE po.poStatus <> '1' "));
    where.AddIfSet(QString());
    where.AddDateRange(QStringLiteral("po.poDate"), QDate(2024, 3, 31), QDate(2024, 3, 1));
    EXPECT_EQ(where.Text(), QStringLiteral("WHERE po.poStatus <> '1' AND po.poDate>= ? AND po.poDate<= ? "));
    // The dates were passed in reverse, later one first, and come out in order; unsorted they
    // would select nothing.
    EXPECT_EQ(where.Values(), (QVariantList{QDate(2024, 3, 1), QDate(2024, 3, 31)}));
}

TEST(ErpCondition, DateRangeAddsOnlyTheDatesSet)
{
    TErpCondition none;
    none.AddDateRange(QStringLiteral("pd.pdDate"), QDate(), QDate());
    EXPECT_TRUE(none.Text().isEmpty());

    TErpCondition upper;
    // A single date passed first becomes the upper limit, not the lower one.
    upper.AddDateRange(QStringLiteral("pd.pdDate"), QDate(2024, 5, 2), QDate());
    EXPECT_EQ(upper.Text(), QStringLiteral("pd.pdDate<= ? "));
    EXPECT_EQ(upper.Values(), QVariantList{QDate(2024, 5, 2)});
}

TEST(ErpCondition, SeriesSelectsFromTheCodeToTheCodeWithSixNines)
{
    TErpCondition where(QStringLiteral("WHERE x "));
    where.AddSeries(QStringLiteral("pdDocum"), {});
    EXPECT_EQ(where.Text(), QStringLiteral("WHERE x "));

    where.AddSeries(QStringLiteral("pdDocum"), {QStringLiteral("ΠΑΡ"), QStringLiteral("ΔΑΠ")});
    // The outer brackets keep the OR from breaking up the conditions joined with AND before it.
    EXPECT_EQ(where.Text(), QStringLiteral("WHERE x AND (((pdDocum>= ?) AND (pdDocum<= ?)) OR "
                                           "((pdDocum>= ?) AND (pdDocum<= ?))) "));
    // As text ΠΑΡ000123 lies between ΠΑΡ and ΠΑΡ999999, so the pair covers every six-digit number
    // of the series.
    EXPECT_EQ(where.Values(), (QVariantList{QStringLiteral("ΠΑΡ"), QStringLiteral("ΠΑΡ999999"),
                                            QStringLiteral("ΔΑΠ"), QStringLiteral("ΔΑΠ999999")}));
}

TEST(ErpCondition, OrGroupJoinsItsTermsWithOr)
{
    // The group is built as a condition of its own; its terms are joined with OR only when
    // AddOrGroup takes them over.
    TErpCondition suppliers;
    suppliers.Add(QStringLiteral("si.sSupplier = ?"), {QStringLiteral("00173")});
    suppliers.Add(QStringLiteral("si.sSupplier = ?"), {QStringLiteral("00178")});
    TErpCondition where(QStringLiteral("WHERE so.soStatus <> '1' "));
    where.AddOrGroup(TErpCondition());
    where.AddOrGroup(suppliers);
    EXPECT_EQ(where.Text(),
              QStringLiteral("WHERE so.soStatus <> '1' AND (si.sSupplier = ? OR si.sSupplier = ? ) "));
    EXPECT_EQ(where.Values(), (QVariantList{QStringLiteral("00173"), QStringLiteral("00178")}));
}

// Copies the bytes because reading a double through a pointer to an integer type is undefined in
// C++.
double FromBits(quint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(SmileFlagWord, ReadsTheLowBitsOfThePatternNotTheValue)
{
    EXPECT_FALSE(SmileHasFlag2(2.0)); // 0x4000000000000000: low word 0
    EXPECT_FALSE(SmileHasFlag2(0.0));
    EXPECT_TRUE(SmileHasFlag2(FromBits(0x0000000000000002ull)));
    EXPECT_TRUE(SmileHasFlag2(FromBits(0x4000000000000003ull)));
    // The bit for 2 is set in the high word only, and the low word is 1, so the flag is off.
    EXPECT_FALSE(SmileHasFlag2(FromBits(0x0000000200000001ull)));
    // The flag word is the lower 32 bits of the pattern, whatever number the double stands for.
    EXPECT_EQ(SmileFlagWord(FromBits(0x12345678ABCDEF01ull)), 0xABCDEF01u);
}

} // namespace
