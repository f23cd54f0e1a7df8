/*
 * Pins down the arithmetic of a sales document with worked numbers: line values, VAT, discounts,
 * quantities in several units, totals by VAT slot, price sources and payments. The helpers build a
 * line and a context; CalcLine works on one line and RecalcTotals on a whole list, and both store
 * results in the lines when told to. Later steps such as DistributeSlotTotals and HeaderTotalsOf
 * start from what that pass left. The single-number checks sit in a table of lambdas, the longer
 * sequences in tests of their own.
 */
#include <documents/model/DocumentCalculator.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TCalcDecimals Decimals()
{
    // The 0 is what makes typed values give whole quantities: 31 at 1.50 is 20.67 pieces and
    // becomes 21. The other roundings go to two places.
    return TCalcDecimals{2, 2, 0, 2};
}

TDocKind SalesKind()
{
    TDocKind kind;
    kind.Id = 1;
    kind.Type = static_cast<int>(TDocType::Sales);
    kind.QuantOut = 1;
    return kind;
}

// A sales context on net prices (source 3) with the header percent given.
TLineContext NetContext(double headerDiscP = 0)
{
    TLineContext context;
    context.PricesIncludeVat = LinePricesIncludeVat(VatInclusiveFlag(TPriceSource::Wholesale, 2), 1,
                                                    TPriceSource::Wholesale);
    context.HeaderDiscP = headerDiscP;
    context.HeaderKind = SalesKind();
    context.Decimals = Decimals();
    return context;
}

TDocLine Line(double quant, double price, double discP = 0, double vat = 24, const char *vatCode = "1")
{
    TDocLine line;
    line.Quant = quant;
    line.Price = price;
    line.DiscP = discP;
    line.VatData = vat;
    line.VatCode = QString::fromUtf8(vatCode);
    // Matches the Id of SalesKind, so the line counts by the header's kind, although its own Kind
    // is left unfilled.
    line.KindId = 1;
    return line;
}

// The 2 x 10.00 line with 10 % off, 24 % VAT, net prices and 5 % off the header.
TDocLine StoredExampleLine()
{
    // Worked through: 2 x 10 less 10 % is 18.00 net, and 22.32 with 24 % VAT. The header's 5 % is
    // taken from that gross value, 1.116 rounded to 1.12, which leaves 21.20. Dividing by 1.24
    // gives 17.10 net, so the whole discount in net terms is 20.00 - 17.10 = 2.90.
    TDocLine line = Line(2, 10, 10);
    CalcLine(line, NetContext(5), true);
    return line;
}

// Price comes before quantity here, the other way round than in Line. The member pointer picks the
// field to return, so one helper serves discount, price and quantity.
double TypedValue(double price, double quant, double value, bool toQuantity, double TDocLine::*field)
{
    TDocLine line = Line(quant, price);
    if (toQuantity)
        LineValueToQuantity(line, value, Decimals());
    else
        LineValueToDiscount(line, value, Decimals());
    return line.*field;
}

std::vector<TDocLine> SlotLines()
{
    // VAT is 0 on both lines, so net and gross agree and the slot total of 31 is shared by 10 : 20
    // alone, as 10.33 and 20.67. The second share is above its 20, which makes that line's
    // discount negative, -0.67.
    std::vector<TDocLine> lines{Line(1, 10, 0, 0), Line(1, 20, 0, 0)};
    RecalcTotals(lines, NetContext(), true);
    return lines;
}

struct CalculatorCase
{
    const char *name;
    // Held as a function so that the calculation runs inside the test and not while the table is
    // built.
    std::function<double()> compute;
    double expected;
};

class CalculatorNumbers : public ::testing::TestWithParam<CalculatorCase>
{
};

TEST_P(CalculatorNumbers, GivesTheDocumentedValue)
{
    // A small tolerance is needed because some expected values are themselves differences, such as
    // 20.00 - 17.10, which binary doubles do not hold exactly.
    EXPECT_NEAR(GetParam().compute(), GetParam().expected, 1e-9);
}

