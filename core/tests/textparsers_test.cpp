/*
 * Tests the CSV, tag and date parsers, mostly through tables of input and expected result. The CSV
 * and tag readers take a position by reference and move it on, so that repeated calls walk through
 * one text; the tests therefore check the position as well as the value. Each CSV case also runs
 * through the in-place reader, which must agree with the general one or decline the field.
 */
#include <core/text/textparsers.h>

#include <gtest/gtest.h>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// One call of NextCsvToken with what it must leave behind. A null separator acts as the comma in
// these cases, and end is the position after the call, normally just behind the separator.
struct CsvCase
{
    const char *name;
    QString line;
    QChar separator;
    qsizetype start;
    bool found;
    QString field;
    qsizetype end;
};

class NextCsvTokenTest : public ::testing::TestWithParam<CsvCase>
{
};

TEST_P(NextCsvTokenTest, ReadsOneField)
{
    const CsvCase &c = GetParam();
    qsizetype pos = c.start;
    // Filled beforehand to show that the routine overwrites it even when it finds nothing.
    QString field = u"stale"_s;
    EXPECT_EQ(NextCsvToken(pos, c.line, field, c.separator), c.found);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(pos, c.end);

    // Read in place, a field without quote characters is the same; one with them is left to NextCsvToken.
    qsizetype plainPos = c.start;
    const std::optional<QStringView> plain = NextPlainCsvToken(plainPos, c.line, c.separator);
    // The stretch the general reader consumed decides the expectation: for the quoted case, start
    // 2 and end 8 cut out "b,c" with its quotes and comma, so the in-place reader has to decline.
    const QString read = c.line.mid(c.start, c.end - c.start);
    if (read.contains(u'"') || read.contains(u'\'')) {
        EXPECT_FALSE(plain.has_value());
    } else {
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(plain->toString(), c.field);
        EXPECT_EQ(plainPos, c.end);
    }
}

// In the first line the quoted field starts at 2 and its separator is at 7, so reading goes on at
// 8. An empty field reports false but still moves the position, whereas a carriage return at the
// start leaves it at 0. At a line end only the carriage return is consumed, so abc ends at 4.
const CsvCase csvCases[] = {
    {"PlainField", u"a,\"b,c\",d"_s, QChar(), 0, true, u"a"_s, 2},
    {"QuotedFieldKeepsItsComma", u"a,\"b,c\",d"_s, QChar(), 2, true, u"b,c"_s, 8},
    {"LastField", u"a,\"b,c\",d"_s, QChar(), 8, true, u"d"_s, 9},
    {"TwoSeparatorsInARow", u"a,,b"_s, QChar(), 2, false, QString(), 3},
    {"LineStartingWithCarriageReturn", u"\r\nabc"_s, QChar(), 0, false, QString(), 0},
    {"LineEndEndsTheField", u"abc\r\nxyz"_s, QChar(), 0, true, u"abc"_s, 4},
    {"LineEndEndsAQuotedField", u"\"ab\ncd\""_s, QChar(), 0, true, u"ab"_s, 4},
    {"BlanksAroundAreTrimmed", u"  x  ;y"_s, u';', 0, true, u"x"_s, 6},
    {"ApostropheQuoting", u"'a;b'c;d"_s, u';', 0, true, u"a;bc"_s, 7},
    {"QuoteOfTheOtherKindIsDropped", u"\"O'Neil\",1"_s, QChar(), 0, true, u"ONeil"_s, 9},
    {"BlankLine", u"   "_s, QChar(), 0, false, QString(), 3},
    {"PastTheEnd", u"a"_s, QChar(), 1, false, QString(), 1},
    {"TabSeparatedGreek", u"Κωδ\tΠεριγραφή\t"_s, u'\t', 4, true, u"Περιγραφή"_s, 14},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, NextCsvTokenTest, ::testing::ValuesIn(csvCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NextCsvToken, ReadsAWholeLineFieldByField)
{
    const QString line = u"1;ΑΒΓ;\"x;y\";;5\r\n"_s;
    qsizetype pos = 0;
    QStringList fields;
    QString field;
    for (int i = 0; i < 5; ++i) {
        // The result is ignored on purpose: the empty fourth field reports false, and stopping
        // there would lose the 5.
        NextCsvToken(pos, line, field, u';');
        fields << field;
    }
    EXPECT_EQ(fields, (QStringList{u"1"_s, u"ΑΒΓ"_s, u"x;y"_s, QString(), u"5"_s}));
    EXPECT_FALSE(NextCsvToken(pos, line, field, u';'));
}

TEST(ExtractBetweenTags, FindsTheValueIgnoringLatinCase)
{
    const QString text = u"xx<Val>  12 </val>yy<VAL>7</VAL>"_s;
    qsizetype pos = 0;
    QString value;
    ASSERT_TRUE(ExtractBetweenTags(pos, text, value, u"<VAL>"_s, u"</VAL>"_s));
    EXPECT_EQ(value, u"12"_s);
    // The position stops at the closing tag, not behind it. The next call can start there because
    // it looks for an opening tag first.
    EXPECT_EQ(pos, text.indexOf(u"</val>"_s));
    ASSERT_TRUE(ExtractBetweenTags(pos, text, value, u"<val>"_s, u"</val>"_s));
    EXPECT_EQ(value, u"7"_s);
    EXPECT_EQ(pos, text.lastIndexOf(u"</VAL>"_s));
}

TEST(ExtractBetweenTags, ReportsMissingTagsAndEmptyValues)
{
    QString value;
    qsizetype pos = 0;
    // Without a closing tag the rest of the text comes back untrimmed and the position goes to the
    // end, 7, although the result is false.
    EXPECT_FALSE(ExtractBetweenTags(pos, u"a<T> 5 "_s, value, u"<T>"_s, u"</T>"_s));
    EXPECT_EQ(value, u" 5 "_s);
    EXPECT_EQ(pos, 7);

    pos = 1;
    // Without the opening tag the value is emptied and the position stays.
    EXPECT_FALSE(ExtractBetweenTags(pos, u"a<T>5</T>"_s, value, u"<X>"_s, u"</X>"_s));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(pos, 1);

    pos = 0;
    // A value of blanks counts as empty, yet the position still moves to the closing tag at 5.
    EXPECT_FALSE(ExtractBetweenTags(pos, u"<T>  </T>"_s, value, u"<T>"_s, u"</T>"_s));
    EXPECT_EQ(pos, 5);

    pos = 0;
    EXPECT_FALSE(ExtractBetweenTags(pos, u"<T>5</T>"_s, value, QString(), u"</T>"_s));
    EXPECT_EQ(pos, 0);
}

// An invalid expected value means that the text must be rejected.
struct DateCase
{
    const char *name;
    QString text;
    QDateTime expected;
};

class ParseDateTimeTextTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ParseDateTimeTextTest, ReadsTheTypedDate)
{
    const QDateTime parsed = ParseDateTimeText(GetParam().text);
    EXPECT_EQ(parsed, GetParam().expected) << parsed.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(parsed.isValid(), GetParam().expected.isValid());
}

