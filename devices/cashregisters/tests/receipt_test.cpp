/*
 * Checks the receipt arithmetic on plain values, without a database or a register. One test
 * spreads VAT category totals over the lines, the other spreads a subtotal discount, and both look
 * at the cents that rounding leaves over.
 */
#include <devices/cashregisters/OnlineReceipt.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TOnlineSaleLine Line(const QString &vat, double value)
{
    TOnlineSaleLine line;
    line.VatCode = vat;
    line.Value = value;
    return line;
}

// An empty code maps to 0, and so does text that is not a number, since toInt then returns 0.
int Category(const QString &vat)
{
    return vat.isEmpty() ? 0 : vat.toInt();
}

} // namespace

TEST(OnlineReceiptArithmetic, TheLineNetsOfACategoryAddUpToItsNet)
{
    std::array<double, 9> rates{};
    rates[1] = 13.0;
    rates[2] = 24.0;
    TOnlineReceipt receipt;
    // Category 2 holds 0.10, whose net is 0.08 and VAT 0.02, or 0.04 net per line. Code 9 lies
    // past the last rate index, 8.
    receipt.Lines = {Line(u"2"_s, 0.05), Line(u"2"_s, 0.05), Line(u"1"_s, 12.40), Line(u"9"_s, 3.00)};
    SpreadNetValues(receipt, rates, Category);
    EXPECT_NEAR(receipt.TotNV[2], 0.08, 1e-9);
    EXPECT_NEAR(receipt.TotFV[2], 0.02, 1e-9);
    EXPECT_NEAR(receipt.Lines[0].NetValue, 0.04, 1e-9);
    EXPECT_NEAR(receipt.Lines[1].NetValue, 0.04, 1e-9);
    EXPECT_NEAR(receipt.Lines[2].NetValue, 10.97, 1e-9);
    EXPECT_NEAR(receipt.TotNV[1], 10.97, 1e-9);
    EXPECT_NEAR(receipt.TotFV[1], 1.43, 1e-9);
    // A line without a category keeps its net and counts nowhere.
    EXPECT_NEAR(receipt.Lines[3].NetValue, 0.0, 1e-9);
}

TEST(OnlineReceiptArithmetic, TheLastLineAbsorbsTheRoundingOfASubtotalDiscount)
{
    std::vector<TOnlineSaleLine> lines{Line(u"1"_s, 1.00), Line(u"1"_s, 1.00), Line(u"1"_s, 1.00)};
    // 2.90 is the total after the discount. Two lines round to 0.97, and the last takes the rest,
    // 2.90 - 1.94 = 0.96.
    SpreadSubtotalAdjustment(lines, 2.90, -0.10);
    EXPECT_NEAR(lines[0].Value, 0.97, 1e-9);
    EXPECT_NEAR(lines[1].Value, 0.97, 1e-9);
    EXPECT_NEAR(lines[2].Value, 0.96, 1e-9);
    EXPECT_NEAR(lines[0].Value + lines[1].Value + lines[2].Value, 2.90, 1e-9);
    EXPECT_NEAR(lines[2].Disc, 0.04, 1e-9);
    EXPECT_NEAR(lines[2].DiscP, 4.0, 1e-9);
}
