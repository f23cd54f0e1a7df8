/*
 * Checks the rules behind a line entered on a sales document: how a scanned code is split by the
 * barcode rules into an item lookup plus a weight or value, what line quantity follows, when a
 * document counts as a card visit, and whose birthday is today. The barcode and visit rules run
 * from tables of cases, each row becoming one named test. The last two tests use the fixture's
 * database, because LoadBarcodeRules and LastCardVisitTime read stored rows.
 */
#include "documentsfixture.h"

#include <documents/model/SalesEntry.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

namespace {

// One code read by the rules: what the line looks its item up with, the entry mode
// and the weight or value the code carries.
struct BarcodeCase
{
    // Ends up in the GoogleTest name of the case, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    std::vector<TBarcodeRule> rules;
    const char16_t *barcode;
    const char16_t *lookup;
    TBarcodeRuleType mode;
    double quantity;
    double value;
};

class BarcodeRuleTest : public ::testing::TestWithParam<BarcodeCase>
{
};

TEST_P(BarcodeRuleTest, ReadsTheCode)
{
    const BarcodeCase &c = GetParam();
    const TBarcodeEntry entry = ApplyBarcodeRule(c.rules, QString::fromUtf16(c.barcode));
    EXPECT_EQ(entry.Barcode, QString::fromUtf16(c.lookup));
    EXPECT_EQ(entry.Mode, c.mode);
    // The figures come from a multiplication by a decimal factor such as 0.001, which binary
    // doubles cannot hold exactly, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(entry.Quantity, c.quantity);
    EXPECT_DOUBLE_EQ(entry.Value, c.value);
}

using enum TBarcodeRuleType;

// In 2001234015007 the prefix is 20, the item 01234 and the figure 01500, with the last digit left
// out: 1500 x 0.001 is weight 1.5, 1500 x 0.01 is value 15. The item sits at a fixed place, since
// the one-character prefix "2" also yields 01234. A figure with a letter, sign or space falls back
// to quantity 1 or value 0, while mode and item stay. The twelve-digit code keeps its mode but is
// looked up whole.
const BarcodeCase BarcodeCases[] = {
    { "WeightCode", { { "20", 1, 0.001 } }, u"2001234015007", u"01234", Weight, 1.5, 0 },
    { "ValueCode", { { "20", 2, 0.01 } }, u"2001234015007", u"01234", Value, 1, 15.00 },
    { "ValueRoundedToTheCurrency", { { "21", 2, 0.0001 } }, u"2101234015557", u"01234", Value, 1, 0.16 },
    { "TwelveDigitsKeepTheBarcode", { { "20", 1, 0.001 } }, u"200123401500", u"200123401500", Weight, 1, 0 },
    { "NonNumericWeightKeepsQuantityOne", { { "20", 1, 0.001 } }, u"20012340A5007", u"01234", Weight, 1, 0 },
    { "SignedWeightIsNotANumber", { { "20", 1, 0.001 } }, u"2001234-15007", u"01234", Weight, 1, 0 },
    { "NonNumericValueKeepsValueZero", { { "20", 2, 0.01 } }, u"2001234 15007", u"01234", Value, 1, 0 },
    { "NoRuleMatches", { { "20", 1, 0.001 } }, u"2101234015007", u"2101234015007", None, 1, 0 },
    { "FirstMatchingRuleWins", { { "21", 2, 1 }, { "2", 2, 0.01 }, { "20", 1, 0.001 } }, u"2001234015007",
        u"01234", Value, 1, 15 },
    { "EmptyPrefixEndsTheWalk", { { "", 2, 0.01 }, { "20", 1, 0.001 } }, u"2001234015007", u"2001234015007",
        None, 1, 0 },
    { "CouponKeepsTheBarcode", { { "20", 3, 0.01 } }, u"2001234015007", u"2001234015007", DiscountCoupon, 1,
        0 },
    { "NoRules", {}, u"2001234015007", u"2001234015007", None, 1, 0 },
};

INSTANTIATE_TEST_SUITE_P(Codes, BarcodeRuleTest, ::testing::ValuesIn(BarcodeCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BarcodeEntryTest, LineQuantityOfTheEntry)
{
    TBarcodeEntry weight { QStringLiteral("01234"), Weight, 1.5, 0 };
    EXPECT_EQ(EntryQuantity(weight, 4), 1.5);
    TBarcodeEntry value { QStringLiteral("01234"), Value, 1, 15 };
    // The quantity is the value divided by the price, 15 / 4 = 3.75; the weight entry above
    // ignores the price.
    EXPECT_DOUBLE_EQ(EntryQuantity(value, 4).value(), 3.75);
    EXPECT_FALSE(EntryQuantity(value, 0)) << "a value code on a line without price keeps its quantity";
    // A default entry gives an empty result, not 0, so a caller can tell "leave the quantity
    // alone" from a real figure.
    EXPECT_FALSE(EntryQuantity(TBarcodeEntry {}, 4));
}

// The visit interval option, the time of the card's last document today, now, and
// whether the document counts as a visit. The thresholds count hours x 60 against the
// table's figures, so "10 λεπτά" (16.66) needs 17 minutes and "1 ώρα" (100) 100.
struct VisitCase
{
    const char *name;
    int option;
    std::optional<QTime> last;
    QTime now;
    bool counted;
};

class VisitTest : public ::testing::TestWithParam<VisitCase>
{
};

TEST_P(VisitTest, CountsByElapsedTime)
{
    const VisitCase &c = GetParam();
    EXPECT_EQ(IsVisitCounted(c.last, c.now, VisitThreshold(c.option)), c.counted);
}

// Reaching the threshold exactly is enough: 11:10 to 12:00 is 50 minutes against 50. A last time
// of 00:00 is treated like no earlier document, or the 5 minutes elapsed would fail against 2400.
// Options outside the table, 13 and -1, behave like option 0.
const VisitCase VisitCases[] = {
    { "TenMinutesOptionTenMinutesEarlier", 1, QTime(11, 50), QTime(12, 0), false },
    { "TenMinutesOptionSixteenMinutesEarlier", 1, QTime(11, 44), QTime(12, 0), false },
    { "TenMinutesOptionSeventeenMinutesEarlier", 1, QTime(11, 43), QTime(12, 0), true },
    { "NoEarlierDocumentToday", 1, std::nullopt, QTime(12, 0), true },
    { "EarlierDocumentAtMidnight", 12, QTime(0, 0), QTime(0, 5), true },
    { "NoIntervalSameMinute", 0, QTime(12, 0), QTime(12, 0), true },
    { "FiftyMinutesOptionReached", 3, QTime(11, 10), QTime(12, 0), true },
    { "OneHourOptionAnHourEarlier", 6, QTime(11, 0), QTime(12, 0), false },
    { "OneHourOptionHundredAndOneMinutesEarlier", 6, QTime(10, 19), QTime(12, 0), true },
    { "OneDayOptionMorningDocument", 12, QTime(8, 0), QTime(20, 0), false },
    { "UnknownOptionHasNoInterval", 13, QTime(11, 59), QTime(12, 0), true },
    { "NegativeOptionHasNoInterval", -1, QTime(11, 59), QTime(12, 0), true },
};

INSTANTIATE_TEST_SUITE_P(Options, VisitTest, ::testing::ValuesIn(VisitCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VisitThresholdTest, TableOfTheOptions)
{
    // The position in the list is the option number, so the loop bound 13 has to follow its
    // length.
    const double expected[] = { 0, 16.66, 33.33, 50, 66.66, 83.33, 100, 200, 300, 400, 500, 1200, 2400 };
    for (int option = 0; option < 13; ++option)
        EXPECT_DOUBLE_EQ(VisitThreshold(option), expected[option]) << option;
}

TEST(BirthdayTest, MembersWithABirthdayToday)
{
    const QDate today(2026, 3, 1);
    // Only day and month are compared: the 1980 and 2018 dates of 1 March both count, the empty
    // date and 2 March do not.
    EXPECT_EQ(CountBirthdays({ QDate(1980, 3, 1), QDate(), QDate(2018, 3, 1), QDate(2018, 3, 2) }, today), 2);
    EXPECT_EQ(CountBirthdays({ QDate(), QDate(), QDate(), QDate() }, today), 0)
        << "an empty date matches nothing";
    // Someone born on 29 February is not moved to the 28th in a year without a leap day.
    EXPECT_EQ(CountBirthdays({ QDate(2000, 2, 29) }, QDate(2026, 2, 28)), 0);
    EXPECT_EQ(BirthdayGiftQuestion(1),
        QStringLiteral("Υπάρχει μέλος στην οικογένια που έχει γενέθλια σήμερα. \r\n"
                       "Να δωθεί η παροχή στην τρέχουσα απόδειξη;"));
}

class SalesEntryDatabaseTest : public DocumentsTest
{
};

TEST_F(SalesEntryDatabaseTest, LoadsEveryBarcodeRuleInTableOrder)
{
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '20', 1, 0.001)"));
    // A NULL prefix must load as an empty one and not be dropped, because ApplyBarcodeRule stops
    // its walk at an empty prefix and a missing row would let later rules match.
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (2, NULL, 2, NULL)"));
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (3, '21', 2, 0.01)"));
    const std::vector<TBarcodeRule> rules = LoadBarcodeRules(DataMod->IBTransaction);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].Prefix, QStringLiteral("20"));
    EXPECT_EQ(rules[0].Type, 1);
    EXPECT_DOUBLE_EQ(rules[0].Factor, 0.001);
    EXPECT_TRUE(rules[1].Prefix.isEmpty());
    EXPECT_EQ(rules[2].Type, 2);
    EXPECT_DOUBLE_EQ(rules[2].Factor, 0.01);
}

