/*
 * Checks decimal rounding, the sign test and the sharing out of an amount, on values picked at the
 * edges of each rule. Expected results are mostly written as whole digits and turned into doubles
 * by divided(), so exact comparison works where a decimal literal could miss by one bit. The
 * sharing tests lean on the other routines: RoundDecimals gives the expected shares and
 * SignWithTolerance judges their sum. One test changes the program-wide number format and has to
 * put it back before it ends.
 */
#include <core/numbers/NumberFormat.h>
#include <core/numbers/Rounding.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The result RoundDecimals must give: the rounded digits divided by ten once
// per decimal, as the routine builds it.
double divided(long long digits, int decimals)
{
    double result = static_cast<double>(digits);
    // One division by a power of ten would not do: 28 / 10 / 10 ends just below 0.28, while 28 /
    // 100 gives the double nearest to 0.28, and EXPECT_EQ sees the difference.
    for (int i = 0; i < decimals; ++i)
        result = result / 10.0;
    return result;
}

struct RoundCase
{
    int decimals;
    double value;
    long long digits;
};

class RoundDecimalsCases : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundDecimalsCases, RoundsHalfAwayFromZeroOnTheStoredDigits)
{
    const RoundCase c = GetParam();
    EXPECT_EQ(RoundDecimals(c.decimals, c.value), divided(c.digits, c.decimals))
        << c.value << " to " << c.decimals << " decimals";
}

// The scaled double decides, not the decimal text: 2.675 * 100 comes out as 267.5 and goes up to
// 268, while 0.285 * 100 and 1.005 * 100 come out just under 28.5 and 100.5 and go down. For
// -0.004 the sign of the zero does not matter, since -0.0 equals 0.0.
INSTANTIATE_TEST_SUITE_P(Examples, RoundDecimalsCases,
                         ::testing::Values(RoundCase{2, 2.675, 268}, RoundCase{2, 0.285, 28}, RoundCase{2, 1.005, 100},
                                           RoundCase{2, -2.675, -268}, RoundCase{2, 0.125, 13},
                                           RoundCase{2, -0.125, -13}, RoundCase{0, 0.5, 1}, RoundCase{0, -0.5, -1},
                                           RoundCase{0, 2.5, 3}, RoundCase{0, 2.4, 2}, RoundCase{3, 0.0015, 2},
                                           RoundCase{2, 0.0, 0}, RoundCase{2, -0.004, 0}));

// Beyond 21,474,836.48 at 2 decimals (2,147,483.648 at 3) the scaled value no
// longer fits 32 bits; it must still round correctly.
INSTANTIATE_TEST_SUITE_P(BeyondThirtyTwoBits, RoundDecimalsCases,
                         ::testing::Values(RoundCase{2, 21474836.5, 2147483650},
                                           RoundCase{2, 25000000.125, 2500000013},
                                           RoundCase{2, -30000000.625, -3000000063},
                                           RoundCase{2, 123456789.375, 12345678938},
                                           RoundCase{3, 5000000.0625, 5000000063},
                                           RoundCase{4, 1000000.03125, 10000000313}));

TEST(RoundDecimals, FallsJustBelowTheNearestDoubleWhereTheDivisionsSaySo)
{
    EXPECT_NE(RoundDecimals(2, 0.285), 0.28);
    EXPECT_NEAR(RoundDecimals(2, 0.285), 0.28, 1e-15);
}

