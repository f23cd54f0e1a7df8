/*
 * Checks the Greek text routines against fixed input and output pairs. Rows of a table feed one
 * parameterized test, which calls the row's routine through a function pointer, so a new case for
 * a QString-to-QString routine needs just a new row. A separate test sends one mixed string
 * through three UTF-8 encoders and back through the decoder.
 */
#include <core/text/greektext.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TextCase
{
    const char *name;
    QString (*routine)(const QString &);
    QString text;
    QString expected;
};

class GreekTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(GreekTextTest, ConvertsTheText)
{
    EXPECT_EQ(GetParam().routine(GetParam().text), GetParam().expected);
}

// In the capitals rows an accent survives on the first letter of a word, and a word starts at the
// start of the text or after a blank: άλφα gives ΆΛΦΑ, but (άλφα) gives (ΑΛΦΑ).
const TextCase textCases[] = {
    {"CapitalsKeepTheFirstAccentOfEachWord", GreekCapitals, u"άλφα Έψιλον"_s, u"ΆΛΦΑ ΈΨΙΛΟΝ"_s},
    {"CapitalsDropInnerAccents", GreekCapitals, u"αύριο"_s, u"ΑΥΡΙΟ"_s},
    {"CapitalsKeepDialytika", GreekCapitals, u"προϊόν ΐ"_s, u"ΠΡΟΪΟΝ Ϊ"_s},
    {"CapitalsFinalSigma", GreekCapitals, u"ίσως"_s, u"ΊΣΩΣ"_s},
    {"OnlyTheBlankStartsAWord", GreekCapitals, u"(άλφα)-όμικρον"_s, u"(ΑΛΦΑ)-ΟΜΙΚΡΟΝ"_s},
    {"CapitalsLeaveLatin", GreekCapitals, u"abc άλφα"_s, u"abc ΆΛΦΑ"_s},
    {"UpperCaseLatinToo", GreekUpperCase, u"οδός main 12é"_s, u"ΟΔΟΣ MAIN 12é"_s},
    {"HtmlGreekLetters", GreekToHtmlEntities, u"Αά΄ΐΪώ"_s, u"&#x391;&#x3AC;&#x384;&#x390;&#x3AA;&#x3CE;"_s},
    {"HtmlAmpersandAndApostrophe", GreekToHtmlEntities, u"<b>A&B's</b>"_s, u"<b>A&#38;B&#39;s</b>"_s},
    {"HtmlOtherSymbolsCopied", GreekToHtmlEntities, u"€ · « 5"_s, u"€ · « 5"_s},
    {"UrlLowerCaseEscapes", UrlDecodeGreek, u"%ce%a3%ce%b1%cf%82%20%ce%86%cf%8a"_s, u"Σας Άϊ"_s},
    {"UrlPunctuation", UrlDecodeGreek, u"a%3a%2c%28%29"_s, u"a:,()"_s},
    {"UrlUpperCaseEscapesStay", UrlDecodeGreek, u"%CE%A3%3A"_s, u"%CE%A3%3A"_s},
    {"UrlLettersNotDecoded", UrlDecodeGreek, u"%ce%aa%ce%ab%ce%90%ce%b0%c3%a9"_s, u"%ce%aa%ce%ab%ce%90%ce%b0%c3%a9"_s},
};

// The row name becomes the test name suffix, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, GreekTextTest, ::testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GreekUtf8, EveryCharacterBecomesValidUtf8AndBack)
{
    const QString text = u"Άλφα € 5°"_s;
    // fromHex skips the blanks, which here set the characters apart.
    const QByteArray utf8 = QByteArray::fromHex("CE86 CEBB CF86 CEB1 20 E282AC 20 35 C2B0");
    EXPECT_EQ(GreekLettersToUtf8(text), utf8);
    EXPECT_EQ(ConvertToUtf8(text), utf8);
    EXPECT_EQ(Cp1253ToUtf8(text), utf8);
    EXPECT_EQ(Utf8ToGreekLetters(utf8), text);
}

} // namespace
