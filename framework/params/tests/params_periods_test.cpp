/*
 * Checks how accounting months and commercial weeks are laid out over a fiscal year, using a
 * dataset in memory and no database. Generate fills the dataset or adapts the rows already there
 * to new limits, Renumber repairs numbers and start dates after a change, and SetDefaults fills a
 * row appended by hand. The rule behind most checks is that periods form a chain: each starts the
 * day after the previous one ends, and the outer ends match the year. The list works directly on
 * the dataset it is given, so the tests read rows and move the cursor there.
 */
#include <framework/params/FiscalPeriodList.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PeriodDates
{
    QDate date1;
    QDate date2;
};

// A period list in memory, as the fiscal-years window keeps it.
class PeriodListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        periods = std::make_unique<TdxMemData>();
        periods->AddField(QStringLiteral("FP_TYPE"), ftInteger);
        periods->AddField(QStringLiteral("FP_NO"), ftInteger);
        periods->AddField(QStringLiteral("FP_NAME"), ftString, 19);
        periods->AddField(QStringLiteral("FP_DATE1"), ftDate);
        periods->AddField(QStringLiteral("FP_DATE2"), ftDate);
        periods->Open();
    }

    // Collects the periods in row order and checks on the way that FP_NO runs 1, 2, 3 without
    // gaps. It leaves the cursor at the end, so a test that needs a certain row must move there
    // afterwards.
    QList<PeriodDates> dates() const
    {
        QList<PeriodDates> result;
        periods->First();
        int expectedNo = 1;
        while (!periods->Eof()) {
            EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NO")).AsInteger(), expectedNo++);
            result.append({periods->FieldByName(QStringLiteral("FP_DATE1")).Value().toDate(),
                           periods->FieldByName(QStringLiteral("FP_DATE2")).Value().toDate()});
            periods->Next();
        }
        return result;
    }

    // Every period starts the day after the previous one ends, from date1 to date2.
    void expectChained(const QList<PeriodDates> &list, const QDate &date1, const QDate &date2) const
    {
        // Guards the first() and last() calls below, which need a non-empty list. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.first().date1, date1);
        EXPECT_EQ(list.last().date2, date2);
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_EQ(list[i].date1, list[i - 1].date2.addDays(1)) << "period " << i + 1;
        // Equal dates are allowed, because a week clipped by the year's limits can be a single
        // day.
        for (const PeriodDates &period : list)
            EXPECT_LE(period.date1, period.date2);
    }

    std::unique_ptr<TdxMemData> periods;
};

// One year to generate, with the expected number of periods and the exact dates of the first and
// last. Type 1 stands for months and 2 for weeks.
struct GenerationCase
{
    const char *name;
    int type;
    QDate date1;
    QDate date2;
    int count;
    PeriodDates first;
    PeriodDates last;
};

class PeriodGenerationTest : public PeriodListTest, public ::testing::WithParamInterface<GenerationCase>
{
};

// The outer periods are compared with fixed dates, while the chain check covers those in between,
// so a gap or overlap in mid-year fails too.
TEST_P(PeriodGenerationTest, CoversTheYearWithChainedPeriods)
{
    const GenerationCase &c = GetParam();
    TFiscalPeriodList list(*periods, c.type);
    list.Generate(c.date1, c.date2);
    const QList<PeriodDates> result = dates();
    ASSERT_EQ(result.size(), c.count);
    EXPECT_EQ(result.first().date1, c.first.date1);
    EXPECT_EQ(result.first().date2, c.first.date2);
    EXPECT_EQ(result.last().date1, c.last.date1);
    EXPECT_EQ(result.last().date2, c.last.date2);
    expectChained(result, c.date1, c.date2);
    EXPECT_EQ(list.Count(), c.count);
    // The next free day follows the year's end, even when the last week was cut short.
    EXPECT_EQ(list.NextStart(), c.date2.addDays(1));
}

