/*
 * Checks the small text helpers: masks and wildcards, Greek lookalike letters, separated fields,
 * hex and escaped bytes, dotted addresses and the form of an e-mail address. The helpers keep no
 * state between the calls made here, so the tests can run in any order. Many cases pin down what
 * happens to odd input, since the answer differs by helper: some give an empty or zero result,
 * others raise EConvertError.
 */
#include <core/numbers/EConvertError.h>
#include <core/numbers/TextHelpers.h>

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(RemoveSpaces, RemovesEveryBlankButKeepsTabs)
{
    EXPECT_EQ(RemoveSpaces(QStringLiteral(" 12 34\t5 ")), QStringLiteral("1234\t5"));
    EXPECT_EQ(RemoveSpaces(QStringLiteral("   ")), QString());
}

TEST(MatchesCharMask, ComparesThePrefixWithStarsAsAnyCharacter)
{
    // The star stands for exactly one character, here the 7, and text beyond the mask is ignored.
    // Text shorter than the mask fails, and an empty mask fits everything.
    EXPECT_TRUE(MatchesCharMask(QStringLiteral("4571234567"), QStringLiteral("45*1")));
    EXPECT_TRUE(MatchesCharMask(QStringLiteral("45x1"), QStringLiteral("45*1")));
    EXPECT_FALSE(MatchesCharMask(QStringLiteral("4671234567"), QStringLiteral("45*1")));
    EXPECT_FALSE(MatchesCharMask(QStringLiteral("45*"), QStringLiteral("45*1")));
    EXPECT_TRUE(MatchesCharMask(QStringLiteral("abc"), QString()));
}

struct WildcardCase
{
    const char16_t *text;
    const char16_t *pattern;
    bool matches;
};

class MatchesWildcardCases : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(MatchesWildcardCases, MatchesEachSegmentAtItsFirstOccurrence)
{
    const WildcardCase c = GetParam();
    EXPECT_EQ(MatchesWildcard(QString::fromUtf16(c.text), QString::fromUtf16(c.pattern)), c.matches)
        << QString::fromUtf16(c.text).toStdString() << " ~ " << QString::fromUtf16(c.pattern).toStdString();
}

// The search does not go back for a later match: in "abcxabc" the pattern "*abc" takes the first
// "abc", text is left over, and the result is false. "xxabc" passes because its first "abc" is
// also at the end. Empty text or an empty pattern never matches in these cases, not even with "*".
INSTANTIATE_TEST_SUITE_P(
    Examples, MatchesWildcardCases,
    ::testing::Values(WildcardCase{u"axxbyyc", u"a*b*c", true}, WildcardCase{u"abcdef", u"ab*", true},
                      WildcardCase{u"xbcdef", u"ab*", false}, WildcardCase{u"abc", u"abc", true},
                      WildcardCase{u"abd", u"abc", false}, WildcardCase{u"xxabc", u"*abc", true},
                      WildcardCase{u"abcxabc", u"*abc", false}, WildcardCase{u"axc", u"a*b*c", false},
                      WildcardCase{u"abc", u"*", true}, WildcardCase{u"ab", u"*abc", false},
                      WildcardCase{u"ab", u"abc*", false}, WildcardCase{u"", u"*", false},
                      WildcardCase{u"abc", u"", false}, WildcardCase{u"ΚΩΔ-001", u"ΚΩΔ*1", true}));

TEST(LatinToGreekLookalikes, ReplacesOnlyTheLookalikeLetters)
{
    // Both literals look alike on screen but hold different code points. Retyping the expected one
    // with Latin letters would break the check. Among small letters, o is replaced while a and b
    // are not.
    EXPECT_EQ(LatinToGreekLookalikes(QStringLiteral("ABEZHIKMNOPTYXo")), QStringLiteral("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧο"));
    EXPECT_EQ(LatinToGreekLookalikes(QStringLiteral("CDa b1 O")), QStringLiteral("CDa b1 Ο"));
}

TEST(ByteSetToText, ListsTheMembersInAscendingOrder)
{
    ByteSet set;
    EXPECT_EQ(ByteSetToText(set), QString());
    // Set out of order on purpose; the text follows the value, not the order of insertion. Below,
    // 0 and 255 test both ends of the range.
    set.set(7).set(1).set(5);
    EXPECT_EQ(ByteSetToText(set), QStringLiteral("1,5,7"));
    set.reset().set(0).set(255);
    EXPECT_EQ(ByteSetToText(set), QStringLiteral("0,255"));
}

