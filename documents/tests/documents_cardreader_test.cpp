/*
 * Turns simulated card reader text into a number, a holder and an expiry date, and matches card
 * numbers to card records by mask. A parameterized suite gives each swipe to a new TMSR and reads
 * its fields back. Plain tests cover the raw tracks, the choice between overlapping masks and
 * expiry dates typed by hand. A month without a day, swiped or typed, stands for the last day of
 * that month.
 */
#include <documents/model/CreditCards.h>
#include <documents/model/MSR.h>

#include <gtest/gtest.h>

namespace {

// Starts with 4111, so that both "4*" and "4111*" fit it in the mask test.
const QString Number = QStringLiteral("4111111111111111");

struct SwipeCase
{
    const char *name;
    QString swipe;
    QString number;
    QString holder;
    QDate expiry;
};

class Swipes : public ::testing::TestWithParam<SwipeCase>
{
};

TEST_P(Swipes, GiveNumberHolderAndExpiry)
{
    TMSR msr;
    msr.SetTrackData(GetParam().swipe);
    EXPECT_EQ(msr.GetCardNumber(), GetParam().number);
    EXPECT_EQ(msr.GetCardHolder(), GetParam().holder);
    EXPECT_EQ(msr.GetExpiryDate(), GetParam().expiry);
    // A missing or unreadable expiry is an invalid QDate, so HasExpiryDate has to agree with the
    // validity of the expected date.
    EXPECT_EQ(msr.HasExpiryDate(), GetParam().expiry.isValid());
}

// The date is two digits of year, then two of month: 2502 gives 28 February 2025, 2402 gives the
// 29th in a leap year, and month 13 gives no date. Year 79 is 2079 while 80 is 1980. Greek letters
// come back as the Latin letters of the same keys, the final sigma as W.
const SwipeCase SwipeCases[] = {
    {"Track1", u"%B" + Number + u"^PAPADOPOULOS/G^2512101000000?", Number, QStringLiteral("PAPADOPOULOS/G"),
     QDate(2025, 12, 31)},
    {"Track1UnderTheGreekLayout", u"%B" + Number + u"^ΠΑΠΑΔΟΠΟΘΛΟΣ/Γ^2512101000000?", Number,
     QStringLiteral("PAPADOPOULOS/G"), QDate(2025, 12, 31)},
    {"SmallGreekLettersAndFinalSigma", u"%B" + Number + u"^παπας/γ^2512?", Number, QStringLiteral("PAPAW/G"),
     QDate(2025, 12, 31)},
    {"Track2Only", u";" + Number + u"=2502101?", Number, QString(), QDate(2025, 2, 28)},
    {"BothTracks", u"%B" + Number + u"^DOE/J^2709?;" + Number + u"=2709?", Number, QStringLiteral("DOE/J"),
     QDate(2027, 9, 30)},
    {"Track1WithoutDateFallsBackToTrack2", u"%B" + Number + u"^DOE/J^XX?;" + Number + u"=2402?", Number,
     QStringLiteral("DOE/J"), QDate(2024, 2, 29)},
    {"Year79Is2079", u";" + Number + u"=7901?", Number, QString(), QDate(2079, 1, 31)},
    {"Year80Is1980", u";" + Number + u"=8001?", Number, QString(), QDate(1980, 1, 31)},
    {"Month13IsNoDate", u";" + Number + u"=2513?", Number, QString(), QDate()},
    {"OrdinaryTyping", QStringLiteral("hello 12"), QString(), QString(), QDate()},
    {"TextOutsideTracksIsDropped", QStringLiteral("xx%B123^A^2601?yy"), QStringLiteral("123"), QStringLiteral("A"),
     QDate(2026, 1, 31)},
};

INSTANTIATE_TEST_SUITE_P(CardReader, Swipes, ::testing::ValuesIn(SwipeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CardReader, TracksOfAnUnreadableSwipe)
{
    TMSR msr;
    // Neither track has a separator or a date, yet the text between its start and end marks is
    // kept, with the B of track 1.
    msr.SetTrackData(QStringLiteral("%B123?;456?"));
    EXPECT_FALSE(msr.HasExpiryDate());
    EXPECT_EQ(msr.Track1(), QStringLiteral("B123"));
    EXPECT_EQ(msr.Track2(), QStringLiteral("456"));
    // An empty swipe has to clear the tracks of the swipe before it.
    msr.SetTrackData(QString());
    EXPECT_TRUE(msr.Track1().isEmpty());
    EXPECT_TRUE(msr.Track2().isEmpty());
}

TCreditCard Card(int id, const char *mask, const char *accept, int instalments)
{
    TCreditCard card;
    card.Id = id;
    card.Desc = QStringLiteral("Κάρτα %1").arg(id);
    card.Mask = QString::fromLatin1(mask);
    card.Accept = QString::fromLatin1(accept);
    card.Instalments = instalments;
    return card;
}

TEST(CardReader, TheLongestMaskWins)
{
    // In CC_INSTALMENT order, most first.
    const std::vector<TCreditCard> cards{Card(1, "4*", "T", 12), Card(2, "4111*", "y", 6), Card(3, "4111**", "T", 3),
                                         Card(4, "5*", "F", 0)};
    // Without the stars the fitting masks are 1, 4 and 4 characters long. The first of the longest
    // wins, so the limit is the 6 instalments of card 2, not the 12 of card 1.
    const TCardCheck visa = CheckCardNumber(cards, Number);
    ASSERT_TRUE(visa.CcId.has_value());
    EXPECT_EQ(*visa.CcId, 2); // "4111**" strips to the same length and comes later
    EXPECT_EQ(visa.MaxInstalments, 6);
    EXPECT_TRUE(visa.Accepted);

    const TCardCheck other = CheckCardNumber(cards, QStringLiteral("4222"));
    EXPECT_EQ(other.CcId, 1);

    // A card that is not accepted is still identified: CcId is set while Accepted is false.
    const TCardCheck refused = CheckCardNumber(cards, QStringLiteral("5100"));
    EXPECT_EQ(refused.CcId, 4);
    EXPECT_FALSE(refused.Accepted);

    const TCardCheck unknown = CheckCardNumber(cards, QStringLiteral("6011"));
    EXPECT_FALSE(unknown.CcId.has_value());
    EXPECT_FALSE(unknown.Accepted);
    // A mask longer than the number does not match it.
    EXPECT_EQ(BestCreditCard(cards, QStringLiteral("411")), &cards[0]);
}

TEST(CardReader, Expiry)
{
    const QDate working(2026, 3, 10);
    EXPECT_TRUE(IsCardExpired(QDate(2026, 2, 28), working));
    // The card is still good on its expiry day itself.
    EXPECT_FALSE(IsCardExpired(QDate(2026, 3, 10), working));
    EXPECT_FALSE(IsCardExpired(QDate(), working));

    struct Typed
    {
        QString text;
        TTypedExpiry::Kind kind;
        QDate date;
    };
    // Blank text is Empty, not Invalid, so a caller can tell a cleared field from a typing error.
    // A full date keeps its own day: 5/12/2025 stays 5 December.
    const Typed typed[] = {
        {QStringLiteral("12/25"), TTypedExpiry::Date, QDate(2025, 12, 31)},
        {QStringLiteral("12-2025"), TTypedExpiry::Date, QDate(2025, 12, 31)},
        {QStringLiteral(" 2 . 24 "), TTypedExpiry::Date, QDate(2024, 2, 29)},
        {QStringLiteral("01/80"), TTypedExpiry::Date, QDate(1980, 1, 31)},
        {QStringLiteral("5/12/2025"), TTypedExpiry::Date, QDate(2025, 12, 5)},
        {QStringLiteral("  "), TTypedExpiry::Empty, QDate()},
        {QStringLiteral("13/25"), TTypedExpiry::Invalid, QDate()},
        {QStringLiteral("1225"), TTypedExpiry::Invalid, QDate()},
        {QStringLiteral("ab/25"), TTypedExpiry::Invalid, QDate()},
        {QStringLiteral("31/02/2025"), TTypedExpiry::Invalid, QDate()},
    };
    for (const Typed &t : typed) {
        const TTypedExpiry parsed = ParseTypedExpiry(t.text);
        EXPECT_EQ(parsed.Result, t.kind) << t.text.toStdString();
        EXPECT_EQ(parsed.Value, t.date) << t.text.toStdString();
    }
}

} // namespace
