/*
 * Checks the password meter against fixed figures. The parameterised test turns a UTF-8 literal
 * into a QString, scores it, and compares both the number and the Greek label that the number
 * leads to. Two plain tests then cover the edges of the colour bands and the minimum rules, which
 * are judged apart from the score.
 */
#include <framework/login/PasswordStrength.h>

#include <gtest/gtest.h>

namespace {

struct StrengthCase
{
    const char *name;
    const char *password;
    int strength;
    const char *label;
};

class PasswordStrengthTest : public ::testing::TestWithParam<StrengthCase>
{
};

TEST_P(PasswordStrengthTest, ScoresAndLabelsAsTheMeterShows)
{
    const StrengthCase &c = GetParam();
    const int strength = TPasswordStrength::PasswordStrength(QString::fromUtf8(c.password));
    EXPECT_EQ(strength, c.strength);
    EXPECT_EQ(TPasswordStrength::Level(strength).Label, QString::fromUtf8(c.label));
}

// Some rows are meant to be read in pairs: the blanks and the tab around AaBb1234 leave its 45
// unchanged, while & in place of ! and @ in Aa1!Bb2@Cc lowers 88 to 64. The names from the lambda
// must be unique and alphanumeric for gtest.
INSTANTIATE_TEST_SUITE_P(
    Figures, PasswordStrengthTest,
    ::testing::Values(StrengthCase{"ThreeSmallInOrder", "abc", 1, "Πολύ αδύναμος"},
                      StrengthCase{"DigitsOneToEight", "12345678", 13, "Πολύ αδύναμος"},
                      StrengthCase{"CapitalsAToH", "ABCDEFGH", 1, "Πολύ αδύναμος"},
                      StrengthCase{"TwoPairsThen1234", "AaBb1234", 45, "Αδύναμος"},
                      StrengthCase{"TenMixedNoNeighbours", "Aa1!Bb2@Cc", 88, "Πολύ δυνατός"},
                      StrengthCase{"ThirteenMixedCapped", "aA1!bB2@cC3#d", 100, "Πολύ δυνατός"},
                      StrengthCase{"Empty", "", 1, "Πολύ αδύναμος"},
                      StrengthCase{"BlanksAtEndsIgnored", "  AaBb1234\t", 45, "Αδύναμος"},
                      StrengthCase{"AmpersandIsNoSymbol", "Aa1&Bb2&Cc", 64, "Καλός"}),
    [](const ::testing::TestParamInfo<StrengthCase> &info) { return std::string(info.param.name); });

// Both ends of each band are listed, so a limit moved by one fails: 20 is still red and 21 is
// already orange.
TEST(PasswordStrengthLevel, BoundariesAndColours)
{
    struct
    {
        int strength;
        QRgb colour;
    } const cases[] = {{1, 0xFF0000},  {20, 0xFF0000}, {21, 0xFB4F04}, {49, 0xFB4F04}, {50, 0xA2C124},
                       {65, 0xA2C124}, {66, 0x008000}, {80, 0x008000}, {81, 0x0062BB}, {100, 0x0062BB}};
    // rgb() reports an opaque alpha byte, so the mask leaves only red, green and blue to compare.
    for (const auto &c : cases)
        EXPECT_EQ(TPasswordStrength::Level(c.strength).Colour.rgb() & 0xFFFFFF, c.colour) << c.strength;
}

TEST(PasswordMinimumRules, LengthDigitLatinLetterAndNoGreek)
{
    struct
    {
        const char *password;
        bool meets;
    } const cases[] = {
        {"abcdefgh", false},  // no digit
        {"12345678", false},  // no letter
        {"abcdef1", false},   // seven characters
        {"abcdefg1", true},
        {"abcdef1λ", false},  // a Greek letter
        {" abcd12 ", true},   // blanks count and are allowed
        {"Ab1&%*~x", true},   // symbols are neither required nor checked
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPasswordStrength::MeetsMinimumRules(QString::fromUtf8(c.password)), c.meets) << c.password;
}

} // namespace
