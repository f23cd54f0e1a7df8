/*
 * Checks the helpers that turn the text of a partner's file into values: numbers, bounded text
 * fields and the bytes of the whole file. A parameterized suite runs a table of number texts
 * through ReadPartnerNumber, which reports a refusal in its result, and RequirePartnerNumber,
 * which throws ERefusedField for the same text. Two plain tests cover text fields with the wording
 * of a refused line, and the choice of encoding. Messages are compared literally, so new wording
 * in the helpers has to be matched here.
 */
#include <partners/ordering/PartnerFileFields.h>

#include <core/text/codepages.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A row expects either a value or a refusal: an accepted text has an empty refusal, a refused one
// has nullopt as its value. The name becomes the suffix of the test's name, so it must be unique
// and free of spaces and punctuation.
struct NumberCase
{
    const char *name;
    const char *text;
    TPartnerNumberRule rule;
    std::optional<double> value;
    const char *refusal;
};

TPartnerNumberRule Rule(bool thousands, bool sign, bool emptyIsZero, int digits)
{
    TPartnerNumberRule rule;
    rule.ThousandsDots = thousands;
    rule.AllowSign = sign;
    rule.EmptyIsZero = emptyIsZero;
    rule.IntegerDigits = digits;
    return rule;
}

class PartnerNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(PartnerNumberTest, ReadsOrRefusesWithTheReason)
{
    const NumberCase &c = GetParam();
    const TPartnerNumber number = ReadPartnerNumber(QString::fromUtf8(c.text), c.rule);
    EXPECT_EQ(number.Value, c.value);
    EXPECT_EQ(number.Refusal, QString::fromUtf8(c.refusal));
    // Asks whether a value is expected, not whether it is non-zero, so EmptyAsZero with its 0
    // takes the accepting branch.
    if (c.value)
        EXPECT_DOUBLE_EQ(
            RequirePartnerNumber(QString::fromUtf8(c.text), c.rule, QStringLiteral("9")), *c.value);
    else
        EXPECT_THROW(
            RequirePartnerNumber(QString::fromUtf8(c.text), c.rule, QStringLiteral("9")), ERefusedField);
}

const TPartnerNumberRule Plain = Rule(false, false, false, 9);
const TPartnerNumberRule Ok = Rule(true, true, false, 9);
const TPartnerNumberRule Optional = Rule(false, false, true, 5);

// The rule decides the outcome: 1.234,5 is refused under Plain but gives 1234.5 under Ok, where
// dots group thousands. Leading zeros don't use up the digit limit: 000000000123456789,5 has nine
// integer digits that count and passes, 1234567890 has ten and is out of range.
INSTANTIATE_TEST_SUITE_P(Cases, PartnerNumberTest,
    ::testing::Values(NumberCase { "Comma", "1,5", Plain, 1.5, "" },
        NumberCase { "Point", " 1.5 ", Plain, 1.5, "" }, NumberCase { "Whole", "42", Plain, 42, "" },
        NumberCase { "MarkFirst", ",5", Plain, 0.5, "" },
        NumberCase { "Empty", "", Plain, std::nullopt, "κενό πεδίο" },
        NumberCase { "Blank", "   ", Plain, std::nullopt, "κενό πεδίο" },
        NumberCase { "EmptyAsZero", "", Optional, 0, "" },
        NumberCase { "Negative", "-5", Plain, std::nullopt, "αρνητικός αριθμός «-5»" },
        NumberCase { "PlusWithoutSigns", "+5", Plain, std::nullopt, "δεν είναι αριθμός «+5»" },
        NumberCase { "Exponent", "1e308", Plain, std::nullopt, "δεν είναι αριθμός «1e308»" },
        NumberCase { "Infinity", "inf", Plain, std::nullopt, "δεν είναι αριθμός «inf»" },
        NumberCase { "TwoMarks", "1.234,5", Plain, std::nullopt, "δεν είναι αριθμός «1.234,5»" },
        NumberCase { "MarkOnly", ".", Plain, std::nullopt, "δεν είναι αριθμός «.»" },
        NumberCase { "Twenty", "12345678901234567890", Plain, std::nullopt,
            "αριθμός εκτός ορίων «12345678901234567890»" },
        NumberCase { "LeadingZerosDoNotCount", "000000000123456789,5", Plain, 123456789.5, "" },
        NumberCase { "TenDigits", "1234567890", Plain, std::nullopt, "αριθμός εκτός ορίων «1234567890»" },
        NumberCase { "SixOfFive", "123456", Optional, std::nullopt, "αριθμός εκτός ορίων «123456»" },
        NumberCase { "Thousands", "1.234,5", Ok, 1234.5, "" },
        NumberCase { "SignedThousands", "-2,25", Ok, -2.25, "" },
        NumberCase { "ThousandsOverflow", "99.999.999.999.999.999.999,000", Ok, std::nullopt,
            "αριθμός εκτός ορίων «99.999.999.999.999.999.999,000»" },
        NumberCase { "SignOnly", "-", Ok, std::nullopt, "δεν είναι αριθμός «-»" }),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.name); });

TEST(PartnerTextFields, TheDatabaseCodePageAndTheColumnWidthBoundATextField)
{
    EXPECT_TRUE(FitsWindowsGreek(QStringLiteral("Ελαιόλαδο «Κρήτης» 1lt €")));
    EXPECT_FALSE(FitsWindowsGreek(QStringLiteral("Масло")));
    EXPECT_FALSE(FitsWindowsGreek(QString(QChar::ReplacementCharacter)));
    EXPECT_NO_THROW(RequirePartnerText(QStringLiteral("ΤΙΠ-Α-1"), 20, QStringLiteral("8")));
    try {
        RequirePartnerText(QStringLiteral("123456789012345678901"), 20, QStringLiteral("8"));
        // Reached only if 21 characters were accepted for a width of 20; without it the test would
        // pass when nothing is thrown.
        ADD_FAILURE() << "a text longer than its column";
    } catch (const ERefusedField &refused) {
        EXPECT_EQ(refused.Field, QStringLiteral("8"));
        EXPECT_EQ(refused.Refusal, QStringLiteral("πάνω από 20 χαρακτήρες"));
    }
    EXPECT_THROW(RequirePartnerText(QStringLiteral("Масло"), 20, QStringLiteral("14")), ERefusedField);
    EXPECT_EQ(RefusedLineText(QStringLiteral("ago12"), 3, QStringLiteral("16"), QStringLiteral("κενό πεδίο")),
        QStringLiteral("Αρχείο ago12, γραμμή 3, πεδίο 16: κενό πεδίο. Η γραμμή δεν καταχωρήθηκε."));
}

TEST(PartnerTextFields, AFileIsReadAsUtf8WhenItIsValidUtf8ElseAsWindowsGreek)
{
    const QString greek = QStringLiteral("0001 ΖΑΧΑΡΗ λευκή\r\n");
    EXPECT_EQ(DecodePartnerFile(greek.toUtf8()), greek);
    EXPECT_EQ(DecodePartnerFile(QByteArray("\xEF\xBB\xBF") + greek.toUtf8()), greek)
        << "a byte-order mark goes";
    // These bytes are not valid UTF-8, which is what leads to the Windows Greek reading; the plain
    // ASCII below is the same in both encodings.
    EXPECT_EQ(DecodePartnerFile(ConvertCodePage(greek, CodePageWindowsGreek)), greek);
    EXPECT_EQ(DecodePartnerFile(QByteArray("plain ascii")), QStringLiteral("plain ascii"));
}

} // namespace
