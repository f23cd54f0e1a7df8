/*
 * Checks the conversion between Unicode text and the single-byte Greek encodings, each chosen by a
 * numeric id. The conversion is tested in both directions: text to bytes against a table of
 * expected results, and bytes back to text, including round trips. The letter tables behind it are
 * checked as well, for their length, for pairs of ids that share one table, and for capitals-only
 * tables matching their full counterparts.
 */
#include <core/text/codepages.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct EncodeCase
{
    const char *name;
    QString text;
    int target;
    QByteArray expected;
};

class ConvertCodePageTest : public ::testing::TestWithParam<EncodeCase>
{
};

// Both sides are turned into spaced hex, so a failure prints readable byte values instead of raw
// characters.
TEST_P(ConvertCodePageTest, GivesTheDeviceBytes)
{
    EXPECT_EQ(ConvertCodePage(GetParam().text, GetParam().target).toHex(' '), GetParam().expected.toHex(' '));
}

const QString alpha = u"Άλφα 12"_s;

// fromHex skips the blanks in the strings, which only group the bytes. Id 11 replaces a letter by
// the Latin one at the same place in the alphabet: Λ is the 11th and becomes K, Φ the 21st and
// becomes U, so the sample reads AKUA. Ids without a table, 17, 20 and -1, give the same bytes as
// id 2.
const EncodeCase encodeCases[] = {
    {"DosGreek", alpha, 0, QByteArray::fromHex("EAA2AD98203132")},
    {"WindowsGreek", alpha, 2, QByteArray::fromHex("A2EBF6E1203132")},
    {"Cd5220LatinLookAlikes", alpha, 4, QByteArray::fromHex("41CBD641203132")},
    {"Transliteration", alpha, 16, "ALFA 12"},
    {"GreekKeyboard", alpha, 19, "ALFA 12"},
    {"AlphabetPlace", alpha, 11, "AKUA 12"},
    {"NoTableLeavesTheText", alpha, 17, QByteArray::fromHex("A2EBF6E1203132")},
    {"IdPastTheTables", alpha, 20, QByteArray::fromHex("A2EBF6E1203132")},
    {"NegativeId", alpha, -1, QByteArray::fromHex("A2EBF6E1203132")},
    {"DosGreekWithoutIotaWithBoth", u"ΐΰϊϋ"_s, 0, QByteArray::fromHex("E4E8E4E8")},
    {"DosCapitals", u"άλφα ΐ"_s, 1, QByteArray::fromHex("808A9480 20 88")},
    {"WindowsCapitalsKeepAccents", u"άέϊΐΰς"_s, 3, QByteArray::fromHex("A2B8DADADBD3")},
    {"Sdl216", alpha, 5, QByteArray::fromHex("C1CBD6C1203132")},
    {"Dos869Dialytika", u"ΪΫϊϋΐΰ"_s, 6, QByteArray::fromHex("9196A0FBA0FB")},
    {"Dos869Alt", u"Ϊ"_s, 8, QByteArray::fromHex("91")},
    {"Dos869Capitals", u"άΩ"_s, 7, QByteArray::fromHex("A4D5")},
    {"Ld220", u"Άβχγ"_s, 10, QByteArray::fromHex("414258 82")},
    {"Ld220Alt", u"Άβχγ"_s, 18, QByteArray::fromHex("41425882")},
    {"AlphabetPlaceOmegaAndUpsilon", u"ΩΥϋ"_s, 11, "XTT"},
    {"ScaleDp500", u"ΓΔΘΛΞΠΣΦΨΩαβ"_s, 12, QByteArray::fromHex("92939495969798999A9B4142")},
    {"Mustek", u"ΓΔΘΛΞΠΣΦΨΩΏώκ"_s, 13, QByteArray::fromHex("DBB3B6E1F6E2BFBD9DBEBEBE4B")},
    {"PartnerKeepsSmallLetters", u"Αβχγ"_s, 14, QByteArray::fromHex("41 99 AE 9A")},
    {"PartnerAccentedLettersLoseTheirAccent", u"ΆΈάέΪϋΰ"_s, 14, QByteArray::fromHex("41 84 98 9C 88 AC AC")},
    {"PosiflexCapitals", u"ΑΓΔΘΛΞΠΣΦΨΩ"_s, 15, QByteArray::fromHex("41 D4 20 D6 D7 D8 D9 DA DC DD DE")},
    {"PosiflexSmallLetters", u"ασςω"_s, 15, QByteArray::fromHex("E1 F2 F3 F9")},
    {"PosiflexAccentedLettersLoseTheirAccent", u"Άάϊ"_s, 15, QByteArray::fromHex("41 E1 E9")},
    {"TransliterationOmega", u"ώΏΘΞΨ"_s, 16, "WW8XY"},
    {"GreekKeyboardOmega", u"ΘΞΨΩώ"_s, 19, "UJCVV"},
    {"ControlCodesPass", u"\x1B@\r\n"_s, 0, "\x1B@\r\n"},
    {"SymbolsTake737Codes", u"°€"_s, 0, QByteArray::fromHex("F83F")},
    {"SymbolsTake1253Codes", u"°€«"_s, 2, QByteArray::fromHex("B080AB")},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConvertCodePageTest, ::testing::ValuesIn(encodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The order of the table entries: 24 capitals, 25 small letters with σ before ς, 7 accented
// capitals, 7 accented small letters and 6 with dialytika, 69 in all. Reordering it breaks the
// comparisons below.
const QString letters = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωΆΈΉΊΌΎΏάέήίόύώΪΫϊϋΐΰ"_s;

TEST(CodePageTable, WindowsGreekIsTheLettersInCodePage1253)
{
    // The bytes follow the order of the letters, not of the code page, hence f3 for σ ahead of f2
    // for ς.
    EXPECT_EQ(CodePageTable(2).toHex(),
              QByteArray("c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d3d4d5d6d7d8d9e1e2e3e4e5e6"
                         "e7e8e9eaebecedeeeff0f1f3f2f4f5f6f7f8f9a2b8b9babcbebfdcdddedf"
                         "fcfdfedadbfafbc0e0"));
}

TEST(CodePageTable, EveryIdButSeventeenHasSixtyNineLetters)
{
    for (int id = 0; id < 20; ++id)
        EXPECT_EQ(CodePageTable(id).size(), id == 17 ? 0 : 69) << id;
    // Ids just outside 0 to 19 must give an empty table.
    EXPECT_TRUE(CodePageTable(20).isEmpty());
    EXPECT_TRUE(CodePageTable(-1).isEmpty());
    EXPECT_EQ(CodePageTable(6), CodePageTable(8));
    EXPECT_EQ(CodePageTable(7), CodePageTable(9));
    EXPECT_EQ(CodePageTable(10), CodePageTable(18));
}

TEST(CodePageTable, CapitalsOnlyTablesGiveTheCapitalsOfTheirFullTable)
{
    // Matches the letters position by position: σ and ς both map to Σ, and the last six become Ι
    // and Υ in turn.
    const QString capitals = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
                             u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΣΤΥΦΧΨΩ"
                             u"ΑΕΗΙΟΥΩΑΕΗΙΟΥΩΙΥΙΥΙΥ"_s;
    // A slip in either string would shift every later pair, so the lengths are compared first.
    ASSERT_EQ(capitals.size(), letters.size());
    EXPECT_EQ(ConvertCodePage(letters, 1), ConvertCodePage(capitals, 0));
    EXPECT_EQ(ConvertCodePage(letters, 5), ConvertCodePage(capitals, 2));
    EXPECT_EQ(ConvertCodePage(letters, 7), ConvertCodePage(capitals, 6));
}

TEST(ConvertCodePage, DeviceBytesReadBackAsText)
{
    EXPECT_EQ(ConvertCodePage(QByteArray::fromHex("EAA2AD98203132"), 0), alpha);
    EXPECT_EQ(ConvertCodePage(QByteArray::fromHex("A2EBF6E1203132"), 2), alpha);
    // Only id 2 gives back all 69 letters; for 0 and 6 the last two return without their accent.
    for (const int id : {0, 2, 6}) {
        const QString roundTrip = ConvertCodePage(ConvertCodePage(letters, id), id);
        // 737 and 869 print ΐ and ΰ as ϊ and ϋ.
        EXPECT_EQ(roundTrip, id == 2 ? letters : letters.chopped(2) + u"ϊϋ") << id;
    }
    // Capitals-only tables read back as capitals, Latin tables as Greek letters.
    EXPECT_EQ(ConvertCodePage(ConvertCodePage(u"άλφα"_s, 1), 1), u"ΑΛΦΑ"_s);
    // Decoding goes by the table's letters, so the Latin F comes back as Φ.
    EXPECT_EQ(ConvertCodePage(QByteArray("ALFA 12"), 16), u"ΑΛΦΑ 12"_s);
    // The length is passed explicitly; the two bytes cover a symbol and a letter.
    EXPECT_EQ(ConvertCodePage(QByteArray("\xF8\xE1", 2), 0), u"°ά"_s);
    // The blank stays a blank even where a display table uses it for a letter.
    EXPECT_EQ(ConvertCodePage(QByteArray("A \xD4"), 15), u"Α Γ"_s);
}

} // namespace
