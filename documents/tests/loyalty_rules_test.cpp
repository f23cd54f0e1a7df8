/*
 * Checks how loyalty rules turn a document into discounts, points and presents. Most tests fill
 * inputs with rules and callbacks, build an engine, run Recalc over a header and lines, and
 * compare what it wrote back; the last one makes the same run on in-memory datasets. An engine
 * keeps state between calls: once a present is applied, further runs are refused until Reset.
 */
#include <documents/model/DocumentLoyalty.h>
#include <documents/model/LoyaltyRules.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Two lines of VAT class 1 (20 together) and one of class 2 (60): a document of 80.
QList<TLoyaltyLine> VatLines()
{
    // The figures after the barcode are item points, quantity, price, discount percentage and line
    // value. Only A carries item points, so per-item point rules earn 3 on this document.
    TLoyaltyLine a{u"A"_s, 3, 1, 12, 0, 12};
    TLoyaltyLine b{u"B"_s, 0, 1, 8, 0, 8};
    TLoyaltyLine c{u"C"_s, 0, 1, 60, 0, 60};
    return {a, b, c};
}

TLoyaltyInputs VatInputs(const QList<TBonusRule> &rules)
{
    TLoyaltyInputs inputs;
    inputs.Rules = rules;
    // Puts C in VAT class 2 and other barcodes in class 1. With the item list below always
    // answering no, a rule's exception can only match through its filter.
    inputs.Attributes = [](const QString &barcode) -> std::optional<TLoyaltyItemAttributes> {
        TLoyaltyItemAttributes item;
        item.VatId = barcode == u"C"_s ? 2 : 1;
        return item;
    };
    inputs.IsListed = [](int, const QString &) { return false; };
    return inputs;
}

// The cases use mode 1 for a reward per item, 2 for one per document above a threshold, 3 for one
// per full step of an amount and 4 for birthdays. Type 0 is money, 1 and 2 are the two kinds of
// points and 9 is a percentage. Value holds the threshold or step and Data the reward. Each rule
// gets id 7, so a test that has to tell rules apart must change it.
TBonusRule Rule(int mode, int type, double value, double data)
{
    TBonusRule rule;
    rule.Id = 7;
    rule.Mode = mode;
    rule.Type = type;
    rule.Value = value;
    rule.Data = data;
    return rule;
}

struct TDocumentCase
{
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters
    // and digits.
    const char *Name;
    TBonusRule Rule;
    double Value;        // the payable
    double StartDisc;    // RC_DISC before the run
    bool FinalRun;
    bool Birthday;
    double Disc;         // expected RC_DISC
    double DiscP;        // expected RC_DISCP
    double Points1;
    double Points2;
    bool Highlighted;    // lines A and B highlighted
};

// The exception takes the lines of VAT class 1 out of the amount the rule works on: A and B make
// 20, so a document of 80 counts as 60. The same two lines are the ones highlighted.
TBonusRule VatRule(int mode, int type, double value, double data)
{
    TBonusRule rule = Rule(mode, type, value, data);
    rule.Exception = true;
    rule.Filters.VatId = 1;
    return rule;
}

class LoyaltyDocumentTest : public testing::TestWithParam<TDocumentCase>
{
};

TEST_P(LoyaltyDocumentTest, RuleGivesItsReward)
{
    const TDocumentCase &c = GetParam();
    TLoyaltyEngine engine(VatInputs({c.Rule}));
    engine.BirthdayAccepted = c.Birthday;
    TLoyaltyHeader header;
    header.Value = c.Value;
    header.Disc = c.StartDisc;
    QList<TLoyaltyLine> lines = VatLines();
    // The first argument says that there is a card, the last that this is the run at saving.
    ASSERT_TRUE(engine.Recalc(true, header, lines, c.FinalRun));
    EXPECT_DOUBLE_EQ(header.Disc, c.Disc);
    EXPECT_DOUBLE_EQ(header.DiscP, c.DiscP);
    EXPECT_DOUBLE_EQ(header.PtDeb, c.Points1);
    EXPECT_DOUBLE_EQ(header.PtDeb2, c.Points2);
    EXPECT_EQ(lines[0].Highlighted, c.Highlighted);
    EXPECT_EQ(lines[1].Highlighted, c.Highlighted);
    // C is in the other VAT class, so it must stay plain in each case.
    EXPECT_FALSE(lines[2].Highlighted);
}