// Typing 31 at a price of 1.50 shows how the rest is settled: 21 pieces are worth 31.50, and the
// 0.50 too much becomes a discount of 1.59 %. The cascade takes each percent from what the step
// before left: 100, 90, 85.50, 83.79, so 16.21 in total and not 17. On a base of 0 the last
// argument, 7, is handed back.
const CalculatorCase CalculatorCases[] = {
    {"LineValue", [] { return StoredExampleLine().LineVal; }, 18.00},
    {"NetValueBeforeHeaderDiscount", [] { return StoredExampleLine().NV2; }, 18.00},
    {"GrossWithVat", [] { return StoredExampleLine().TotVal; }, 22.32},
    {"HeaderDiscountShare", [] { return StoredExampleLine().Disc2; }, 1.12},
    {"ValueAfterHeaderDiscount", [] { return StoredExampleLine().Value; }, 21.20},
    {"NetValueAfterHeaderDiscount", [] { return StoredExampleLine().NetValue; }, 17.10},
    {"TotalDiscountInNetTerms", [] { return StoredExampleLine().Disc; }, 20.00 - 17.10},
    {"ValueToDiscount", [] { return TypedValue(10, 2, 15, false, &TDocLine::DiscP); }, 25},
    {"ValueToDiscountAtPriceZeroSetsThePrice", [] { return TypedValue(0, 4, 10, false, &TDocLine::Price); }, 2.50},
    {"ValueToQuantity", [] { return TypedValue(1.50, 1, 30, true, &TDocLine::Quant); }, 20},
    {"ValueToQuantityRestGoesToTheDiscount", [] { return TypedValue(1.50, 1, 31, true, &TDocLine::DiscP); }, 1.59},
    {"CascadeStep1", [] { return CascadeDiscount(100, 10, 5, 2, 0).Val1; }, 90.00},
    {"CascadeStep2", [] { return CascadeDiscount(100, 10, 5, 2, 0).Val2; }, 85.50},
    {"CascadeStep3", [] { return CascadeDiscount(100, 10, 5, 2, 0).Val3; }, 83.79},
    {"CascadeTotal", [] { return CascadeDiscount(100, 10, 5, 2, 0).TotalPercent; }, 16.21},
    {"CascadeOnBaseZeroKeepsTheTotal", [] { return CascadeDiscount(0, 10, 5, 2, 7).TotalPercent; }, 7},
    {"SlotShareFirst",
     [] {
         std::vector<TDocLine> lines = SlotLines();
         DistributeSlotTotals(lines, {31}, {}, 2);
         return lines[0].NetValue;
     },
     10.33},
    {"SlotShareSecond",
     [] {
         std::vector<TDocLine> lines = SlotLines();
         DistributeSlotTotals(lines, {31}, {}, 2);
         return lines[1].NetValue;
     },
     20.67},
    {"SlotShareDiscount",
     [] {
         std::vector<TDocLine> lines = SlotLines();
         DistributeSlotTotals(lines, {31}, {}, 2);
         return lines[1].Disc;
     },
     20 - 20.67},
    {"CurrencyRate", [] { return PaymentValueFromCurrency(20, 0.5); }, 40},
    {"CurrencyRateZeroCountsAsOne", [] { return PaymentValueFromCurrency(20, 0); }, 20},
};

// The name becomes part of the test name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, CalculatorNumbers, ::testing::ValuesIn(CalculatorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentCalculator, DocumentBarcodeByWorkstationPosition)
{
    // The digit after R equals the distance of the second argument from 1000000000, which is 5
    // above in this line and 2 below in the next. The number follows, filled with zeros to eight
    // digits.
    EXPECT_EQ(DocumentBarcode(1234, 1000000005), QStringLiteral("R500001234"));
    EXPECT_EQ(DocumentBarcode(1234, 999999998), QStringLiteral("R200001234"));
}