// Has to be defined before dateCases, which is initialised from it.
const QDate firstFeb2024(2024, 2, 1);

// The day comes before the month, and parts of one digit are accepted. Two-digit years turn at 50:
// 49 gives 2049 and 75 gives 1975. In the case with twelve digits, 010224090500 is read as 9:05:00
// and the trailing 123 is dropped.
const DateCase dateCases[] = {
    {"OneDigitDayAndMonth", u"1/2/2024"_s, QDateTime(firstFeb2024, QTime(0, 0))},
    {"DigitsOnly", u"01022024"_s, QDateTime(firstFeb2024, QTime(0, 0))},
    {"DotsAndShortYear", u"01.02.24"_s, QDateTime(firstFeb2024, QTime(0, 0))},
    {"ShortTime", u"01/02/24 9:05"_s, QDateTime(firstFeb2024, QTime(9, 5))},
    {"FourDigitYearWithTime", u"01/02/2024 9:05"_s, QDateTime(firstFeb2024, QTime(9, 5))},
    {"DashesAndOneDigitParts", u"1-2-24 13:5:07"_s, QDateTime(firstFeb2024, QTime(13, 5, 7))},
    {"BlanksAround", u"  01 02 24  "_s, QDateTime(firstFeb2024, QTime(0, 0))},
    {"TimeWithoutColons", u"010224 090510"_s, QDateTime(firstFeb2024, QTime(9, 5, 10))},
    {"YearFromFiftyIsLastCentury", u"01/02/75"_s, QDateTime(QDate(1975, 2, 1), QTime(0, 0))},
    {"YearBelowFiftyIsThisCentury", u"01/02/49"_s, QDateTime(QDate(2049, 2, 1), QTime(0, 0))},
    {"OnlyTheFirstTwelveDigitsCount", u"01/02/24 09:05:00 123"_s, QDateTime(firstFeb2024, QTime(9, 5))},
    {"LetterGivesNothing", u"01/0A/24"_s, QDateTime()},
    {"WordGivesNothing", u"αύριο"_s, QDateTime()},
    {"EmptyGivesNothing", QString(), QDateTime()},
    {"NoSuchDay", u"31/02/24"_s, QDateTime()},
    {"NoSuchHour", u"01/02/24 25:00"_s, QDateTime()},
    {"WrongSeparator", u"01:02:24"_s, QDateTime()},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseDateTimeTextTest, ::testing::ValuesIn(dateCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