// Weeks run from Sunday to Saturday and are clipped to the year. 2025 has 4 days up to Saturday
// 4/1, 51 full weeks and 4 days from 28/12, so 53. 2028 is a leap year that begins on a Saturday
// and ends on a Sunday: 1 + 52 x 7 + 1 = 366 days, so 54 weeks. A year from 15/7 to 14/7 has two
// partial Julys around 11 full months, so 13.
INSTANTIATE_TEST_SUITE_P(
    Years, PeriodGenerationTest,
    ::testing::Values(
        GenerationCase{"Months2025", 1, QDate(2025, 1, 1), QDate(2025, 12, 31), 12,
                       {QDate(2025, 1, 1), QDate(2025, 1, 31)}, {QDate(2025, 12, 1), QDate(2025, 12, 31)}},
        GenerationCase{"Weeks2025", 2, QDate(2025, 1, 1), QDate(2025, 12, 31), 53,
                       {QDate(2025, 1, 1), QDate(2025, 1, 4)}, {QDate(2025, 12, 28), QDate(2025, 12, 31)}},
        GenerationCase{"Weeks2028", 2, QDate(2028, 1, 1), QDate(2028, 12, 31), 54,
                       {QDate(2028, 1, 1), QDate(2028, 1, 1)}, {QDate(2028, 12, 31), QDate(2028, 12, 31)}},
        GenerationCase{"MonthsLeapFebruary", 1, QDate(2028, 2, 1), QDate(2028, 3, 31), 2,
                       {QDate(2028, 2, 1), QDate(2028, 2, 29)}, {QDate(2028, 3, 1), QDate(2028, 3, 31)}},
        GenerationCase{"MonthsMidMonthYear", 1, QDate(2025, 7, 15), QDate(2026, 7, 14), 13,
                       {QDate(2025, 7, 15), QDate(2025, 7, 31)}, {QDate(2026, 7, 1), QDate(2026, 7, 14)}}),
    [](const ::testing::TestParamInfo<GenerationCase> &info) { return std::string(info.param.name); });

TEST_F(PeriodListTest, MonthsAreNamedInTheProgramsLanguage)
{
    // The default locale is shared by the whole process, so it is remembered here and put back at
    // the end. The checks in between are EXPECTs, which do not leave the test before that.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    TFiscalPeriodList months(*periods, TFiscalPeriodList::Accounting);
    months.Generate(QDate(2025, 1, 1), QDate(2025, 3, 31));
    periods->First();
    EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NAME")).AsString(), QStringLiteral("Ιανουάριος"));
    periods->Last();
    EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NAME")).AsString(), QStringLiteral("Μάρτιος"));
    // MonthName follows the default locale at the moment of the call, so switching it changes the
    // answer at once.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(TFiscalPeriodList::MonthName(1), QStringLiteral("January"));
    QLocale::setDefault(before);
}

TEST_F(PeriodListTest, MonthsAreNamedAndWeeksCalledWeek)
{
    TFiscalPeriodList months(*periods, TFiscalPeriodList::Accounting);
    months.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    periods->First();
    for (int month = 1; month <= 12; ++month, periods->Next()) {
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NAME")).AsString(), TFiscalPeriodList::MonthName(month));
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_TYPE")).AsInteger(), 1);
    }
    EXPECT_FALSE(TFiscalPeriodList::MonthName(1).isEmpty());

    // A second dataset with the same fields keeps the weeks apart from the twelve months generated
    // above.
    TdxMemData weeks;
    weeks.AddField(QStringLiteral("FP_TYPE"), ftInteger);
    weeks.AddField(QStringLiteral("FP_NO"), ftInteger);
    weeks.AddField(QStringLiteral("FP_NAME"), ftString, 19);
    weeks.AddField(QStringLiteral("FP_DATE1"), ftDate);
    weeks.AddField(QStringLiteral("FP_DATE2"), ftDate);
    weeks.Open();
    TFiscalPeriodList(weeks, TFiscalPeriodList::Commercial).Generate(QDate(2025, 1, 1), QDate(2025, 1, 31));
    weeks.First();
    EXPECT_EQ(weeks.FieldByName(QStringLiteral("FP_NAME")).AsString(), QStringLiteral("Εβδομάδα"));
    EXPECT_EQ(weeks.FieldByName(QStringLiteral("FP_TYPE")).AsInteger(), 2);
    // January 2025 touches five weeks: 1-4, 5-11, 12-18, 19-25 and 26-31.
    EXPECT_EQ(weeks.RecordCount(), 5);
}

