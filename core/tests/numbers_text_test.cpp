/*
 * Checks how text is recognised as a number, read into a double or an integer and written back,
 * and how one-character flags are written and read. Many of these routines depend on the decimal
 * separator in the program-wide number format, which starts as a comma. Tests that need another
 * separator hold a WithSeparator for the length of a scope, and the rest count on finding the
 * starting format. Most tests walk a table of cases and print the failing input.
 */
#include <core/numbers/EConvertError.h>
#include <core/numbers/NumberFormat.h>
#include <core/numbers/NumberText.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

// Runs a test with the given decimal separator in the program's number format.
class WithSeparator
{
public:
    // Changes the decimal separator alone. The thousand separator stays as it was, so with u'.'
    // both can be the same character.
    explicit WithSeparator(QChar separator)
        : m_saved(ProgramNumberFormat())
    {
        NumberFormat format = m_saved;
        format.decimalSeparator = separator;
        SetProgramNumberFormat(format);
    }
    // Restores the whole format when the scope ends, also when a failed ASSERT or an exception
    // leaves it early.
    ~WithSeparator() { SetProgramNumberFormat(m_saved); }

private:
    NumberFormat m_saved;
};

TEST(NumberFormat, UsesCommaForDecimalsAndPointForThousands)
{
    // Reads the format as the program starts with it, so it also fails if an earlier test in the
    // same process left a changed one behind.
    EXPECT_EQ(ProgramNumberFormat().decimalSeparator, u',');
    EXPECT_EQ(ProgramNumberFormat().thousandSeparator, u'.');
}

TEST(IsNumericText, AcceptsDigitsWithAtMostOneLocaleSeparator)
{
    struct Case
    {
        const char16_t *text;
        bool allowSeparator;
        bool numeric;
    };
    // The point is refused here because the format's separator is the comma. A separator may come
    // first, as in ",5", but empty text, a sign or a trailing blank makes the text not numeric.
    const std::array cases{
        Case{u"12,5", true, true},  Case{u"12,5", false, false}, Case{u"1,2,5", true, false},
        Case{u"", true, false},     Case{u"12.5", true, false},  Case{u"0123", false, true},
        Case{u",5", true, true},    Case{u"-12", true, false},   Case{u"12 ", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNumericText(QString::fromUtf16(c.text), c.allowSeparator), c.numeric)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(IsNumericText, TakesTheCallersSeparatorWhenGiven)
{
    EXPECT_TRUE(IsNumericTextWithSeparator(QStringLiteral("12.5"), true, u'.'));
    EXPECT_FALSE(IsNumericTextWithSeparator(QStringLiteral("12,5"), true, u'.'));
    EXPECT_FALSE(IsNumericTextWithSeparator(QStringLiteral("12.5"), false, u'.'));
}

TEST(IsSignedNumericText, AcceptsALeadingSignAndEitherMarkOnce)
{
    struct Case
    {
        const char16_t *text;
        bool allowSign;
        bool numeric;
    };
    // A comma and a point share one allowance, so "1.2,3" fails. A lone "+" passes although it has
    // no digit, which suits text still being typed. With the sign disallowed the point is refused
    // as well, and only the format's comma is left.
    const std::array cases{
        Case{u"-12.5", true, true}, Case{u".5", true, true},    Case{u"+", true, true},
        Case{u"1-2", true, false},  Case{u"12,5", true, true},  Case{u"1.2,3", true, false},
        Case{u"", true, false},     Case{u"+-1", true, false},  Case{u"1.5-", true, false},
        Case{u"-12", false, false}, Case{u"12,5", false, true}, Case{u"12.5", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSignedNumericText(QString::fromUtf16(c.text), true, c.allowSign), c.numeric)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TextToFloat, ReadsEitherMarkAndGivesZeroForAnythingElse)
{
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        // Made anew on each pass, so the format is restored before the next separator is set; the
        // results must be the same under both.
        const WithSeparator locale(separator);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("-3.5")), -3.5);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("-3,5")), -3.5);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("+7")), 7.0);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral(",25")), 0.25);
        EXPECT_EQ(TextToFloat(QStringLiteral("1.5,2")), 0.0);
        EXPECT_EQ(TextToFloat(QStringLiteral("12a")), 0.0);
        // IsSignedNumericText accepts this text, yet it has no value to read and gives zero. A
        // caller can't tell a refused text from a real 0.
        EXPECT_EQ(TextToFloat(QStringLiteral("+")), 0.0);
        EXPECT_EQ(TextToFloat(QStringLiteral(".")), 0.0);
        EXPECT_EQ(TextToFloat(QString()), 0.0);
        EXPECT_EQ(TextToFloat(QStringLiteral("1e5")), 0.0);
    }
}