TEST(DocumentCalculator, VatInclusivePricesAndTheAppliedRate)
{
    TLineContext context = NetContext();
    context.PricesIncludeVat = LinePricesIncludeVat(VatInclusiveFlag(TPriceSource::RetailWithVat, 2), 1,
                                                    TPriceSource::RetailWithVat);
    ASSERT_TRUE(context.PricesIncludeVat);
    TDocLine line = Line(2, 12.40, 10);
    CalcLine(line, context, true);
    // Here 2 x 12.40 less 10 % is 22.32 with VAT already inside, so LineVal and TotVal agree and
    // the net value is 22.32 / 1.24 = 18.00.
    EXPECT_DOUBLE_EQ(line.LineVal, 22.32);
    EXPECT_DOUBLE_EQ(line.TotVal, 22.32);
    EXPECT_DOUBLE_EQ(line.NetValue, 18.00);
    EXPECT_DOUBLE_EQ(line.AppliedRate, 24);

    // An exempt customer: the net value re-taxed at 0.
    context.VatFlag = 0;
    CalcLine(line, context, true);
    EXPECT_DOUBLE_EQ(line.TotVal, 18.00);
    EXPECT_DOUBLE_EQ(line.Value, 18.00);
    EXPECT_DOUBLE_EQ(line.AppliedRate, 0);

    // The reduced rate of the line.
    context.VatFlag = 2;
    // The price still contains the line's 24 %, so that rate is taken out first; then 18.00 x 1.17
    // gives 21.06. VatData2 supplies only the rate that is put back on.
    line.VatData2 = 17;
    CalcLine(line, context, true);
    EXPECT_DOUBLE_EQ(line.TotVal, 21.06);
    EXPECT_DOUBLE_EQ(line.AppliedRate, 17);
}

TEST(DocumentCalculator, StoreReportsOnlyRealChanges)
{
    TDocLine line = Line(2, 10, 10);
    // The result tells whether stored values changed: the first pass fills them, and the second
    // finds the same numbers and returns false.
    EXPECT_TRUE(CalcLine(line, NetContext(5), true));
    EXPECT_FALSE(CalcLine(line, NetContext(5), true));
    // Without store the stored results stay as they were.
    EXPECT_FALSE(CalcLine(line, NetContext(0), false));
    // With a header percent of 0 the share would have become 0 and the value 22.32; the old
    // results prove that nothing was written.
    EXPECT_DOUBLE_EQ(line.Disc2, 1.12);
    EXPECT_DOUBLE_EQ(line.Value, 21.20);
    EXPECT_DOUBLE_EQ(line.FV, 21.20 - 17.10);
}

TEST(DocumentCalculator, QuantitiesInFourUnits)
{
    TDocLine line = Line(24, 1);
    // StockValue2 and StockValue3 say how many base pieces make one second or third unit. The
    // quantity of the third unit is Quant4 and that of the fourth is Quant5, so the numbers in the
    // names do not run in step.
    line.StockValue2 = 12;
    line.StockValue3 = 6;
    line.StockValue4 = 0;
    line.Quant5 = 7;
    CalcLine(line, NetContext(), true, TQuantUnit::Base);
    EXPECT_DOUBLE_EQ(line.Quant2, 2);
    EXPECT_DOUBLE_EQ(line.Quant4, 4);
    EXPECT_DOUBLE_EQ(line.Quant5, 7); // no fourth unit: left alone

    line.Quant2 = 3;
    // The last argument names the unit that was typed. The base quantity is worked out from it, 3
    // x 12 = 36, and the other units follow from the base, 36 / 6 = 6.
    CalcLine(line, NetContext(), true, TQuantUnit::Second);
    EXPECT_DOUBLE_EQ(line.Quant, 36);
    EXPECT_DOUBLE_EQ(line.Quant4, 6);
    EXPECT_DOUBLE_EQ(line.LineVal, 36); // valued at the new quantity

    line.Quant4 = 1;
    CalcLine(line, NetContext(), true, TQuantUnit::Third);
    EXPECT_DOUBLE_EQ(line.Quant, 6);
    // Derived units may be fractions: 6 / 12 stays 0.5 and is not rounded to whole pieces.
    EXPECT_DOUBLE_EQ(line.Quant2, 0.5);
}

