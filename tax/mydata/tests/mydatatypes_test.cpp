/*
 * Pins the text forms that the myDATA value helpers write and read (amounts, flags, dates, times
 * and the indented view of a document) by calling free functions on literal values, with no state
 * shared between the tests.
 */
#include <tax/mydata/MyDataTypes.h>

#include <gtest/gtest.h>

TEST(MyDataValues, FloatToXmlHasTwoDecimalsAndAPoint)
{
    // Whole numbers still get both decimals, 12.345 rounds up to 12.35, and 1234567.80 carries no
    // thousands separator.
    const std::pair<double, const char *> cases[] = {
        {5, "5.00"}, {0, "0.00"}, {-1.5, "-1.50"}, {-3, "-3.00"}, {12.345, "12.35"}, {1234567.8, "1234567.80"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FloatToXml(value), QLatin1String(text)) << value;
}

TEST(MyDataValues, XmlToFloatReadsThePointAndTakesEmptyAsZero)
{
    // A null text reads as 0 and is no error, so an element absent from an answer counts as a zero
    // amount.
    EXPECT_EQ(XmlToFloat(QString()), 0.0);
    EXPECT_EQ(XmlToFloat(QStringLiteral("12.50")), 12.5);
    EXPECT_EQ(XmlToFloat(QStringLiteral("-3.25")), -3.25);
}

TEST(MyDataValues, BoolToXmlIsTrueOnlyForT)
{
    EXPECT_EQ(BoolToXml(QStringLiteral("T")), QLatin1String("true"));
    EXPECT_EQ(BoolToXml(QStringLiteral("F")), QLatin1String("false"));
    EXPECT_EQ(BoolToXml(QString()), QLatin1String("false"));
}

TEST(MyDataValues, DatesAndTimes)
{
    EXPECT_EQ(DateToXml(QDate(2021, 1, 5)), QLatin1String("2021-01-05"));
    EXPECT_EQ(TimeToXml(QTime(9, 5, 7)), QLatin1String("09:05:07.00"));

    // A time after the date is dropped. Day and month need two digits, so "2021-1-5" gives a null
    // date like the empty and the non-numeric text.
    const std::pair<const char *, QDate> dates[] = {
        {"2021-01-15", QDate(2021, 1, 15)},
        {"2021-01-15T10:30:00", QDate(2021, 1, 15)},
        {"2021-1-5", QDate()},
        {"", QDate()},
        {"abcd-ef-gh", QDate()},
    };
    for (const auto &[text, date] : dates)
        EXPECT_EQ(XmlToDate(QLatin1String(text)), date) << text;

    EXPECT_EQ(XmlDateToDisplay(QStringLiteral("2021-01-15")), QLatin1String("15/01/2021"));
    EXPECT_EQ(XmlDateToDisplay(QStringLiteral("2021-01-15T10:30:00")), QLatin1String("15/01/2021"));
    // A text that XmlToDate would not accept is shown as it came, not blanked.
    EXPECT_EQ(XmlDateToDisplay(QStringLiteral("2021-1-5")), QLatin1String("2021-1-5"));
}

TEST(MyDataPrettyPrint, OneTagALineIndentedByLevel)
{
    // <a> opens level 1, so <b> gets 1 x 3 spaces, and </a> falls back to level 0. The last line
    // ends in CR LF too.
    EXPECT_EQ(PrettyPrintXml(QStringLiteral("<a><b>1</b></a>"), 3), QLatin1String("<a>\r\n   <b>1</b>\r\n</a>\r\n"));
    EXPECT_EQ(PrettyPrintXml(QString(), 3), QString());
    // The declaration raises the level (no "/"), the root with URIs does not,
    // a self-closed element stays at its level, and a level below 0 indents nothing.
    EXPECT_EQ(PrettyPrintXml(QStringLiteral("<?xml version=\"1.0\"?><r xmlns=\"http://x/y\"><c/><d>2</d></r>\r\n"), 2),
              QLatin1String("<?xml version=\"1.0\"?>\r\n  <r xmlns=\"http://x/y\">\r\n  <c/>\r\n  <d>2</d>\r\n"
                            "</r>\r\n"));
    EXPECT_EQ(PrettyPrintXml(QStringLiteral("</a></b>"), 3), QLatin1String("</a>\r\n</b>\r\n"));
}
