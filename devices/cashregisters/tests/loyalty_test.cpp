/*
 * Checks the loyalty rules in memory, without a database or a host. Each test builds a card, bonus
 * rules, presents and a receipt, and passes them to ApplyOnlineLoyaltyRules, which writes its
 * results back into the same records: points on the card, marks on the rules and presents. Today
 * comes with the receipt, so the results do not depend on the day of the run. Rules that were
 * applied once carry their marks, so a second call needs fresh ones.
 */
#include <devices/cashregisters/OnlineLoyalty.h>

#include <gtest/gtest.h>

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The threshold comes before the bonus, and both are doubles, so swapped arguments would compile
// without a warning.
TBonusRuleRec Rule(qint32 id, qint32 type, qint32 mode, double threshold, double bonus, bool exceptions = false)
{
    TBonusRuleRec rule;
    rule.Id = id;
    rule.Type = type;
    rule.Mode = mode;
    rule.Threshold = threshold;
    rule.Bonus = bonus;
    rule.Exceptions = exceptions;
    return rule;
}

TPresentRuleRec Present(qint32 id, qint32 type, double needed)
{
    TPresentRuleRec present;
    present.Id = id;
    present.Type = type;
    present.Mode = 1;
    present.PointsNeeded = needed;
    present.Description = u"ΔΩΡΟ %1"_s.arg(id);
    return present;
}

// The code and the state are both filled in because a default card is turned away, as the last
// test shows.
TOnlineCardRec Card(double points1 = 0.0)
{
    TOnlineCardRec card;
    card.Code = u"C100"_s;
    card.State = 1;
    card.Points1 = points1;
    return card;
}

// Excepted is the part of Total that earns nothing. It is taken off before the steps are counted.
struct TStepCase
{
    double Total;
    double Excepted;
    double Earned;
};

class BonusPerStep : public testing::TestWithParam<TStepCase>
{
};

TEST_P(BonusPerStep, EarnsTheBonusForEveryWholeStepOfTheAmountLeft)
{
    const TStepCase &c = GetParam();
    TOnlineCardRec card = Card();
    // A step of 10.00 pays 2 points. The exceptions flag is set only when there is a value to
    // except, so the cases with 0.0 run the rule without exceptions.
    std::vector<TBonusRuleRec> bonuses{Rule(1, 1, 3, 10.0, 2.0, c.Excepted > 0.0)};
    std::vector<TPresentRuleRec> presents;
    TLoyaltyReceipt receipt;
    receipt.Total = c.Total;
    receipt.ExceptedValue = [&c](const TBonusRuleRec &) { return c.Excepted; };
    receipt.Today = QDate(2026, 3, 14);
    ASSERT_TRUE(ApplyOnlineLoyaltyRules(card, bonuses, presents, receipt));
    EXPECT_DOUBLE_EQ(card.Earned1, c.Earned);
}

// 35 holds three whole steps and earns 6, and so does 35 - 5 = 30. 9.99 stays short of the first
// step. Exceptions above the total earn 0 and never take points away. 40 is exactly four steps and
// earns 8.
INSTANTIATE_TEST_SUITE_P(Steps, BonusPerStep,
                         testing::Values(TStepCase{35.0, 0.0, 6.0}, TStepCase{35.0, 5.0, 6.0},
                                         TStepCase{9.99, 0.0, 0.0}, TStepCase{35.0, 40.0, 0.0},
                                         TStepCase{40.0, 0.0, 8.0}));

TEST(OnlineLoyalty, OnlyThePresentThatNeedsTheMostAffordablePointsIsGiven)
{
    TOnlineCardRec card = Card(250.0);
    // Mode 2 pays its 60 points once although 50.00 is five times the threshold. The card then has
    // 250 + 60 = 310 points: enough for 100 or 300, not for 400, and only the dearer of the two is
    // given.
    std::vector<TBonusRuleRec> bonuses{Rule(1, 1, 2, 10.0, 60.0)};
    std::vector<TPresentRuleRec> presents{Present(1, 1, 100.0), Present(2, 1, 300.0), Present(3, 1, 400.0)};
    TLoyaltyReceipt receipt;
    receipt.Total = 50.0;
    receipt.Today = QDate(2026, 3, 14);
    ASSERT_TRUE(ApplyOnlineLoyaltyRules(card, bonuses, presents, receipt));
    EXPECT_DOUBLE_EQ(card.Earned1, 60.0);
    EXPECT_DOUBLE_EQ(card.Redeemed1, 300.0);
    EXPECT_FALSE(presents[0].Given);
    EXPECT_TRUE(presents[1].Given);
    EXPECT_FALSE(presents[2].Given);
}