TEST(DocumentCalculator, ValueToQuantityRoundingToZeroKeepsTheDiscount)
{
    TDocLine line = Line(3, 1.50, 10);
    // The typed 0.40 is less than half of one piece, so the quantity rounds to 0. No line value is
    // left from which a rest could be turned into a percent, so the old discount stays.
    EXPECT_TRUE(LineValueToQuantity(line, 0.40, Decimals()));
    EXPECT_DOUBLE_EQ(line.Quant, 0);
    EXPECT_DOUBLE_EQ(line.DiscP, 10);

    // A value the line already has, a price of 0 or a full discount change nothing.
    TDocLine same = Line(2, 1.50);
    // Typing a value normally works out the quantity by division. 2 x 1.50 is already 3, and in
    // the two cases below the price after discount is 0, which leaves nothing to divide by.
    EXPECT_FALSE(LineValueToQuantity(same, 3, Decimals()));
    TDocLine free = Line(2, 0);
    EXPECT_FALSE(LineValueToQuantity(free, 3, Decimals()));
    TDocLine full = Line(2, 1.50, 100);
    EXPECT_FALSE(LineValueToQuantity(full, 3, Decimals()));
    EXPECT_DOUBLE_EQ(full.Quant, 2);
}

TEST(DocumentCalculator, TotalsPassFillsTheSlots)
{
    // Codes "1" and "α" both land in slot 0, which gives 18 + 1 = 19 net and 4.32 + 0.24 = 4.56
    // VAT. "B" goes to slot 1.
    std::vector<TDocLine> lines{Line(2, 10, 10), Line(1, 10, 0, 13, "B"), Line(1, 5, 0, 0, "Z"), Line(1, 1, 0, 24, "α")};
    lines[3].KindId = 2;
    lines[3].Kind.Type = static_cast<int>(TDocType::Purchases);
    lines[3].Kind.QuantIn = 1;
    const TDocTotals totals = RecalcTotals(lines, NetContext(), true);
    const THeaderTotals header = HeaderTotalsOf(totals, 2);
    EXPECT_DOUBLE_EQ(header.TotNV[0], 19.00);
    EXPECT_DOUBLE_EQ(header.TotFV[0], 4.56);
    EXPECT_DOUBLE_EQ(header.TotNV[1], 10.00);
    EXPECT_DOUBLE_EQ(header.TotFV[1], 1.30);
    EXPECT_DOUBLE_EQ(totals.SlotRate[1], 13);
    // The line of code "Z" counts in the value, in no slot.
    EXPECT_DOUBLE_EQ(header.Value, 19.00 + 4.56 + 10.00 + 1.30 + 5.00);
    EXPECT_DOUBLE_EQ(header.NetVal, 34.00);
    EXPECT_DOUBLE_EQ(header.Fpa, 5.86);
    EXPECT_DOUBLE_EQ(totals.Gross, header.Value);
    // Sold pieces count as they are sold; the purchase line of its own kind adds its piece.
    EXPECT_DOUBLE_EQ(header.Quant, 4 + 1);
    // This sum is built from the slots alone, so it is 5.00 below header.Value, the amount of the
    // "Z" line.
    EXPECT_DOUBLE_EQ(TotalsFromVatSlots(header.TotNV, header.TotFV, 2), 34.86);
}