// Generating again with an earlier start must put January in front and leave February as it was.
// Since dates() expects numbers from 1, the kept months must also have moved up by one.
TEST_F(PeriodListTest, MovingTheStartBackAddsJanuaryBeforeTheKeptMonths)
{
    TFiscalPeriodList list(*periods, TFiscalPeriodList::Accounting);
    list.Generate(QDate(2025, 2, 1), QDate(2025, 12, 31));
    ASSERT_EQ(periods->RecordCount(), 11);
    list.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const QList<PeriodDates> result = dates();
    ASSERT_EQ(result.size(), 12);
    EXPECT_EQ(result[0].date1, QDate(2025, 1, 1));
    EXPECT_EQ(result[0].date2, QDate(2025, 1, 31));
    EXPECT_EQ(result[1].date1, QDate(2025, 2, 1));
    EXPECT_EQ(result[1].date2, QDate(2025, 2, 28));
    periods->First();
    EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NAME")).AsString(), TFiscalPeriodList::MonthName(1));
}

// Generating again with an earlier end removes the periods that start after it and shortens the
// one that contains it. Months show the removal, as June already ends on the 30th; weeks show the
// clipping.
TEST_F(PeriodListTest, MovingTheEndToJuneDropsLaterPeriodsAndClipsTheWeek)
{
    TFiscalPeriodList months(*periods, TFiscalPeriodList::Accounting);
    months.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    months.Generate(QDate(2025, 1, 1), QDate(2025, 6, 30));
    const QList<PeriodDates> monthDates = dates();
    ASSERT_EQ(monthDates.size(), 6);
    EXPECT_EQ(monthDates.last().date2, QDate(2025, 6, 30));

    // Reopening empties the dataset in memory, so the weeks do not start out from the six months
    // left in it.
    periods->Close();
    periods->Open();
    TFiscalPeriodList weeks(*periods, TFiscalPeriodList::Commercial);
    weeks.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    weeks.Generate(QDate(2025, 1, 1), QDate(2025, 6, 30));
    const QList<PeriodDates> weekDates = dates();
    // 30/6/2025 is a Monday: its week starts on Sunday 29/6 and is clipped to end on 30/6.
    EXPECT_EQ(weekDates.last().date1, QDate(2025, 6, 29));
    EXPECT_EQ(weekDates.last().date2, QDate(2025, 6, 30));
    expectChained(weekDates, QDate(2025, 1, 1), QDate(2025, 6, 30));
}

// A row appended by hand takes the next number and starts the day after the last period. A month
// then runs to its end, but a week gets seven full days, 1/1 to 7/1/2026, and is not cut at
// Saturday 3/1 as a generated one would be.
TEST_F(PeriodListTest, APeriodAddedByHandFollowsTheLastOne)
{
    for (int type : {1, 2}) {
        periods->Close();
        periods->Open();
        TFiscalPeriodList list(*periods, type);
        list.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
        list.Renumber(QDate(2025, 1, 1));
        // Counted before Append, so the expected number does not depend on whether the unposted
        // row is included.
        const int count = periods->RecordCount();
        periods->Append();
        list.SetDefaults();
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_TYPE")).AsInteger(), type);
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_NO")).AsInteger(), count + 1);
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_DATE1")).Value().toDate(), QDate(2026, 1, 1));
        EXPECT_EQ(periods->FieldByName(QStringLiteral("FP_DATE2")).Value().toDate(),
                  type == 1 ? QDate(2026, 1, 31) : QDate(2026, 1, 7));
        // Drops the unposted row before the next pass closes the dataset.
        periods->Cancel();
    }
}

