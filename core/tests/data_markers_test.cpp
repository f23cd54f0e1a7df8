/*
 * Pins down, as exact strings, how SQL statements are rewritten at their filter and order markers
 * and how numbers and dates become text and are read back. Two parameterized suites share one row
 * type for the markers, and two more feed numbers through a mask or a fixed count of decimals.
 * Strings are compared whole, so a changed space or letter case in a result is a failure.
 */
#include <core/data/displayformat.h>
#include <core/data/sqlmarkers.h>

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

struct MarkerCase
{
    const char *name;
    const char *sql;
    QStringList lines;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarkerCase.
void PrintTo(const MarkerCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterMarkers : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P(FilterMarkers, PutTheConditionAtTheMarker)
{
    const MarkerCase &c = GetParam();
    EXPECT_EQ(ApplyFilterMarkers(QString::fromUtf8(c.sql), c.lines), QString::fromUtf8(c.expected));
}

// What replaces the marker depends on the word before it. After WHERE it becomes "(condition) AND
// ", the brackets keeping an OR inside the condition apart from the rest; the space that followed
// the marker stays, hence two spaces before AF1. Elsewhere it becomes "WHERE condition".
// Upper-casing reaches quoted literals ('t' becomes 'T') but neither the Greek σ nor the inserted
// condition.
INSTANTIATE_TEST_SUITE_P(
    Data, FilterMarkers,
    ::testing::Values(
        MarkerCase{"no_where_before_the_marker", "SELECT * FROM ACCOUNT\n/*FLT1*/", {QStringLiteral("ACC_TYPE = 1")},
                   "SELECT * FROM ACCOUNT\nWHERE ACC_TYPE = 1"},
        MarkerCase{"where_right_before_the_marker", "SELECT * FROM ITEMFEATURE AF1 WHERE /*FLT1*/ AF1.AF_TBNO = 1",
                   {QStringLiteral("AF1.AF_CODE = 'a'")},
                   "SELECT * FROM ITEMFEATURE AF1 WHERE (AF1.AF_CODE = 'a') AND  AF1.AF_TBNO = 1"},
        MarkerCase{"blank_condition_keeps_the_comment", "SELECT * FROM ACCOUNT /*FLT1*/", {QStringLiteral("  ")},
                   "SELECT * FROM ACCOUNT /*FLT1*/"},
        MarkerCase{"statement_upper_cased_ascii_only", "select acc_name from account where /*FLT1*/ acc_flag = 't' and x = 'σ'",
                   {QStringLiteral("acc_id = 5")},
                   "SELECT ACC_NAME FROM ACCOUNT WHERE (acc_id = 5) AND  ACC_FLAG = 'T' AND X = 'σ'"},
        MarkerCase{"two_markers_two_lines", "SELECT * FROM A /*FLT1*/ UNION SELECT * FROM B /*FLT2*/",
                   {QStringLiteral("A1 = 1"), QStringLiteral("B1 = 2")},
                   "SELECT * FROM A WHERE A1 = 1 UNION SELECT * FROM B WHERE B1 = 2"},
        MarkerCase{"marker_number_matches_exactly", "SELECT * FROM A /*FLT12*/", {QStringLiteral("A1 = 1")},
                   "SELECT * FROM A /*FLT12*/"}));

class OrderMarkers : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P(OrderMarkers, PutTheOrderAfterTheMarker)
{
    const MarkerCase &c = GetParam();
    EXPECT_EQ(ApplyOrderMarkers(QString::fromUtf8(c.sql), c.lines), QString::fromUtf8(c.expected));
}

// Unlike a filled filter marker, the order marker stays in the statement, so a later order can
// find it again. The old list after it is replaced up to the line break: " A1, A2 DESC ,A3" gives
// way to "A4 " and ROWS 5 survives.
INSTANTIATE_TEST_SUITE_P(
    Data, OrderMarkers,
    ::testing::Values(
        MarkerCase{"without_order_by", "SELECT * FROM ACCOUNT /*ORD1*/", {QStringLiteral("ACC_NAME")},
                   "SELECT * FROM ACCOUNT ORDER BY /*ORD1*/ACC_NAME"},
        MarkerCase{"replaces_the_list_after_the_marker", "SELECT * FROM ACCOUNT ORDER BY /*ORD1*/ ACC_CODE",
                   {QStringLiteral("ACC_NAME DESC")}, "SELECT * FROM ACCOUNT ORDER BY /*ORD1*/ACC_NAME DESC "},
        MarkerCase{"a_later_order_replaces_a_descending_one", "SELECT * FROM ACCOUNT ORDER BY /*ORD1*/ACC_NAME DESC ",
                   {QStringLiteral("ACC_CODE")}, "SELECT * FROM ACCOUNT ORDER BY /*ORD1*/ACC_CODE "},
        MarkerCase{"a_list_of_several_columns", "SELECT * FROM A ORDER BY /*ORD1*/ A1, A2 DESC ,A3\nROWS 5",
                   {QStringLiteral("A4")}, "SELECT * FROM A ORDER BY /*ORD1*/A4 \nROWS 5"},
        MarkerCase{"blank_order_changes_nothing_but_case", "select * from a order by /*ORD1*/ a1",
                   {QString()}, "SELECT * FROM A ORDER BY /*ORD1*/ A1"}));

// ORDER BY already stands before the marker on the second call, so A1 is swapped for A2 DESC and
// no second ORDER BY is added.
TEST(DataMarkers, OrderAppliedTwiceKeepsOneOrderBy)
{
    const QString once = ApplyOrderMarkers(QStringLiteral("SELECT * FROM A /*ORD1*/"), {QStringLiteral("A1")});
    const QString twice = ApplyOrderMarkers(once, {QStringLiteral("A2 DESC")});
    EXPECT_EQ(twice, QStringLiteral("SELECT * FROM A ORDER BY /*ORD1*/A2 DESC "));
}

struct FloatCase
{
    const char *mask;
    double value;
    const char *expected;
};

class FloatMasks : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(FloatMasks, FormatLikeTheProgram)
{
    const FloatCase &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected)) << c.mask << " " << c.value;
}