TEST(DocumentCalculator, PayableDiscountAndPercentCycle)
{
    // Whichever field is typed, the other two are worked out from the base in the third argument:
    // 120 - 90 = 30, which is 25 %.
    const THeaderDiscount payable = HeaderDiscountCycle(THeaderDiscountField::Payable, 90, 120, 2);
    EXPECT_DOUBLE_EQ(payable.Disc, 30);
    EXPECT_DOUBLE_EQ(payable.DiscP, 25);
    EXPECT_DOUBLE_EQ(payable.Value, 90);

    const THeaderDiscount percent = HeaderDiscountCycle(THeaderDiscountField::Percent, 10, 33.33, 2);
    EXPECT_DOUBLE_EQ(percent.Value, 30.00);
    EXPECT_DOUBLE_EQ(percent.Disc, 3.33);
    EXPECT_DOUBLE_EQ(percent.DiscP, 10);

    const THeaderDiscount discount = HeaderDiscountCycle(THeaderDiscountField::Discount, 5, 50, 2);
    EXPECT_DOUBLE_EQ(discount.DiscP, 10);
    EXPECT_DOUBLE_EQ(discount.Value, 45);

    // A document worth 0 gives no discount and no percent, whatever was typed, so nothing is
    // divided by 0.
    const THeaderDiscount empty = HeaderDiscountCycle(THeaderDiscountField::Payable, 10, 0, 2);
    EXPECT_DOUBLE_EQ(empty.Disc, 0);
    EXPECT_DOUBLE_EQ(empty.DiscP, 0);

    // The spread: each line's DISC2 is its rounded share of the percent.
    std::vector<TDocLine> lines{Line(1, 10), Line(1, 20, 0, 13, "2")};
    const TDocTotals before = RecalcTotals(lines, NetContext(), true);
    // The lines come to 12.40 + 22.60 = 35.00 gross, so paying 30 means 5 off, or about 14.29 %.
    // The rounded shares 1.77 and 3.23 add up to exactly 5. The second totals pass is what writes
    // them into the lines.
    const THeaderDiscount typed = HeaderDiscountCycle(THeaderDiscountField::Payable, 30, before.Gross, 2);
    const TDocTotals after = RecalcTotals(lines, NetContext(typed.DiscP), true);
    EXPECT_DOUBLE_EQ(lines[0].Disc2, 1.77);
    EXPECT_DOUBLE_EQ(lines[1].Disc2, 3.23);
    EXPECT_NEAR(after.Net + after.Vat, 30, 1e-9);
}