TEST(ExtractRSField, ReturnsOnlyTerminatedFields)
{
    const QChar rs(30);
    const QString text = u'A' + QString(rs) + u'B' + rs + u'C';
    EXPECT_EQ(ExtractRSField(text, 1), QStringLiteral("A"));
    EXPECT_EQ(ExtractRSField(text, 2), QStringLiteral("B"));
    // "C" has no separator after it and is not returned until one is added on the next line.
    // Fields count from 1, and an empty result can mean a missing field as well as an empty one.
    EXPECT_EQ(ExtractRSField(text, 3), QString());
    EXPECT_EQ(ExtractRSField(text + rs, 3), QStringLiteral("C"));
    EXPECT_EQ(ExtractRSField(text, 0), QString());
    EXPECT_EQ(ExtractRSField(QString(rs) + rs, 2), QString());
}

TEST(EscapeNonPrintable, WritesControlBlankAndHighBytesInBrackets)
{
    EXPECT_EQ(EscapeNonPrintable(QStringLiteral("A\rB C~!")), QStringLiteral("A[0D]B[20]C~!"));
    EXPECT_EQ(EscapeNonPrintable(QString(QChar(0)) + QChar(127)), QStringLiteral("[00][7F]"));
    // Each Greek letter becomes one byte of the single-byte Greek code page, α being E1; in UTF-8
    // it would be the two bytes CE B1.
    EXPECT_EQ(EscapeNonPrintable(QStringLiteral("αΩ")), QStringLiteral("[E1][D9]"));
}

TEST(StrToHex, WritesEachByteAsTwoUpperCaseDigitsAndReadsThemBack)
{
    // The length is passed because the first byte is zero and would otherwise end the array at
    // once.
    EXPECT_EQ(StrToHex(QByteArray("\x00\xff\x1a", 3)), QStringLiteral("00FF1A"));
    EXPECT_EQ(HexToStr(QStringLiteral("00FF1a")), QByteArray("\x00\xff\x1a", 3));
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    EXPECT_EQ(HexToStr(StrToHex(everyByte)), everyByte);
}

TEST(HexToStr, ReadsALoneLastDigitAloneAndRefusesOtherCharacters)
{
    // The pairs are taken from the left, so "ABC" is AB and then C alone, read as 0C and not C0.
    EXPECT_EQ(HexToStr(QStringLiteral("ABC")), QByteArray("\xab\x0c", 2));
    EXPECT_EQ(HexToStr(QString()), QByteArray());
    EXPECT_THROW(HexToStr(QStringLiteral("0G")), EConvertError);
    EXPECT_THROW(HexToStr(QStringLiteral("41 2")), EConvertError);
}

TEST(IPAddress, ConvertsBetweenDottedTextAndSignedNumber)
{
    struct Case
    {
        const char16_t *text;
        quint32 number;
    };
    // A part that is not a number counts as 0 but keeps its place. A fifth part pushes the first
    // one out, so "1.2.3.4.5" gives 02030405. 300 is 0x12C, of which only 2C is left.
    const std::array cases{
        Case{u"192.168.1.10", 0xC0A8010A}, Case{u"10.a.1.2", 0x0A000102}, Case{u"1.2.3.4.5", 0x02030405},
        Case{u"300.0.0.1", 0x2C000001},    Case{u"", 0},                 Case{u"127.0.0.1", 0x7F000001},
    };
    for (const Case &c : cases)
        EXPECT_EQ(static_cast<quint32>(IPAddressToInt(QString::fromUtf16(c.text))), c.number)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(IPAddressToInt(QStringLiteral("192.168.1.10")), -1062731510);
    EXPECT_EQ(IntToIPAddress(-1062731510), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(IntToIPAddress(167772418), QStringLiteral("10.0.1.2"));
}

TEST(IsValidEmail, ChecksNameDomainDotAndCharacters)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    const std::array cases{
        Case{QStringLiteral("a@bc.de"), true},
        Case{QStringLiteral("a@bcd.e"), false},
        Case{QStringLiteral("a@b.cd"), false},
        Case{QStringLiteral("@bc.de"), false},
        Case{QStringLiteral("a@bcdef"), false},
        Case{QStringLiteral("a@b@c.de"), false},
        Case{QStringLiteral("a b@cd.ef"), false},
        Case{QStringLiteral("first.last_1@shop-x.gr"), true},
        Case{QStringLiteral("πωλήσεις@shop.gr"), false},
        Case{QString(56, u'a') + QStringLiteral("@shop.gr"), true},
        Case{QString(57, u'a') + QStringLiteral("@shop.gr"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
}

} // namespace