TEST(TextToInt, ReadsDigitsOnlyAndRaisesBeyondThirtyTwoBits)
{
    EXPECT_EQ(TextToInt(QStringLiteral("0042")), 42);
    EXPECT_EQ(TextToInt(QStringLiteral("2147483647")), std::numeric_limits<qint32>::max());
    EXPECT_EQ(TextToInt(QStringLiteral("-5")), 0);
    EXPECT_EQ(TextToInt(QStringLiteral("12a")), 0);
    EXPECT_EQ(TextToInt(QStringLiteral("1,5")), 0);
    EXPECT_EQ(TextToInt(QString()), 0);
    // One above the largest 32-bit value. Text with a wrong character gives 0, but digits that are
    // too large raise, and the next line does the same with a number too long even for 64 bits.
    EXPECT_THROW(TextToInt(QStringLiteral("2147483648")), EConvertError);
    EXPECT_THROW(TextToInt(QStringLiteral("123456789012345678901234567890")), EConvertError);
}

TEST(FloatToStrWithSeparator, WritesTheShortestGeneralText)
{
    struct Case
    {
        double value;
        char16_t separator;
        const char16_t *text;
    };
    // At most 15 significant digits are written, which turns 0.1 + 0.2 (0.30000000000000004) into
    // "0.3" and ends 2/3 in a rounded 7. Small values change to an exponent between 0.00001 and
    // 0.000001, and the exponent has neither a plus sign nor leading zeros.
    const std::array cases{
        Case{12.5, u'.', u"12.5"},
        Case{1234, u'.', u"1234"},
        Case{2.5, u',', u"2,5"},
        Case{10, u',', u"10"},
        Case{-3, u'.', u"-3"},
        Case{0.1 + 0.2, u'.', u"0.3"},
        Case{-0.05, u'.', u"-0.05"},
        Case{0.00001, u'.', u"0.00001"},
        Case{0.000001, u'.', u"1E-6"},
        Case{123456789012345.0, u'.', u"123456789012345"},
        Case{1e20, u'.', u"1E20"},
        Case{1.5e-7, u',', u"1,5E-7"},
        Case{2.0 / 3.0, u'.', u"0.666666666666667"},
        Case{0.0, u'.', u"0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStrWithSeparator(c.value, QChar(c.separator)), QString::fromUtf16(c.text)) << c.value;
}

TEST(NormalizeDecimalSeparator, TurnsBothMarksIntoTheLocaleOne)
{
    {
        const WithSeparator locale(u',');
        // Every mark is replaced, not just the first, and the text is not checked: two separators
        // go in and two come out.
        EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("1.5,2")), QStringLiteral("1,5,2"));
    }
    {
        const WithSeparator locale(u'.');
        EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("1,5.2")), QStringLiteral("1.5.2"));
    }
    {
        // With a separator that is neither comma nor point the text stays as it is.
        const WithSeparator locale(u'\'');
        EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("1,5.2")), QStringLiteral("1,5.2"));
    }
}

TEST(FlagChar, WritesTheFlagInTheStyleOfEitherCharacterOfAPair)
{
    struct Case
    {
        bool flag;
        QChar style;
        QChar result;
    };
    // The style only names the pair, so u'N' and u'Y' ask for the same letters. An unknown style,
    // lower case included, gives QChar(0), which is also the false code of the pair 0 and 1.
    const std::array cases{
        Case{true, u'N', u'Y'},         Case{false, u'Y', u'N'},        Case{false, u'T', u'F'},
        Case{true, u'F', u'T'},         Case{true, u'0', u'1'},         Case{false, u'1', u'0'},
        Case{true, QChar(0), QChar(1)}, Case{false, QChar(1), QChar(0)}, Case{true, u't', QChar(0)},
        Case{true, u'X', QChar(0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FlagChar(c.flag, c.style), c.result) << c.flag << " style " << int(c.style.unicode());
}

TEST(FlagValue, ReadsOnlyTheUpperCaseAndDigitTrueCodes)
{
    // Only the first character counts: "Tx" is true, while " T" below is false because of its
    // leading blank.
    for (const QString &text : {QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral("1"), QString(QChar(1)),
                                QStringLiteral("Tx")})
        EXPECT_TRUE(FlagValue(text)) << text.toStdString();
    for (const QString &text : {QStringLiteral("y"), QStringLiteral("t"), QStringLiteral("F"), QStringLiteral("N"),
                                QStringLiteral("0"), QString(QChar(0)), QString(), QStringLiteral(" T")})
        EXPECT_FALSE(FlagValue(text)) << text.toStdString();
}

} // namespace