TEST(DocumentCalculator, PriceSourceBySeriesFlags)
{
    const auto kind = [](int id, int type) {
        TDocKind k;
        k.Id = id;
        k.Type = type;
        return k;
    };
    const TDocKind invoice = kind(42, 2);
    const TDocKind tillReceipt = kind(TillReceiptKind, 2);
    // With several price flags set, the order in which they are tried decides: wholesale wins over
    // retail with VAT, and retail with VAT over the last purchase price.
    EXPECT_EQ(PriceSourceOf(SeriesFlag::WholesalePrice | SeriesFlag::RetailWithVat, invoice), TPriceSource::Wholesale);
    EXPECT_EQ(PriceSourceOf(SeriesFlag::RetailWithVat | SeriesFlag::LastPurchasePrice, invoice),
              TPriceSource::RetailWithVat);
    EXPECT_EQ(PriceSourceOf(SeriesFlag::LastPurchasePriceGross | SeriesFlag::StandardCost, kind(21, 1)),
              TPriceSource::LastPurchaseGross);
    EXPECT_EQ(PriceSourceOf(SeriesFlag::SuggestedRetail, invoice), TPriceSource::SuggestedRetail);
    EXPECT_EQ(PriceSourceOf(0, kind(180, 9)), TPriceSource::RetailWithVat);
    EXPECT_EQ(PriceSourceOf(0, invoice), TPriceSource::None);
    // The till's own receipt kind prices as the till does unless a price box says otherwise.
    EXPECT_EQ(PriceSourceOf(SeriesFlag::NewSeriesDefault, tillReceipt), TPriceSource::RetailWithVat);
    EXPECT_EQ(PriceSourceOf(SeriesFlag::RetailWithoutVat, tillReceipt), TPriceSource::RetailAsNet);
    EXPECT_EQ(PriceSourceOf(0, kind(46, 2)), TPriceSource::None);
    EXPECT_EQ(PriceSourceOf(0, TDocKind{}), TPriceSource::None);
    EXPECT_TRUE(VatInclusiveFlag(TPriceSource::SuggestedRetail, 2));
    EXPECT_FALSE(VatInclusiveFlag(TPriceSource::RetailWithVat, 1));
    // Kind 180 counts a retail price as including VAT even when the flag says false; with a
    // wholesale price, the next line, the flag stands.
    EXPECT_TRUE(LinePricesIncludeVat(false, 180, TPriceSource::RetailWithVat));
    EXPECT_FALSE(LinePricesIncludeVat(false, 180, TPriceSource::Wholesale));

    TPriceCandidates candidates;
    candidates.Price = 12.40;
    candidates.VatData = 24;
    candidates.WhPrice = 8;
    // The retail price of 12.40 holds 24 % VAT, so 12.40 / 1.24 = 10.00. The wholesale price is
    // used as it is, and without a source the price is 0.
    EXPECT_DOUBLE_EQ(AutomaticLinePrice(TPriceSource::RetailNetOfVat, candidates, Decimals()), 10.00);
    EXPECT_DOUBLE_EQ(AutomaticLinePrice(TPriceSource::Wholesale, candidates, Decimals()), 8);
    EXPECT_DOUBLE_EQ(AutomaticLinePrice(TPriceSource::None, candidates, Decimals()), 0);
    // For this source the price is set when the barcode is entered and the item step has to leave
    // it alone.
    EXPECT_TRUE(BarcodeStepSetsPrice(TPriceSource::RetailAsNet));
    EXPECT_FALSE(ItemStepSetsPrice(TPriceSource::RetailAsNet));
    EXPECT_TRUE(ItemStepSetsPrice(TPriceSource::None));
}

TEST(DocumentCalculator, PaymentSumsAndOverPayment)
{
    const std::vector<double> values{60, -10};
    const TPaymentSums sums = SumPayments(values);
    EXPECT_DOUBLE_EQ(sums.Payment(), 50);
    // The refund is reported as a positive amount. Payment is the net sum, 60 - 10, while PayTotal
    // counts the incoming 60 alone.
    EXPECT_DOUBLE_EQ(sums.PayRefund(), 10);
    EXPECT_DOUBLE_EQ(sums.PayTotal(), 60);
    EXPECT_DOUBLE_EQ(PaymentRest(50, 0, 45), 5);

    // Lines of 50, a posted payment of 45, a new row of 10.
    EXPECT_TRUE(IsOverPayment(10, 45, 0, 50));
    // Reaching the total exactly is allowed: 45 + 5 = 50. The third argument is the row's earlier
    // amount, taken out first so that an edited row is not counted twice.
    EXPECT_FALSE(IsOverPayment(5, 45, 0, 50));
    // Raising the posted row from 45 to 50 is no over-payment; to 51 it is.
    EXPECT_FALSE(IsOverPayment(50, 45, 45, 50));
    EXPECT_TRUE(IsOverPayment(51, 45, 45, 50));

    // The first two amounts are compared with a tolerance, so a difference of 0.00001 counts as
    // equal. When they do differ, a third argument other than 0, such as the 5 below, still gives
    // true.
    EXPECT_TRUE(CascadeStartsFromStoredSteps(100, 100.00001, 0));
    EXPECT_FALSE(CascadeStartsFromStoredSteps(120, 100, 0));
    EXPECT_TRUE(CascadeStartsFromStoredSteps(120, 100, 5));
}

} // namespace