// The type alone does not tell which header field is filled. In mode 2 a percentage becomes money
// in Disc (10% of 60 is 6), while a money figure of 4 goes into DiscP unchanged; in modes 3 and 4
// a percentage lands in DiscP. The starting discount of 3 tells a reset from a skip: a rule that
// runs but misses its threshold leaves 0, whereas a rule skipped for lack of a reward leaves the
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoyaltyDocumentTest,
    testing::Values(
        // net 80 - 20 = 60 >= 50: 10% of 60
        TDocumentCase{"PercentPerDocumentOverTheNetWithoutExcludedLines", VatRule(2, 9, 50, 10), 80, 3, false, false,
                      6.00, 0, 0, 0, true},
        // net 60 < 70: no discount, the document discount is still reset
        TDocumentCase{"ThresholdNotReachedResetsTheDiscount", VatRule(2, 9, 70, 10), 80, 3, false, false, 0, 0, 0, 0,
                      true},
        TDocumentCase{"MoneyPerDocumentSetsThePercent", Rule(2, 0, 50, 4), 80, 0, false, false, 0, 4, 0, 0, false},
        TDocumentCase{"PointsPerDocumentRoundToWhole", Rule(2, 2, 50, 4.6), 80, 0, false, false, 0, 0, 0, 5, false},
        // 59.99 / 20: two steps of 5 points
        TDocumentCase{"AmountStepsEarnPoints", Rule(3, 1, 20, 5), 59.99, 0, false, false, 0, 0, 10, 0, false},
        // 80 - 20 excluded = 60: three steps of 1.5 percent
        TDocumentCase{"AmountStepsOverTheNet", VatRule(3, 9, 20, 1.5), 80, 0, false, false, 0, 4.5, 0, 0, true},
        TDocumentCase{"LessThanOneStepGivesNothing", Rule(3, 0, 100, 5), 80, 0, false, false, 0, 0, 0, 0, false},
        // the birthday money gift as a percentage of the gross value, at saving only
        TDocumentCase{"BirthdayMoneyAtSaving", Rule(4, 0, 0, 5), 50, 0, true, true, 0, 10, 0, 0, false},
        TDocumentCase{"BirthdayMoneyNotWhileEditing", Rule(4, 0, 0, 5), 50, 0, false, true, 0, 0, 0, 0, false},
        TDocumentCase{"BirthdayMoneyOnAGrossOfZero", Rule(4, 0, 0, 5), 0, 0, true, true, 0, 0, 0, 0, false},
        TDocumentCase{"BirthdayPointsInEveryRun", Rule(4, 1, 0, 7), 50, 0, false, true, 0, 0, 7, 0, false},
        TDocumentCase{"BirthdayNotAccepted", Rule(4, 1, 0, 7), 50, 0, true, false, 0, 0, 0, 0, false},
        TDocumentCase{"BirthdayPercentAtSaving", Rule(4, 9, 0, 15), 50, 0, true, true, 0, 15, 0, 0, false},
        // a rule without a reward figure is skipped (but for mode 1)
        TDocumentCase{"NoRewardIsSkipped", Rule(2, 9, 50, 0.0001 / 2), 80, 3, false, false, 3, 0, 0, 0, false}),
    [](const testing::TestParamInfo<TDocumentCase> &info) { return std::string(info.param.Name); });

