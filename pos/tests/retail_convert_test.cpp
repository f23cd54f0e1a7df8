/*
 * Calls the conversion functions and the list classes directly with plain values, without an
 * engine or a fixture. Functions that need only one call per case run through tables, where a new
 * case is one more row. Two groups carry state from call to call, so their steps depend on order:
 * the extraction, which moves a position along the text, and the lists, whose later checks build
 * on earlier additions and deletions.
 */
#include "pos/engine/RetailConvert.h"
#include "pos/engine/RetailLists.h"

#include <gtest/gtest.h>

namespace {

// Key codes travel as the characters of a QString, one character per code, so 300 fits as well as
// 16.
QString codes(std::initializer_list<int> list)
{
    QString text;
    for (const int c : list)
        text.append(QChar(c));
    return text;
}

TEST(RetailConvert, RoundToDigitsRemovesBinaryNoise)
{
    struct Case
    {
        int digits;
        double x;
        double expected;
    };
    // In binary 1.005 lies slightly below its decimal value, and plain rounding would give 1.00.
    // Halves go away from zero, so -0.5 becomes -1. The row 1.004999 sets the limit: whatever
    // lifts 1.005 must be too small to lift a value 0.000001 lower.
    const Case cases[] = {
        {2, 1.005, 1.01}, {0, -0.5, -1.0}, {2, 2.675, 2.68}, {2, -2.675, -2.68}, {2, -3.335, -3.34},
        {3, 0.0005, 0.001}, {2, 0.0, 0.0},  {0, 2.4999, 2.0},  {2, 1.004999, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundToDigits(c.digits, c.x), c.expected) << c.digits << " " << c.x;
}

TEST(RetailConvert, PadIntegerAndPadString)
{
    struct Case
    {
        int width;
        qint64 number;
        const char *expected;
    };
    // A positive width fills with zeros, a negative one with spaces. The width is a minimum: 12345
    // in width 2 keeps all its digits.
    const Case cases[] = {{4, 7, "0007"}, {-4, 7, "   7"}, {2, 12345, "12345"}, {0, 5, "5"}, {-6, 123, "   123"}};
    for (const Case &c : cases)
        EXPECT_EQ(PadInteger(c.width, c.number), QString::fromLatin1(c.expected));
    // Here the sign chooses the side: positive puts the spaces before the text, negative after it.
    EXPECT_EQ(PadString(5, QStringLiteral("ab")), QStringLiteral("   ab"));
    EXPECT_EQ(PadString(-5, QStringLiteral("ab")), QStringLiteral("ab   "));
    EXPECT_EQ(PadString(2, QStringLiteral("abcd")), QStringLiteral("abcd"));
}

TEST(RetailConvert, KeyCodesAndTextRoundTrip)
{
    // Code 16 works as shift for the next code only: 49 turns into an exclamation mark while 50
    // stays a 2. A shifted 65 yields nothing.
    EXPECT_EQ(KeyCodesToText(codes({16, 49, 50})), QStringLiteral("!2"));
    EXPECT_EQ(KeyCodesToText(codes({16, 65})), QString());
    EXPECT_EQ(KeyCodesToText(codes({96, 110, 53})), QStringLiteral("0.5"));
    EXPECT_EQ(KeyCodesToText(codes({16, 109, 16, 222, 220, 300})), QStringLiteral("_\"\\ "));
    EXPECT_EQ(TextToKeyCodes(QStringLiteral("a!:\"")), codes({65, 16, 49, 16, 186, 16, 222}));
    EXPECT_EQ(TextToKeyCodes(QStringLiteral("12.5,")), codes({49, 50, 110, 53, 188}));
    // Capitals only, because a small a is sent as 65 as well and could not come back as typed.
    const QString typed = QStringLiteral("AB12-/*+=;[]@");
    EXPECT_EQ(KeyCodesToText(TextToKeyCodes(typed)), typed);
}

TEST(RetailConvert, ParseNumberAcceptsCommaOrPoint)
{
    double value = 0;
    EXPECT_TRUE(ParseNumber(QStringLiteral("12,50"), value));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_TRUE(ParseKeysNumber(TextToKeyCodes(QStringLiteral("12.50")), value));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_FALSE(ParseNumber(QStringLiteral("12,5a"), value));
    EXPECT_FALSE(ParseNumber(QString(), value));
    qint32 whole = 0;
    EXPECT_TRUE(ParseInteger(QStringLiteral("-42"), whole));
    EXPECT_EQ(whole, -42);
    EXPECT_FALSE(ParseInteger(QStringLiteral("4.5"), whole));
    // Keypad digits start at 96 for 0, so 98 and 99 read as 23.
    EXPECT_TRUE(ParseKeysInteger(QString(QChar(98)) + QChar(99), whole)) << "keypad digits";
    EXPECT_EQ(whole, 23);
    EXPECT_FALSE(ParseNumber(QStringLiteral(" 12"), value));
}

TEST(RetailConvert, BarcodeCheckDigits)
{
    // Weights 3 and 1 alternate from the right: the twelve digits add up to 83, and 7 brings that
    // to 90.
    EXPECT_EQ(CheckDigit(QStringLiteral("590123412345")), u'7');
    EXPECT_TRUE(CheckDigitOk(QStringLiteral("5901234123457")));
    EXPECT_FALSE(IsValidBarcode(QStringLiteral("5901234123458")));
    // With 14 digits the first is left out of the check. Counted in, the leading 1 would add 3 to
    // the sum of 83 and ask for a 4 at the end, not a 7.
    EXPECT_TRUE(IsValidBarcode(QStringLiteral("15901234123457")));
    EXPECT_TRUE(IsValidBarcode(QStringLiteral("95901234123457")));
    EXPECT_FALSE(IsValidBarcode(QStringLiteral("15901234123450")));
    EXPECT_TRUE(IsValidBarcode(QStringLiteral("ABCDEF")));
    EXPECT_TRUE(IsValidBarcode(QStringLiteral("12345")));
    EXPECT_TRUE(IsValidBarcode(QStringLiteral("96385074")));
}

TEST(RetailConvert, ExtractBetweenMovesPastTheSecondDelimiter)
{
    int position = 1;
    QString result;
    EXPECT_TRUE(ExtractBetween(position, QStringLiteral("X[A] [B]"), result, QStringLiteral("["), QStringLiteral("]")));
    EXPECT_EQ(result, QStringLiteral("A"));
    // Positions count from 1: the closing bracket is the fourth character, so the next search
    // starts at 5. Blank content, as below, fails and leaves the position where it was.
    EXPECT_EQ(position, 5);
    EXPECT_TRUE(ExtractBetween(position, QStringLiteral("X[A] [B]"), result, QStringLiteral("["), QStringLiteral("]")));
    EXPECT_EQ(result, QStringLiteral("B"));
    EXPECT_FALSE(ExtractBetween(position, QStringLiteral("X[A] [B]"), result, QStringLiteral("["), QStringLiteral("]")));
    position = 1;
    EXPECT_FALSE(ExtractBetween(position, QStringLiteral("[  ]"), result, QStringLiteral("["), QStringLiteral("]")));
    EXPECT_EQ(position, 1);
}

TEST(RetailConvert, FormatNumberAndMessage)
{
    EXPECT_EQ(FormatNumber(7, 2, 3.5), QStringLiteral("   3,50"));
    EXPECT_EQ(FormatNumber(7, 2, -0.00001), QStringLiteral("   0,00"));
    T_RMessage message;
    SetMessage(QStringLiteral("t"), QString(25, u'A'), QStringLiteral("b"), 2, message);
    EXPECT_EQ(message.Line1.size(), 20);
    EXPECT_EQ(message.MsgKind, 2);
}

TEST(RetailLists, BinListAddsBlocksOnlyWhenNeeded)
{
    // Records of 8 bytes, the size of a qint64, in blocks of 500: the 501st needs a new block, and
    // the earlier records must keep their addresses.
    TBinList list(8, 500);
    for (qint64 i = 0; i < 500; ++i)
        list.Add(&i);
    EXPECT_EQ(list.Count(), 500);
    EXPECT_EQ(list.Get(500), nullptr);
    const void *record499 = list.Get(499);
    const qint64 next = 500;
    list.Add(&next);
    ASSERT_NE(list.Get(500), nullptr);
    EXPECT_EQ(*static_cast<const qint64 *>(list.Get(500)), 500);
    EXPECT_EQ(list.Get(499), record499);
    list.Reset();
    const qint64 again = 77;
    list.Add(&again);
    EXPECT_EQ(*static_cast<const qint64 *>(list.Get(0)), 77);
    // Reset keeps the blocks for reuse, so this index still answers although one record was added
    // since.
    EXPECT_NE(list.Get(500), nullptr);
}

TEST(RetailLists, ListDeleteKeepsTheLastNode)
{
    int a = 1, b = 2, c = 3;
    TList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // Deleting the tail must move the list's end back to b; otherwise the next Add would hang its
    // node on the deleted one.
    list.Delete(2);
    list.Add(&a);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ItemAt(2), &a);
    list.Delete(0);
    EXPECT_EQ(list.ItemAt(0), &b);
    EXPECT_EQ(list.ItemAt(5), nullptr);
    TStrList texts;
    texts.Add(QString(300, u'x'));
    EXPECT_EQ(texts.Get(0).size(), 255);
    EXPECT_EQ(texts.Get(1), QString());
}

} // namespace
