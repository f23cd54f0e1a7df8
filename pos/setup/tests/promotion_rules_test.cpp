/*
 * Checks the rules behind the promotion and waiter set-up as plain functions, with no window,
 * database or fixture. The tests are independent and share no state, so they can run in any order.
 * They cover card ranges, weekday texts, the Greek summaries, which fields a bonus rule shows,
 * import lines, rule dates, and the text and byte formats of waiter keys and feature data. Many of
 * the cases fix what happens on empty, short or unreadable input, which callers depend on.
 */
#include <pos/setup/FnbRules.h>
#include <pos/setup/PromotionRules.h>

#include <core/ean/ean.h>

#include <gtest/gtest.h>

namespace {

TEST(LoyaltyCardRange, CodesWithoutEanLoseTheirLeadingZeros)
{
    QString bad;
    // The texts are read as numbers, so 000100 becomes 100 and the codes are written back without
    // padding.
    const std::optional<TCardRange> range = ReadCardRange(QStringLiteral("000100"), QStringLiteral("000102"), false, bad);
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(range);
    ASSERT_EQ(range->Count(), 3);
    EXPECT_EQ(range->Code(range->First), QStringLiteral("100"));
    EXPECT_EQ(range->Code(range->Last), QStringLiteral("102"));
}

TEST(LoyaltyCardRange, EanCodesCountWithoutTheirCheckDigit)
{
    QString bad;
    const std::optional<TCardRange> range =
        ReadCardRange(QStringLiteral("520000000010"), QStringLiteral("520000000014"), true, bad);
    ASSERT_TRUE(range);
    ASSERT_EQ(range->Count(), 5);
    // Last belongs to the range, hence <=. The numbers run without the check digit, which Code()
    // adds to each one.
    for (qint64 number = range->First; number <= range->Last; ++number) {
        const QString code = range->Code(number);
        EXPECT_EQ(code.size(), 13) << code.toStdString();
        EXPECT_TRUE(IsEanCheckDigitValid(code)) << code.toStdString();
    }
    // The full code is 5200000000108: 5 + 2*3 + 1 = 12, and 8 more reach the next ten.
    EXPECT_EQ(range->Code(range->First).left(12), QStringLiteral("520000000010"));

    // Codes that differ only in the 13th character make one card; a short code is padded.
    const std::optional<TCardRange> one =
        ReadCardRange(QStringLiteral("5200000000101"), QStringLiteral("5200000000109"), true, bad);
    ASSERT_TRUE(one);
    // The 13th character is dropped and not verified: the right digit would be 8, yet codes ending
    // in 1 and 9 are both taken.
    EXPECT_EQ(one->Count(), 1);
    const std::optional<TCardRange> padded = ReadCardRange(QStringLiteral("52"), QStringLiteral("52"), true, bad);
    ASSERT_TRUE(padded);
    // The zeros are added on the right, so a short code acts as a prefix: 52 becomes 520000000000
    // and not 000000000052.
    EXPECT_EQ(padded->Code(padded->First).left(12), QStringLiteral("520000000000"));
}

// On failure the result is empty and the last argument holds the offending text as it was typed,
// whichever end it came from.
TEST(LoyaltyCardRange, ACodeThatIsNoNumberIsNamed)
{
    QString bad;
    EXPECT_FALSE(ReadCardRange(QStringLiteral("12A"), QStringLiteral("130"), false, bad));
    EXPECT_EQ(bad, QStringLiteral("12A"));
    EXPECT_FALSE(ReadCardRange(QStringLiteral("100"), QStringLiteral("52000X"), true, bad));
    EXPECT_EQ(bad, QStringLiteral("52000X"));
    // A range typed backwards is no read error. It comes back with a count of zero or less, so the
    // caller has to test Count() before creating anything.
    const std::optional<TCardRange> backwards = ReadCardRange(QStringLiteral("200"), QStringLiteral("100"), false, bad);
    ASSERT_TRUE(backwards);
    EXPECT_LE(backwards->Count(), 0);
}

// The digits number the days from Sunday = 1 to Saturday = 7, while the text is written in the
// order of the boxes, Monday to Sunday.
TEST(BonusDays, BoxesWriteMondayFirstAndSundayLast)
{
    EXPECT_EQ(BonusDaysText({}), QString());
    EXPECT_EQ(BonusDaysText({1, 2, 3, 4, 5, 6, 7}), QStringLiteral("2345671"));
    // Saturday comes before Sunday, although 1 is the smaller number.
    EXPECT_EQ(BonusDaysText({1, 7}), QStringLiteral("71"));
    EXPECT_EQ(BonusDayNumbers(QStringLiteral("1234567")), (QSet<int>{1, 2, 3, 4, 5, 6, 7}));
    // Reading ignores the order and skips whatever is not a day from 1 to 7, here the 9 and the x.
    EXPECT_EQ(BonusDayNumbers(QStringLiteral("91x3")), (QSet<int>{1, 3}));
}

// The arguments are mode, type, operator, value, data and present name. The mode picks the
// condition before the line break, and the type picks the reward after it.
TEST(BonusSummary, ConditionAndRewardTexts)
{
    EXPECT_TRUE(BonusSummary(7, 1, 4, 3.9, 10, QString()).startsWith(QStringLiteral("Ανά 3 επισκέψεις,\r\n")));
    // An operator unknown to mode 7 leaves the condition empty, but the comma and the line break
    // stay.
    EXPECT_TRUE(BonusSummary(7, 1, 9, 3.9, 10, QString()).startsWith(QStringLiteral(",\r\n")));
    // Amounts are written with two decimals and a decimal comma, whatever number of decimals was
    // given.
    EXPECT_EQ(BonusSummary(2, 0, 0, 20, 1.5, QString()),
              QStringLiteral("Ανά απόδειξη >=20,00 Euro,\r\nχρηματική έκπτωση 1,50 Euro"));
    // Mode 1 prints no amount. The blank before the comma and the one at the end belong to the
    // text.
    EXPECT_EQ(BonusSummary(1, 2, 0, 0, 1, QString()),
              QStringLiteral("Ανά είδος ,\r\nάθροιση πόντων είδους στη συλλογή πόντων (2) "));
    EXPECT_EQ(BonusSummary(3, 1, 0, 10, 5, QString()),
              QStringLiteral("Ανά ποσό απόδειξης =10,00 Euro,\r\nάθροιση 5,00 πόντων στη συλλογή πόντων (1) "));
    EXPECT_EQ(BonusSummary(4, 8, 0, 0, 0, QStringLiteral("Δώρο")),
              QStringLiteral("Ανά ημερομηνία γένησης μέλους,\r\nέκδοση κουπονιού δώρου 'Δώρο' στην απόδειξη"));
    EXPECT_EQ(BonusSummary(5, 9, 0, 0, 10, QString()), QStringLiteral("Ανά κατηγορία είδους,\r\nποσοστιαία έκπτωση 10,00%"));
}

// Here the type picks the points collection and the mode the reward: 1 a coupon, 2 an amount in
// Euro, 3 a percentage.
TEST(PresentSummary, CollectionThenReward)
{
    EXPECT_EQ(PresentSummary(2, 1, 500, 0, QStringLiteral("Κούπα")),
              QStringLiteral("Συγκεντρώνοντας 500 πόντους στη συλλογή πόντων (2) ,\r\nέκδοση κουπονιού δώρου 'Κούπα'"));
    EXPECT_EQ(PresentSummary(1, 3, 100, 5, QString()),
              QStringLiteral("Συγκεντρώνοντας 100 πόντους στη συλλογή πόντων (1) ,\r\nέκπτωση 5,00% στην τρέχουσα απόδειξη"));
    // Type 5 names no collection, so the first half is empty while the reward is still written.
    EXPECT_EQ(PresentSummary(5, 2, 100, 5, QString()), QStringLiteral(",\r\nέκπτωση 5,00 Euro στην τρέχουσα απόδειξη"));
}

// One row of the table below. The rows are filled by position, so a change in the order of these
// members or of those in TBonusVisibility would shift the expected values.
struct VisibilityCase
{
    int Mode;
    int Type;
    bool Ticked;
    TBonusVisibility Shown;
};

// Empty on purpose: it only ties the parameter type to the suite name.
class BonusVisibilityTest : public testing::TestWithParam<VisibilityCase>
{
};

// Compares flag by flag with EXPECT, so a failing row reports each flag that is wrong and not just
// the first.
TEST_P(BonusVisibilityTest, FieldsAndPagesFollowModeAndType)
{
    const VisibilityCase &row = GetParam();
    const TBonusVisibility shown = BonusVisibility(row.Mode, row.Type, row.Ticked);
    EXPECT_EQ(shown.Value, row.Shown.Value);
    EXPECT_EQ(shown.Data, row.Shown.Data);
    // Among the rows only mode 7 shows the operator.
    EXPECT_EQ(shown.Operator, row.Shown.Operator);
    EXPECT_EQ(shown.ExceptionBox, row.Shown.ExceptionBox);
    // The page needs both the box and its tick: mode 2 shows it only when ticked, and mode 4 does
    // not show it even then, because it has no box.
    EXPECT_EQ(shown.ExceptionPage, row.Shown.ExceptionPage);
    EXPECT_EQ(shown.PeriodPage, row.Shown.PeriodPage);
    // Among the rows only mode 5 shows the categories.
    EXPECT_EQ(shown.CategoryPage, row.Shown.CategoryPage);
    EXPECT_EQ(shown.CardPage, row.Shown.CardPage);
}

// Value, Data, Operator, ExceptionBox, ExceptionPage, PeriodPage, CategoryPage, CardPage.
INSTANTIATE_TEST_SUITE_P(
    ModesAndTypes, BonusVisibilityTest,
    testing::Values(VisibilityCase{1, 1, false, {false, false, false, false, false, true, false, false}},
                    VisibilityCase{1, 0, false, {false, true, false, false, false, true, false, true}},
                    VisibilityCase{1, 9, true, {false, true, false, false, false, true, false, true}},
                    VisibilityCase{1, 8, false, {false, false, false, false, false, true, false, false}},
                    VisibilityCase{2, 1, false, {true, true, false, true, false, true, false, true}},
                    VisibilityCase{2, 1, true, {true, true, false, true, true, true, false, true}},
                    VisibilityCase{3, 8, true, {true, false, false, true, true, true, false, false}},
                    VisibilityCase{4, 2, true, {false, true, false, false, false, false, false, false}},
                    VisibilityCase{4, 0, false, {false, true, false, false, false, false, false, false}},
                    VisibilityCase{5, 2, false, {false, true, false, false, false, true, true, true}},
                    VisibilityCase{6, 9, true, {true, true, false, true, true, false, false, true}},
                    VisibilityCase{7, 1, false, {true, true, true, true, false, false, false, true}},
                    VisibilityCase{7, 8, true, {true, false, true, true, true, false, false, false}}));

TEST(ImportLines, BarcodeIsTheFirstFieldAndPricesReadEitherMark)
{
    EXPECT_EQ(ImportLineBarcode(QStringLiteral("    5201234567890 12")), QStringLiteral("5201234567890"));
    // Quotes keep a blank inside the field; without them the barcode would end at 52.
    EXPECT_EQ(ImportLineBarcode(QStringLiteral("\"52 01\" 3")), QStringLiteral("52 01"));
    EXPECT_EQ(ImportLineBarcode(QStringLiteral("   ")), QString());
    EXPECT_DOUBLE_EQ(ImportLinePrice(QStringLiteral("111 1,50")), 1.5);
    EXPECT_DOUBLE_EQ(ImportLinePrice(QStringLiteral("111 1.50")), 1.5);
    // A missing price and an unreadable one both give 0, so the result alone does not tell them
    // apart.
    EXPECT_DOUBLE_EQ(ImportLinePrice(QStringLiteral("111")), 0);
    EXPECT_DOUBLE_EQ(ImportLinePrice(QStringLiteral("111 abc")), 0);
    // A thousands mark is not understood: with both marks the text is no number, and the result is
    // 0 instead of 1234.5.
    EXPECT_DOUBLE_EQ(ImportLinePrice(QStringLiteral("111 1.234,5")), 0);
}

// The arguments are first day, last day and the day asked about. A null QDate leaves its end open.
TEST(RuleDates, BothEndsInclusiveAndMissingEndsOpen)
{
    const QDate day(2026, 3, 10);
    EXPECT_TRUE(IsRuleValidOn(day, day, day));
    EXPECT_TRUE(IsRuleValidOn(QDate(), QDate(), day));
    EXPECT_FALSE(IsRuleValidOn(day.addDays(1), QDate(), day));
    EXPECT_FALSE(IsRuleValidOn(QDate(), day.addDays(-1), day));
}

TEST(WaiterKeys, MenuKeysAreNumberedByPage)
{
    // A page holds 15 keys and both arguments count from zero: 201 + 2*15 + 4 = 235.
    EXPECT_EQ(WaiterKeyId(4, 2), 235);
    EXPECT_EQ(WaiterKeyId(0, 0), 201);
    // The label counts from one: page 2 starts at 2*15 + 1 = 31 and ends at 45.
    EXPECT_EQ(WaiterKeysLabel(2), QStringLiteral("Keys 31-45"));
    EXPECT_EQ(WirelessWaiterDefaultPort, 5088);
}

TEST(WaiterKeyFile, SevenFieldsEndedByThirtyInCodePage1253)
{
    TWaiterTouchKey key;
    key.Id = 235;
    key.Desc = QStringLiteral("Καφές");
    key.Data = QStringLiteral("111[PLU]");
    key.Color = 10526880;
    key.FontColor = 0;
    key.FontSize = 8;
    key.Level = 3;
    const QByteArray line = WaiterTouchKeyLine(key);
    // The literal is cut into pieces because a hex escape takes in every hex digit that follows:
    // \x1E directly before 111 would be read as one number. The five Greek letters take one byte
    // each in this code page.
    EXPECT_EQ(line, QByteArray("235\x1E\xCA\xE1\xF6\xDD\xF2\x1E" "111[PLU]\x1E" "10526880\x1E" "0\x1E" "8\x1E" "3\x1E\r\n"));
    // Reading the written line back must give an equal key, so writer and parser have to change
    // together.
    EXPECT_EQ(ParseWaiterTouchKeyLine(line), key);

    // A station set-up line carries two date fields more: they are ignored.
    const TWaiterTouchKey station = ParseWaiterTouchKeyLine("61\x1E" "A\x1E" "\x1E" "x\x1E" "0\x1E" "8\x1E" "1\x1E" "01/02/2026\x1E\x1E");
    EXPECT_EQ(station.Id, 61);
    EXPECT_EQ(station.Desc, QStringLiteral("A"));
    // An empty field counts as unset, and so does a colour that is not a number, here x. The
    // fields after them still keep their places.
    EXPECT_FALSE(station.Data);
    EXPECT_FALSE(station.Color);
    EXPECT_EQ(station.Level, 1);
    // A short line leaves the missing fields unset.
    const TWaiterTouchKey cut = ParseWaiterTouchKeyLine("205\x1E" "B");
    EXPECT_EQ(cut.Id, 205);
    // The B is there but has no closing 0x1E, so it does not count as a field.
    EXPECT_FALSE(cut.Desc);
}

// The data is a row of 4-byte integers, lowest byte first, addressed by index. The byte arrays are
// given explicit lengths because they contain zero bytes.
TEST(FeatureData, LittleEndianIntegersWithTrailingBytesKept)
{
    EXPECT_EQ(FeatureDataInt(QByteArray(), 0), 0);
    // Missing high bytes count as zero: 5 + 1*256 = 261.
    EXPECT_EQ(FeatureDataInt(QByteArray("\x05\x01", 2), 0), 261);
    // Index 1 starts at byte 4, where the single byte left gives 7.
    EXPECT_EQ(FeatureDataInt(QByteArray("\x05\x00\x00\x00\x07", 5), 1), 7);
    EXPECT_EQ(SetFeatureDataInts(QByteArray(), {3, 9}), QByteArray("\x03\x00\x00\x00\x09\x00\x00\x00", 8));
    const QByteArray twelve("\x01\x00\x00\x00\x02\x00\x00\x00\xAA\xBB\xCC\xDD", 12);
    // Overwrites the first eight bytes, and the four after them stay as they were.
    const QByteArray changed = SetFeatureDataInts(twelve, {0x01020304, 2});
    EXPECT_EQ(changed, QByteArray("\x04\x03\x02\x01\x02\x00\x00\x00\xAA\xBB\xCC\xDD", 12));
    // Data shorter than the new integers grows to hold them.
    EXPECT_EQ(SetFeatureDataInts(QByteArray("\x01", 1), {6}), QByteArray("\x06\x00\x00\x00", 4));
}

TEST(AddOnCodes, DigitsOnly)
{
    EXPECT_TRUE(IsAddOnCategoryCode(QStringLiteral("12")));
    // Every character has to be a digit and there must be at least one, so a sign is refused too,
    // although -1 is a number.
    EXPECT_FALSE(IsAddOnCategoryCode(QStringLiteral("1A")));
    EXPECT_FALSE(IsAddOnCategoryCode(QString()));
    EXPECT_FALSE(IsAddOnCategoryCode(QStringLiteral("-1")));
}

} // namespace