TEST(RoundDecimals, GivesZeroWhenTheScaledValueCannotBeTruncated)
{
    EXPECT_EQ(RoundDecimals(2, 1e300), 0.0);
    // Scaled to -1e19, this is past the 64-bit limit of about 9.22e18, though the amount itself
    // would still fit.
    EXPECT_EQ(RoundDecimals(2, -1e17), 0.0);
    EXPECT_EQ(RoundDecimals(2, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(RoundDecimals(2, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(RoundAmount, UsesTheCurrencyDecimalsOfTheNumberFormat)
{
    // The format is shared by the whole process. The checks below are EXPECT, not ASSERT, so a
    // failure still reaches the line that restores it.
    const NumberFormat saved = ProgramNumberFormat();
    EXPECT_EQ(RoundAmount(1.0625), RoundDecimals(2, 1.0625));
    NumberFormat threeDecimals = saved;
    threeDecimals.currencyDecimals = 3;
    SetProgramNumberFormat(threeDecimals);
    // 1.0625 is exact in binary, so 1062.5 is a true half and goes up to 1063.
    EXPECT_EQ(RoundAmount(1.0625), divided(1063, 3));
    SetProgramNumberFormat(saved);
}

TEST(RoundToScaledInteger, GivesTheAmountInItsSmallestUnit)
{
    EXPECT_EQ(RoundToScaledInteger(2, 100, 1.15), 115);
    EXPECT_EQ(RoundToScaledInteger(3, 1000, 0.0015), 2);
    EXPECT_EQ(RoundToScaledInteger(2, 100, -12.345), -1235);
    EXPECT_EQ(RoundToScaledInteger(0, 0, 2.5), 3);
    // A scale of 0 leaves the amount in whole units: 7.456 gives 7, not 0.
    EXPECT_EQ(RoundToScaledInteger(2, 0, 7.456), 7);
}

TEST(SignWithTolerance, TreatsAmountsWithinATenThousandthAsZero)
{
    struct Case
    {
        double value;
        int sign;
    };
    // The limit itself already counts as an amount: 0.0001 has a sign, 0.00009 has none.
    const std::array cases{Case{0.0001, 1},   Case{0.00009, 0},  Case{-0.0001, -1}, Case{-0.00009, 0},
                           Case{0.0, 0},      Case{12.5, 1},     Case{-3.0, -1},    Case{0.00010001, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SignWithTolerance(c.value), c.sign) << c.value;
}

TEST(DistributeAmount, GivesTheRestToTheLastItemSoTheSharesAddUp)
{
    const std::vector<double> weights{1, 1, 1};
    // The -1.0 filling shows up any share that was not written.
    std::vector<double> shares(3, -1.0);
    DistributeAmount(2, weights, shares, 10.0);
    EXPECT_EQ(shares[0], RoundDecimals(2, 3.33));
    // Three shares rounded on their own would be 3.33 each and add up to 9.99; the missing cent
    // lands here.
    EXPECT_EQ(shares[1], RoundDecimals(2, 3.34));
    EXPECT_EQ(shares[2], RoundDecimals(2, 3.33));
    EXPECT_EQ(SignWithTolerance(shares[0] + shares[1] + shares[2] - 10.0), 0);
}

TEST(DistributeAmount, KeepsTheTotalWithUnevenWeightsAndATrailingZeroWeight)
{
    const std::vector<double> weights{2.5, 7.25, 0.125, 0.0};
    std::vector<double> shares(4, -1.0);
    DistributeAmount(2, weights, shares, 99.99);
    double sum = 0.0;
    for (const double share : shares)
        sum += share;
    EXPECT_EQ(SignWithTolerance(sum - 99.99), 0);
    // Compared exactly: an item without weight may not pick up a rounding remainder, even in last
    // place.
    EXPECT_EQ(shares[3], 0.0);
    EXPECT_EQ(shares[0], RoundDecimals(2, 2.5 * 99.99 / 9.875));
}

TEST(DistributeAmount, CanReplaceTheWeightsByTheShares)
{
    std::vector<double> inPlace{1, 1, 1};
    // Weights and shares are the same vector, so the result must not depend on weights already
    // overwritten.
    DistributeAmount(2, inPlace, inPlace, 10.0);
    EXPECT_EQ(inPlace[1], RoundDecimals(2, 3.34));
    EXPECT_EQ(SignWithTolerance(inPlace[0] + inPlace[1] + inPlace[2] - 10.0), 0);
}

TEST(DistributeAmount, LeavesTheSharesAloneWhenTheWeightsSumToZero)
{
    // The sum is 0.00001, not exactly zero, but within the ten-thousandth that counts as zero.
    const std::vector<double> weights{1.0, -1.0, 0.00001};
    std::vector<double> shares(3, 42.0);
    DistributeAmount(2, weights, shares, 10.0);
    EXPECT_EQ(shares, std::vector<double>(3, 42.0));
}

} // namespace