// Removing March leaves a gap that Renumber closes by moving the following start back: the April
// row becomes number 3 and runs from 1/3 to 30/4. End dates stay, so the next free day is still
// 1/1/2026.
TEST_F(PeriodListTest, DeletingAPeriodMakesTheNextStartWhereItStarted)
{
    TFiscalPeriodList list(*periods, TFiscalPeriodList::Accounting);
    list.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    periods->SetRecNo(3);
    periods->Delete();
    list.Renumber(QDate(2025, 1, 1));
    const QList<PeriodDates> result = dates();
    ASSERT_EQ(result.size(), 11);
    EXPECT_EQ(result[2].date1, QDate(2025, 3, 1));
    EXPECT_EQ(result[2].date2, QDate(2025, 4, 30));
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.NextStart(), QDate(2026, 1, 1));
}

// Renumbering goes through the rows, yet must return to the fifth and clear the busy state, or a
// user's selection would jump after an edit.
TEST_F(PeriodListTest, RenumberKeepsTheCurrentRow)
{
    TFiscalPeriodList list(*periods, TFiscalPeriodList::Accounting);
    list.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    periods->SetRecNo(5);
    list.Renumber(QDate(2025, 1, 1));
    EXPECT_EQ(periods->RecNo(), 5);
    EXPECT_FALSE(list.Busy());
}

TEST_F(PeriodListTest, AnEndBeforeTheStartIsRefused)
{
    QList<MessageRequest> shown;
    // Takes each message in place of a dialog, so the test can go on and compare the text.
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request);
        return int(mrOk);
    });
    TFiscalPeriodList list(*periods, TFiscalPeriodList::Accounting);
    list.Generate(QDate(2025, 1, 1), QDate(2025, 12, 31));
    periods->SetRecNo(2);
    periods->Edit();
    // Row 2 is February, from 1/2 to 28/2, so an end on 20/1 lies before its start.
    periods->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2025, 1, 20));
    EXPECT_THROW(TFiscalPeriodList::CheckPeriodDates(*periods), EAbort);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("Η ημερομηνία λήξης της περιόδου είναι πριν από την έναρξή της"));

    // Ending on the start date is accepted: a period may last one day.
    periods->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2025, 2, 1));
    EXPECT_NO_THROW(TFiscalPeriodList::CheckPeriodDates(*periods));
    // Ending with March would make March start after its own end.
    periods->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2025, 3, 31));
    EXPECT_THROW(TFiscalPeriodList::CheckPeriodDates(*periods), EAbort);
    EXPECT_EQ(shown.last().text, QStringLiteral("Η ημερομηνία λήξης της περιόδου φτάνει τη λήξη της επόμενης περιόδου"));
    // One day earlier is allowed, since March then still keeps the 31st.
    periods->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2025, 3, 30));
    EXPECT_NO_THROW(TFiscalPeriodList::CheckPeriodDates(*periods));
    periods->Cancel();

    // The last period has no following one to squeeze, so its end may move beyond the year.
    periods->Last();
    periods->Edit();
    periods->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2026, 3, 31));
    EXPECT_NO_THROW(TFiscalPeriodList::CheckPeriodDates(*periods));
    periods->Cancel();
}

// The bounds are pure calendar arithmetic and may cross into another year, as 1/1/2025 gives
// 29/12/2024; keeping weeks inside the year is left to Generate. A Sunday is its own start and a
// Saturday its own end.
TEST(WeekBoundsTest, SundayToSaturday)
{
    struct Case
    {
        QDate date;
        QDate sunday;
        QDate saturday;
    };
    const Case cases[] = {
        {QDate(2025, 1, 1), QDate(2024, 12, 29), QDate(2025, 1, 4)},   // Wednesday
        {QDate(2028, 1, 1), QDate(2027, 12, 26), QDate(2028, 1, 1)},   // Saturday
        {QDate(2028, 12, 31), QDate(2028, 12, 31), QDate(2029, 1, 6)}, // Sunday
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TFiscalPeriodList::SundayOnOrBefore(c.date), c.sunday) << qPrintable(c.date.toString());
        EXPECT_EQ(TFiscalPeriodList::SaturdayOnOrAfter(c.date), c.saturday) << qPrintable(c.date.toString());
    }
}

} // namespace
