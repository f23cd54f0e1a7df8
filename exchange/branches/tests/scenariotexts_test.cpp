/*
 * Tests the conversions between a scenario's settings and the texts they are stored as: check
 * boxes as letters, filters as one separated text, and series codes as an SQL condition. The
 * filter conversions are checked in both directions, since what is written must read back as the
 * same values.
 */
#include <exchange/branches/ScenarioTexts.h>

#include <gtest/gtest.h>

namespace {

TEST(ScenarioTexts, CheckLettersSetOnlyTheBoxesThatHaveOne)
{
    EXPECT_EQ(ScenarioCheckText({true, false, true}), QStringLiteral("TFT"));
    // The starting states are the opposite of the letters in the first two places, so both letters
    // have a visible effect: F,T becomes T,F.
    QList<bool> boxes{false, true, true, true};
    ApplyScenarioCheckText(QStringLiteral("TF"), boxes);
    EXPECT_EQ(boxes, (QList<bool>{true, false, true, true})) << "a box without a letter keeps its state";
}

// Every row ends with character 30, the last one too, so an empty row still leaves its mark and
// keeps its place. Asking for more rows than were stored, 5 against 3, fills up with empty ones.
TEST(ScenarioTexts, FiltersComeBackUnchangedRowByRow)
{
    const QStringList filters{QStringLiteral(" AND DS_CODE IN ('Α')"), QString(), QStringLiteral("x")};
    const QString text = ScenarioFilterText(filters);
    EXPECT_EQ(text, QStringLiteral(" AND DS_CODE IN ('Α')") + QChar(30) + QChar(30) + QStringLiteral("x") + QChar(30));
    EXPECT_EQ(ScenarioFilters(text, 3), filters);
    EXPECT_EQ(ScenarioFilters(text, 5), (filters + QStringList{QString(), QString()}));
}

struct SeriesCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QStringList codes;
    QString filter;
};

class SeriesFilter : public testing::TestWithParam<SeriesCase>
{
};

// The stored filter is what the series dialog writes, and reads back the codes it was made of.
TEST_P(SeriesFilter, BuildsAndReadsBack)
{
    const SeriesCase &c = GetParam();
    EXPECT_EQ(BuildSeriesFilter(c.codes), c.filter);
    EXPECT_EQ(ParseSeriesFilter(c.filter), c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SeriesFilter,
    testing::Values(SeriesCase{"none", {}, QString()},
                    SeriesCase{"one", {QStringLiteral("ΤΔΑ")}, QStringLiteral(" AND DS_CODE IN ('ΤΔΑ')")},
                    SeriesCase{"two", {QStringLiteral("A1"), QStringLiteral("B2")},
                               QStringLiteral(" AND DS_CODE IN ('A1','B2')")},
                    // A quote in a code stays inside its literal: the condition cannot be broken open.
                    SeriesCase{"quote", {QStringLiteral("O'R"), QStringLiteral("X")},
                               QStringLiteral(" AND DS_CODE IN ('O''R','X')")},
                    SeriesCase{"comma", {QStringLiteral("A,B")}, QStringLiteral(" AND DS_CODE IN ('A,B')")}),
    [](const testing::TestParamInfo<SeriesCase> &info) { return std::string(info.param.name); });

// The blank after the comma is not part of the code: the second one reads as B2.
TEST(ScenarioTexts, SeriesFilterOfOlderSitesWithoutQuotesIsRead)
{
    EXPECT_EQ(ParseSeriesFilter(QStringLiteral(" AND DS_CODE IN (A1, B2)")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
}

} // namespace