TEST(LoyaltyEngineTest, PerItemRulesWorkOnTheLines)
{
    TLoyaltyInputs inputs;
    // Points: 3 x 2.5 (taken as 2) + 4 x 1; then a money discount per item, then a
    // second one that finds every line discounted already.
    inputs.Rules = {Rule(1, 1, 0, 0), Rule(1, 0, 0, 2), Rule(1, 0, 0, 5)};
    TLoyaltyEngine engine(inputs);
    TLoyaltyHeader header;
    header.Value = 30;
    QList<TLoyaltyLine> lines{{u"A"_s, 3, 2.5, 10, 0, 25}, {u"B"_s, 4, 1, 0, 0, 0}, {u"C"_s, 2.5, 3.5, 4, 0, 14}};
    ASSERT_TRUE(engine.Recalc(true, header, lines, false));
    // Halves go to the even neighbour: A's quantity of 2.5 counts as 2, while C's 3.5 counts as 4
    // and its 2.5 points as 2. That makes 6 + 4 + 8 = 18.
    EXPECT_DOUBLE_EQ(header.PtDeb, 3 * 2 + 4 * 1 + 2 * 4);
    // The third rule would make this 50 (5 on a price of 10), but a line discounted by an earlier
    // rule is passed over.
    EXPECT_DOUBLE_EQ(lines[0].DiscP, 20);  // 2 x 100 / 10
    EXPECT_TRUE(lines[0].Discounted);
    EXPECT_FALSE(lines[1].Discounted);     // no price
    EXPECT_DOUBLE_EQ(lines[2].DiscP, 50);
    // A percentage per item sets every line.
    TLoyaltyInputs percentInputs;
    percentInputs.Rules = {Rule(1, 9, 0, 12)};
    TLoyaltyEngine percent(percentInputs);
    // The lines still carry the percentages and marks of the first engine, so this also shows that
    // an earlier run does not block a new one. B gets its 12 too, since a percentage needs no
    // price.
    ASSERT_TRUE(percent.Recalc(true, header, lines, false));
    for (const TLoyaltyLine &line : lines)
        EXPECT_DOUBLE_EQ(line.DiscP, 12);
}

// Of the 80, the first rule leaves out A by its filter, so 70 remain and 10% is 7. The second has
// no filter and leaves out B by the item list, so 60 remain and give 6. X has no attributes,
// matches neither way and stays in the amount both times.
TEST(LoyaltyEngineTest, ExceptionMatchesByAttributeOrByTheRulesItemList)
{
    TBonusRule byType = Rule(2, 9, 10, 10);
    byType.Exception = true;
    byType.Filters.IttId = 4;
    TBonusRule listed = Rule(2, 9, 10, 10);
    // Differs from the id Rule() gives, because the list callback answers by rule id.
    listed.Id = 9;
    listed.Exception = true;
    TLoyaltyInputs inputs;
    inputs.Attributes = [](const QString &barcode) -> std::optional<TLoyaltyItemAttributes> {
        if (barcode == u"X"_s)
            return std::nullopt;  // unknown barcode
        TLoyaltyItemAttributes item;
        if (barcode == u"A"_s)
            item.IttId = 4;
        return item;
    };
    QSet<QString> seen;
    inputs.IsListed = [&seen](int ruleId, const QString &barcode) {
        // Records each question as rule id and barcode, such as "7B", so that the end of the test
        // can check which lines were looked up.
        seen.insert(QString::number(ruleId) + barcode);
        return ruleId == 9 && barcode == u"B"_s;
    };
    for (const auto &[rule, expected] : {std::pair{byType, 70.0 * 0.1}, std::pair{listed, 60.0 * 0.1}}) {
        inputs.Rules = {rule};
        TLoyaltyEngine engine(inputs);
        TLoyaltyHeader header;
        header.Value = 80;
        QList<TLoyaltyLine> lines{{u"A"_s, 0, 1, 10, 0, 10}, {u"B"_s, 0, 1, 20, 0, 20}, {u"X"_s, 0, 1, 50, 0, 50}};
        engine.Recalc(true, header, lines, false);
        EXPECT_DOUBLE_EQ(header.Disc, expected) << rule.Id;
    }
    // Rule 7 has a filter: the list is asked only for the lines the filter misses.
    EXPECT_FALSE(seen.contains(u"7A"_s));
    EXPECT_TRUE(seen.contains(u"7B"_s));
}

// Points: 80 passes the threshold of 10 for 3, and its four steps of 20 earn 2 each, 11 in all.
// The two discounts do not add up to 13; the later 8 replaces the 5.
TEST(LoyaltyEngineTest, LaterDiscountsOverwriteEarlierOnesAndPointsAddUp)
{
    TLoyaltyEngine engine(VatInputs({Rule(2, 1, 10, 3), Rule(3, 1, 20, 2), Rule(2, 0, 10, 5), Rule(2, 0, 50, 8)}));
    TLoyaltyHeader header;
    header.Value = 80;
    QList<TLoyaltyLine> lines = VatLines();
    engine.Recalc(true, header, lines, false);
    EXPECT_DOUBLE_EQ(header.PtDeb, 3 + 4 * 2);
    EXPECT_DOUBLE_EQ(header.DiscP, 8);
}