TEST(OnlineLoyalty, PointsPerItemGoToTheirCollection)
{
    TOnlineCardRec card = Card();
    // The two rules differ only in type, which selects the collection: type 1 adds to Earned1 and
    // type 2 to Earned2. The points come from ItemPoints, not from the total of 12.00.
    std::vector<TBonusRuleRec> bonuses{Rule(1, 1, 1, 0.0, 1.0), Rule(2, 2, 1, 0.0, 1.0)};
    std::vector<TPresentRuleRec> presents;
    TLoyaltyReceipt receipt;
    receipt.Total = 12.0;
    receipt.ItemPoints = 7.0;
    receipt.Today = QDate(2026, 3, 14);
    ApplyOnlineLoyaltyRules(card, bonuses, presents, receipt);
    EXPECT_DOUBLE_EQ(card.Earned1, 7.0);
    EXPECT_DOUBLE_EQ(card.Earned2, 7.0);
}

// A card without birth dates has no birthday on any day (an empty date once
// read as 30 December).
TEST(OnlineLoyalty, TheBirthdayBonusCountsOnlyTheDatesOfToday)
{
    std::vector<TPresentRuleRec> presents;
    TLoyaltyReceipt receipt;
    receipt.Total = 5.0;
    receipt.Today = QDate(2026, 12, 30);

    TOnlineCardRec empty = Card();
    std::vector<TBonusRuleRec> rules{Rule(1, 1, 4, 0.0, 10.0)};
    ApplyOnlineLoyaltyRules(empty, rules, presents, receipt);
    EXPECT_DOUBLE_EQ(empty.Earned1, 0.0);

    TOnlineCardRec twins = Card();
    // Two dates match the day and month of today whatever their year, so the bonus is paid twice,
    // 2 * 10 = 20. The invalid date and 2 January add nothing.
    twins.BirthDates = {QDate(1990, 12, 30), QDate(1992, 12, 30), QDate(), QDate(1980, 1, 2)};
    std::vector<TBonusRuleRec> again{Rule(1, 1, 4, 0.0, 10.0)};
    ApplyOnlineLoyaltyRules(twins, again, presents, receipt);
    EXPECT_DOUBLE_EQ(twins.Earned1, 20.0);
    EXPECT_TRUE(again[0].Applied);
}

TEST(OnlineLoyalty, APresentRuleOfTheBonusesIsMarkedGiven)
{
    TOnlineCardRec card = Card();
    // A bonus rule of type 8 gives a present instead of points. The receipt of 25.00 passes its
    // threshold of 20.00, so the rule itself is marked.
    std::vector<TBonusRuleRec> bonuses{Rule(5, 8, 2, 20.0, 1.0)};
    std::vector<TPresentRuleRec> presents;
    TLoyaltyReceipt receipt;
    receipt.Total = 25.0;
    receipt.Today = QDate(2026, 3, 14);
    ApplyOnlineLoyaltyRules(card, bonuses, presents, receipt);
    EXPECT_TRUE(bonuses[0].Given);

    // A default card stands for a receipt without a card: the call returns false and leaves the
    // rules as they were, though the total would reach the threshold.
    TOnlineCardRec none;
    std::vector<TBonusRuleRec> untouched{Rule(5, 8, 2, 20.0, 1.0)};
    EXPECT_FALSE(ApplyOnlineLoyaltyRules(none, untouched, presents, receipt));
    EXPECT_FALSE(untouched[0].Given);
}

} // namespace