// Rounding goes by the decimal value as written: 2.675 is held in binary slightly below that, yet
// must give 2,68. Mask sections split by semicolons serve positive, negative and zero values. -3
// takes the second, which shows no minus of its own, and 0.001 takes the third because it rounds
// to zero in the first.
INSTANTIATE_TEST_SUITE_P(
    Data, FloatMasks,
    ::testing::Values(FloatCase{"0.00", 2.675, "2,68"}, FloatCase{"0.00", 0.285, "0,29"},
                      FloatCase{"###,###,##0.00##", 1234567.5, "1.234.567,50"},
                      FloatCase{"###,###,##0.00##", 0.12345, "0,1235"}, FloatCase{"0.##", 1.5, "1,5"},
                      FloatCase{"0.##", 2.0, "2"}, FloatCase{"0", 0.6, "1"}, FloatCase{"#,##0.00", -1234.5, "-1.234,50"},
                      FloatCase{"0.00", -0.001, "0,00"}, FloatCase{"0.00;(0.00);'μηδέν'", -3, "(3,00)"},
                      FloatCase{"0.00;(0.00);'μηδέν'", 0.001, "μηδέν"}, FloatCase{"0.000", 999.9996, "1000,000"},
                      FloatCase{"#.##", 0.5, ",5"}, FloatCase{"0.00 €", 3, "3,00 €"}, FloatCase{"", 1.5, "1,5"},
                      FloatCase{"000", 7, "007"}, FloatCase{"0.00", 1e-20, "0,00"},
                      FloatCase{"0.0000", 0.00012345, "0,0001"}, FloatCase{"0.0", 9.96, "10,0"},
                      FloatCase{"0", 123456789012345.0, "123456789012345"}, FloatCase{"#,##0", 0.4, "0"}));

struct DecimalsCase
{
    double value;
    int decimals;
    const char *expected;
};

class FixedDecimals : public ::testing::TestWithParam<DecimalsCase>
{
};

// Amounts and quantities that windows write into labels and lists read as the grids
// beside them do: "," before the decimals, "." between thousands.
TEST_P(FixedDecimals, ReadAsTheGridsShowThem)
{
    const DecimalsCase &c = GetParam();
    EXPECT_EQ(FormatDecimals(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.value << " " << c.decimals;
}

// Thousands are grouped without a mask asking for it, so with 0 decimals the point in "12.345"
// separates thousands.
INSTANTIATE_TEST_SUITE_P(
    Data, FixedDecimals,
    ::testing::Values(DecimalsCase{30, 2, "30,00"}, DecimalsCase{1234.5, 2, "1.234,50"},
                      DecimalsCase{-1234.5, 2, "-1.234,50"}, DecimalsCase{2.675, 2, "2,68"},
                      DecimalsCase{1234567.8915, 3, "1.234.567,892"}, DecimalsCase{-1, 3, "-1,000"},
                      DecimalsCase{2.5, 0, "3"}, DecimalsCase{12345, 0, "12.345"}, DecimalsCase{-0.001, 2, "0,00"},
                      DecimalsCase{0, 2, "0,00"}));

TEST(DataFormats, NumbersReadWithEitherDecimalMark)
{
    // A lone point is read as the decimal mark, but points separate thousands when a comma follows
    // or when there are several: "1.234,5" is 1234.5 and "1.234.567" is 1234567. Unreadable text
    // has to give 0 with ok false.
    struct
    {
        const char *text;
        double value;
        bool ok;
    } cases[] = {{"1,5", 1.5, true}, {"1.5", 1.5, true}, {"1.234,5", 1234.5, true}, {" -2 ", -2, true},
                 {"1.234.567", 1234567, true}, {"abc", 0, false}, {"", 0, false}};
    for (const auto &c : cases) {
        bool ok = false;
        const double value = StrToFloat(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(DataFormats, DateMasksAndTheShortDateFormat)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t), QStringLiteral("05/03/2024 14:07:09"));
    // After hh, mm means minutes, otherwise the month: 07 here and 03 in the next mask.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy hh:mm"), t), QStringLiteral("5/3/24 14:07"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy'-'mm"), t), QStringLiteral("2024-03"));
    EXPECT_EQ(DateTimeToStr(t), QStringLiteral("05/03/2024 14:07:09"));
    // At midnight the time part is left out.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2024"));
    bool ok = false;
    EXPECT_EQ(StrToDateTime(QStringLiteral("5/3/2024"), &ok), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToDateTime(QStringLiteral("2024-03-05 14:07"), &ok), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    StrToDateTime(QStringLiteral("31/02/2024"), &ok);
    EXPECT_FALSE(ok);
}

} // namespace