// Follows one engine through its states. Without a card the run returns false and leaves the
// header alone. With one, four steps of 20 earn 20 points, which replace the 1 already there, and
// a balance of 90 makes 110, enough for the present that costs 100.
TEST(LoyaltyEngineTest, NothingWithoutACardOrOnceAPresentWasApplied)
{
    TLoyaltyInputs inputs = VatInputs({Rule(3, 1, 20, 5)});
    inputs.Presents = {TPresent{3, u"Δώρο"_s, 1, 2, 3, 100}};
    inputs.Balance1 = 90;
    TLoyaltyEngine engine(inputs);
    TLoyaltyHeader header;
    header.Value = 80;
    header.PtDeb = 1;
    QList<TLoyaltyLine> lines = VatLines();
    EXPECT_FALSE(engine.Recalc(false, header, lines, true));
    EXPECT_DOUBLE_EQ(header.PtDeb, 1);

    ASSERT_TRUE(engine.Recalc(true, header, lines, true));
    EXPECT_DOUBLE_EQ(header.PtDeb, 20);
    EXPECT_TRUE(engine.PresentsAvailable());
    EXPECT_DOUBLE_EQ(engine.OfferPoints1(header), 110);
    ASSERT_TRUE(engine.ApplyPresent(inputs.Presents.first(), header));
    EXPECT_DOUBLE_EQ(header.PtCred, 100);
    EXPECT_DOUBLE_EQ(header.Disc, 3);
    EXPECT_TRUE(engine.PresentApplied());
    // A run at this value would earn 25 x 5 = 125 points, so the 20 expected below proves that
    // nothing was recalculated.
    header.Value = 500;
    EXPECT_FALSE(engine.Recalc(true, header, lines, true));
    EXPECT_DOUBLE_EQ(header.PtDeb, 20);
    // Clears the applied present; without it the engine would go on refusing to run.
    engine.Reset();
    EXPECT_TRUE(engine.Recalc(true, header, lines, true));
}

// The present takes 3 off, so it needs a payable above 3: 2.5 and exactly 3 are refused. The last
// attempt has a large enough payable and fails on the present's mode alone.
TEST(LoyaltyEngineTest, APresentWhoseDiscountReachesThePayableChangesNothing)
{
    // 100 points needed, a balance of 90 and 12 earned: the presents are offered.
    TLoyaltyInputs inputs = VatInputs({Rule(2, 1, 1, 12)});
    const TPresent present{3, u"Δώρο"_s, 1, 2, 3, 100};
    inputs.Presents = {present};
    inputs.Balance1 = 90;
    TLoyaltyEngine engine(inputs);
    TLoyaltyHeader header;
    header.Value = 2.5;
    QList<TLoyaltyLine> lines;
    ASSERT_TRUE(engine.Recalc(true, header, lines, true));
    EXPECT_TRUE(engine.PresentsAvailable());
    // A copy from before the attempt, to show that a refusal leaves the discount and the points
    // spent as they were.
    const TLoyaltyHeader before = header;
    EXPECT_FALSE(engine.ApplyPresent(present, header));
    EXPECT_FALSE(engine.PresentApplied());
    EXPECT_DOUBLE_EQ(header.Disc, before.Disc);
    EXPECT_DOUBLE_EQ(header.PtCred, before.PtCred);
    // Exactly the payable is refused as well; a present of another mode too.
    header.Value = 3;
    EXPECT_FALSE(engine.ApplyPresent(present, header));
    header.Value = 10;
    EXPECT_FALSE(engine.ApplyPresent(TPresent{4, u"Κουπόνι"_s, 1, 1, 3, 100}, header));
    // A balance of 87 and 12 earned are 99 points: no present is offered.
    engine.Inputs().Balance1 = 87;
    // The header still holds the 12 points of the first run. They are replaced, not added to;
    // otherwise 87 + 24 = 111 would reach the 100 and the present would be offered.
    engine.Recalc(true, header, lines, true);
    EXPECT_FALSE(engine.PresentsAvailable());
}