TEST_F(SalesEntryDatabaseTest, LastVisitIsTheLatestDocumentOfTheCardToday)
{
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('K1', 'Μέλος', CURRENT_DATE)"));
    EXPECT_FALSE(LastCardVisitTime(DataMod->IBTransaction, QStringLiteral("K1")));
    // The latest time is saved second, so taking either the first or the last stored row would
    // give the wrong answer.
    for (const char *time : { "09:15:00", "11:50:00", "10:00:00" }) {
        saveNew(*station, 10, QDate(2026, 3, 10), { { 11, 1, 10 } });
        exec(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'K1', RC_DATE = CURRENT_DATE, RC_TIME = '%1' "
                            "WHERE RC_ID = %2")
                 .arg(QLatin1String(time))
                 .arg(lastDocument()));
    }
    // This document keeps its date of 10 March 2026 and has the latest time of all, so a search by
    // card alone would return 23:00.
    saveNew(*station, 10, QDate(2026, 3, 10), { { 11, 1, 10 } });
    exec(QStringLiteral("UPDATE RECEIPT SET RC_CARDNO = 'K1', RC_TIME = '23:00:00' WHERE RC_ID = %1")
             .arg(lastDocument()));
    EXPECT_EQ(LastCardVisitTime(DataMod->IBTransaction, QStringLiteral("K1")), QTime(11, 50))
        << "the document of another day does not count";
    EXPECT_FALSE(LastCardVisitTime(DataMod->IBTransaction, QStringLiteral("K2")));
}

} // namespace