// The cut goes towards zero on both sides, without rounding up first. This is what makes 59.99 in
// steps of 20, a quotient of 2.9995, count as two steps. Not-a-number, infinity and figures too
// large give 0, so they earn no steps.
TEST(LoyaltyEngineTest, TruncToIntegerCutsTheNumberItself)
{
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(2.9995), 2);
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(-0.5), 0);
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(-2.5), -2);
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(TLoyaltyEngine::TruncToInteger(1e12), 0);
}

// The sales window's header and lines as memory tables: the same document of 80.
TEST(DocumentLoyaltyTest, TheRulesRunOnTheWindowsDataSets)
{
    // Starts with a discount of 1, so the checks can tell an untouched header from a recalculated
    // one.
    TdxMemData header;
    for (const char *name : {"RC_VALUE", "RC_DISC", "RC_DISCP", "RC_PTDEB", "RC_PTDEB2", "RC_PTCRED"})
        header.AddField(QLatin1String(name), ftFloat);
    header.Open();
    header.Append();
    header.FieldByName(u"RC_VALUE"_s).SetAsFloat(80);
    header.FieldByName(u"RC_DISC"_s).SetAsFloat(1);
    header.Post();
    TdxMemData lines;
    lines.AddField(u"IT_BARCODE"_s, ftString, 25);
    for (const char *name : {"IP_POINT", "IS_QUANT", "IS_PRICE", "IS_DISCP", "LINEVAL"})
        lines.AddField(QLatin1String(name), ftFloat);
    lines.AddField(u"HL"_s, ftInteger);
    lines.Open();
    for (const TLoyaltyLine &line : VatLines()) {
        lines.Append();
        lines.FieldByName(u"IT_BARCODE"_s).SetAsString(line.Barcode);
        lines.FieldByName(u"IP_POINT"_s).SetAsFloat(line.ItemPoints);
        lines.FieldByName(u"IS_QUANT"_s).SetAsFloat(line.Quant);
        lines.FieldByName(u"IS_PRICE"_s).SetAsFloat(line.Price);
        lines.FieldByName(u"LINEVAL"_s).SetAsFloat(line.LineValue);
        lines.Post();
    }
    lines.First();
    // Leaves the cursor on B, neither the first nor the last line, so a run that does not restore
    // the position is noticed.
    lines.Next();

    // The first rule gives 10% of 60, which is 6, and marks A and B. The second has no reward
    // figure of its own but still runs, as mode 1 takes the points from the items: 3 from A. That
    // equals the cost of the present below.
    TLoyaltyInputs inputs = VatInputs({VatRule(2, 9, 50, 10), Rule(1, 1, 0, 0)});
    inputs.Presents = {TPresent{3, u"Δώρο"_s, 1, 2, 5, 3}};
    TLoyaltyEngine engine(inputs);
    // Without a card the run is refused and the starting discount stays.
    ASSERT_FALSE(RunLoyaltyOnDataSets(engine, false, header, lines, false));
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_DISC"_s).AsFloat(), 1);
    ASSERT_TRUE(RunLoyaltyOnDataSets(engine, true, header, lines, false));
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_DISC"_s).AsFloat(), 6);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTDEB"_s).AsFloat(), 3);
    EXPECT_EQ(lines.FieldByName(u"IT_BARCODE"_s).AsString(), u"B"_s) << "the current line is kept";
    QList<int> marks;
    // Moves the cursor, so it has to come after the check of the current line.
    for (lines.First(); !lines.Eof(); lines.Next())
        marks.append(lines.FieldByName(u"HL"_s).AsInteger());
    EXPECT_EQ(marks, (QList<int>{1, 1, 0}));
    EXPECT_TRUE(engine.PresentsAvailable());

    // The present: 5 off a payable of 80 (the window recalculates the payable).
    ASSERT_TRUE(ApplyPresentToHeader(engine, inputs.Presents.first(), header));
    // The present adds its 5 to the 6 from the rule instead of replacing it.
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_DISC"_s).AsFloat(), 11);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTCRED"_s).AsFloat(), 3);
    // The engine remembers the present, so the run at saving is refused on the datasets too and
    // cannot overwrite the 11.
    EXPECT_FALSE(RunLoyaltyOnDataSets(engine, true, header, lines, true));
}

} // namespace
