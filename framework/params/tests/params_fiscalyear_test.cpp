/*
 * Checks finding, adding and deleting fiscal years and the year close against a real database. The
 * fixtures build on each other: the first replaces the fiscal years with 2024 and 2025, the second
 * adds an item, its stock in two warehouses and next year's opening rows, and the third adds a
 * database trigger that refuses some of those rows. Rows are written through the same transaction
 * that the tested code works in, then committed, so a rollback inside that code returns to the
 * prepared state. Results are read back with plain SQL, independently of the classes under test.
 */
#include <framework/params/FiscalYears.h>
#include <framework/params/YearClose.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <testsupport/datamodfixture.h>

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Two consecutive years, 2024 and 2025, each with its twelve accounting periods.
class FiscalYearDataTest : public DataModTest
{
protected:
    // Starts from exactly two years, whatever the base fixture left in the tables.
    void SetUp() override
    {
        DataModTest::SetUp();
        // Periods go first because they refer to their year by FY_ID.
        exec(QStringLiteral("DELETE FROM FISCALPERIOD"));
        exec(QStringLiteral("DELETE FROM FISCALYEAR"));
        addYear(Year2024, 2024);
        addYear(Year2025, 2025);
        // Commits the prepared rows while keeping the transaction usable, so a later rollback in
        // the tested code cannot take them away too.
        DataMod->IBTransaction.commitRetaining();
    }

    // Runs one statement with parameters bound by name and does not commit. Data that must survive
    // a rollback therefore needs a commitRetaining after the exec calls.
    void exec(const QString &sql, const QVariantMap &params = {})
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
    }

    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        return fb::SelectValue(DataMod->IBTransaction, sql, params);
    }

    // The table name is joined into the text because SQL parameters can stand for values only.
    int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // Adds a calendar year and its twelve months. The single CODE parameter fills both FY_CODE and
    // FY_NAME.
    void addYear(int id, int year)
    {
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (:ID, :CODE, :CODE, :D1, :D2)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("CODE"), QString::number(year)},
              {QStringLiteral("D1"), QDate(year, 1, 1)}, {QStringLiteral("D2"), QDate(year, 12, 31)}});
        // The periods get type 1, the one the period lists use for accounting months, and the year
        // close needs such periods. daysInMonth gives February 2024 its 29 days, so the months
        // leave no gap.
        for (int month = 1; month <= 12; ++month) {
            const QDate start(year, month, 1);
            exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                                "VALUES (:FP, :FY, 1, :NO, 'M', :D1, :D2)"),
                 {{QStringLiteral("FP"), periodId(id, month)}, {QStringLiteral("FY"), id},
                  {QStringLiteral("NO"), month}, {QStringLiteral("D1"), start},
                  {QStringLiteral("D2"), QDate(year, month, start.daysInMonth())}});
        }
    }

    // Gives each month a predictable key: year id 24 and month 3 make 2403. Months stay below 100,
    // so two years cannot share a key.
    static int periodId(int yearId, int month) { return yearId * 100 + month; }

    // Adds one totals row with incoming quantity q1, outgoing quantity q2 and incoming value v1;
    // the outgoing value is fixed at 0. The type is 0 for opening, 1 for movements and -1 for
    // closing rows. An invalid QVariant as whId stores a NULL warehouse.
    void addStock(int periodId, int ipId, int itId, const QVariant &whId, int type, double q1, double q2, double v1)
    {
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (FP_ID, IP_ID, IT_ID, WH_ID, ITL_TYPE, ITL_Q1, ITL_Q2, ITL_V1, "
                            "ITL_V2) VALUES (:FP, :IP, :IT, :WH, :TYPE, :Q1, :Q2, :V1, 0)"),
             {{QStringLiteral("FP"), periodId}, {QStringLiteral("IP"), ipId}, {QStringLiteral("IT"), itId},
              {QStringLiteral("WH"), whId}, {QStringLiteral("TYPE"), type}, {QStringLiteral("Q1"), q1},
              {QStringLiteral("Q2"), q2}, {QStringLiteral("V1"), v1}});
    }

    // The row names no period, so only PT_DATE ties a payment to a fiscal year.
    void addPayment(int id, const QDate &date)
    {
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, PK_ID, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (:ID, 1, :D, '10:00', 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("D"), date}});
    }

    // These ids differ from the calendar years, so passing a year where an id belongs does not
    // work by accident.
    static constexpr int Year2024 = 24;
    static constexpr int Year2025 = 25;
};

// Both ends of a year count as inside it, and a date beyond the last year gives 0 instead of an
// error.
TEST_F(FiscalYearDataTest, FindsTheYearOfADate)
{
    EXPECT_EQ(FindFiscalYearOf(QDate(2024, 1, 1)), Year2024);
    EXPECT_EQ(FindFiscalYearOf(QDate(2025, 12, 31)), Year2025);
    EXPECT_EQ(FindFiscalYearOf(QDate(2026, 1, 1)), 0);
}

// With years present the last one decides: 2025 ends on 31/12, so the next is 2026 although the
// date passed in lies in 2030. With no years left, that date decides, and June 2030 gives the
// whole of 2031.
TEST_F(FiscalYearDataTest, ANewYearFollowsTheLastOneOrToday)
{
    QDate date1, date2;
    NextFiscalYearDates(QDate(2030, 6, 15), date1, date2);
    EXPECT_EQ(date1, QDate(2026, 1, 1));
    EXPECT_EQ(date2, QDate(2026, 12, 31));

    exec(QStringLiteral("DELETE FROM FISCALPERIOD"));
    exec(QStringLiteral("DELETE FROM FISCALYEAR"));
    NextFiscalYearDates(QDate(2030, 6, 15), date1, date2);
    EXPECT_EQ(date1, QDate(2031, 1, 1));
    EXPECT_EQ(date2, QDate(2031, 12, 31));
}

// Each row type gets a month of its own, so the answer for one period cannot come from a row added
// for another.
TEST_F(FiscalYearDataTest, OnlyOpeningAndClosingRowsHoldAPeriod)
{
    addStock(periodId(Year2025, 1), 1, 1, 1, 1, 5, 0, 50);
    EXPECT_FALSE(PeriodHasInventoryRows(periodId(Year2025, 1)));
    addStock(periodId(Year2025, 2), 1, 1, 1, 0, 5, 0, 50);
    EXPECT_TRUE(PeriodHasInventoryRows(periodId(Year2025, 2)));
    addStock(periodId(Year2025, 3), 1, 1, 1, -1, 5, 0, 50);
    EXPECT_TRUE(PeriodHasInventoryRows(periodId(Year2025, 3)));
}

// Puts one row per year in each table, with different amounts, so that what remains shows which
// year was removed. Payments must be matched by date, the two totals tables by period.
TEST_F(FiscalYearDataTest, DeletingAYearRemovesItsMovementsAndKeepsTheOtherYear)
{
    addPayment(1, QDate(2024, 3, 1));
    addPayment(2, QDate(2025, 3, 1));
    addStock(periodId(Year2024, 5), 1, 1, 1, 1, 5, 0, 50);
    addStock(periodId(Year2025, 5), 1, 1, 1, 1, 7, 0, 70);
    exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1) VALUES (1, 1, :FP, 10)"),
         {{QStringLiteral("FP"), periodId(Year2024, 5)}});
    exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1) VALUES (1, 1, :FP, 20)"),
         {{QStringLiteral("FP"), periodId(Year2025, 5)}});
    DataMod->IBTransaction.commitRetaining();

    QList<int> steps;
    DeleteFiscalYear(Year2024, [&steps](int step) { steps.append(step); });

    // The callback must run once per announced step and finish on the last step number, which lets
    // a progress display reach its end.
    EXPECT_EQ(steps.size(), FiscalYearDeleteSteps);
    EXPECT_EQ(steps.last(), FiscalYearDeleteSteps);
    // LIST joins the remaining ids into one text, so "2" shows both that payment 1 is gone and
    // that payment 2 stayed.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(PT_ID) FROM PAYMENT")).toString(), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL")).toDouble(), 7.0);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(ATL_V1) FROM ACCOUNTTOTAL")).toDouble(), 20.0);
    EXPECT_EQ(count(QStringLiteral("FISCALPERIOD")), 12);
    // If both years remained, the text would be a list such as "24,25", which toInt turns into 0,
    // so the comparison would fail.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(FY_ID) FROM FISCALYEAR")).toInt(), Year2025);
}

// Makes the database refuse to delete the year row and expects the error to reach the caller.
// Whatever was deleted before the refusal must be back, hence the full counts: 24 periods are two
// years of twelve.
TEST_F(FiscalYearDataTest, AFailingDeletionLeavesEverything)
{
    addPayment(1, QDate(2024, 3, 1));
    addStock(periodId(Year2024, 5), 1, 1, 1, 1, 5, 0, 50);
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP_YEAR 'kept'"));
    // Each definition is committed on its own, so the exception exists before the trigger that
    // raises it and the trigger is active before the deletion. This commit also secures the
    // payment and the stock row.
    DataMod->IBTransaction.commitRetaining();
    exec(QStringLiteral("CREATE TRIGGER KEEP_YEAR FOR FISCALYEAR BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_YEAR; END"));
    DataMod->IBTransaction.commitRetaining();

    EXPECT_THROW(DeleteFiscalYear(Year2024), fb::DatabaseError);

    EXPECT_EQ(count(QStringLiteral("PAYMENT")), 1);
    EXPECT_EQ(count(QStringLiteral("ITEMPTOTAL")), 1);
    EXPECT_EQ(count(QStringLiteral("FISCALPERIOD")), 24);
    EXPECT_EQ(count(QStringLiteral("FISCALYEAR")), 2);
}

// Closing 2024 into 2025 with the suggested cost (COST_MODE above 1).
class YearCloseTest : public FiscalYearDataTest
{
protected:
    void SetUp() override
    {
        FiscalYearDataTest::SetUp();
        // The mode must be stored before the settings are loaded, otherwise the close would still
        // work with the earlier mode.
        SetAppInfoInt(QStringLiteral("COST_MODE"), 2);
        LoadAppSettings();
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_DESC2, VAT_ID, REC_DATE, IT_SUGGCOST) "
                            "VALUES (7, 'ITEM', 1, '2024-01-01', 2.5)"));
        // Price row 70, warehouses 1 and 2: 10 in at opening, 5 in and 3 out in March.
        addStock(periodId(Year2024, 1), 70, 7, 1, 0, 10, 0, 20);
        // Warehouse 1 ends with 10 + 5 - 3 = 12 pieces and warehouse 2 with 4. The stored values
        // all come to 2 per piece, so an expected result based on 2.5 can only come from
        // IT_SUGGCOST.
        addStock(periodId(Year2024, 3), 70, 7, 1, 1, 5, 3, 10);
        addStock(periodId(Year2024, 3), 70, 7, 2, 1, 4, 0, 8);
        // The next year's opening rows: a value that the close replaces, and one without a warehouse.
        addStock(periodId(Year2025, 1), 70, 7, 1, 0, 12, 0, 99);
        // The value 99 cannot result from carrying the cost (4 x 2.5 = 10, 12 x 2.5 = 30), so
        // finding 99 later means the row was not updated.
        addStock(periodId(Year2025, 1), 70, 7, QVariant(), 0, 4, 0, 99);
        DataMod->IBTransaction.commitRetaining();
    }

    // Looks only in December of 2024, period 2412, so the figures also prove that the closing rows
    // went into the last period.
    double closing(const char *column, int warehouse)
    {
        return value(QStringLiteral("SELECT %1 FROM ITEMPTOTAL WHERE ITL_TYPE = -1 AND WH_ID = :WH AND FP_ID = :FP")
                         .arg(QLatin1String(column)),
                     {{QStringLiteral("WH"), warehouse}, {QStringLiteral("FP"), periodId(Year2024, 12)}})
            .toDouble();
    }

    // Takes a whole condition rather than a warehouse number, because a NULL warehouse needs IS
    // NULL and never matches an equals sign.
    double opening(const QString &warehouseCondition)
    {
        return value(QStringLiteral("SELECT ITL_V1 FROM ITEMPTOTAL WHERE ITL_TYPE = 0 AND FP_ID = :FP AND ")
                         + warehouseCondition,
                     {{QStringLiteral("FP"), periodId(Year2025, 1)}})
            .toDouble();
    }
};

// Closing rows are negative incoming quantities that bring the stock to zero: 12 x 2.5 gives -12
// and -30 for warehouse 1, 4 x 2.5 gives -4 and -10 for warehouse 2. The opening row without a
// warehouse has no closing counterpart, yet gets 4 x 2.5 = 10, since the cost is matched by price
// row and not by warehouse.
TEST_F(YearCloseTest, ClosingRowsGoToTheLastPeriodAndTheCostCarriesOver)
{
    TYearClose close(Year2024, Year2025);
    ASSERT_TRUE(close.Run());

    EXPECT_EQ(closing("ITL_Q1", 1), -12.0);
    EXPECT_EQ(closing("ITL_V1", 1), -30.0);
    EXPECT_EQ(closing("ITL_Q2", 1), 0.0);
    EXPECT_EQ(closing("ITL_Q1", 2), -4.0);
    EXPECT_EQ(closing("ITL_V1", 2), -10.0);
    EXPECT_EQ(opening(QStringLiteral("WH_ID = 1")), 30.0);
    EXPECT_EQ(opening(QStringLiteral("WH_ID IS NULL")), 10.0);
    // Quantities of the next year stay.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE FP_ID = :FP"),
                    {{QStringLiteral("FP"), periodId(Year2025, 1)}})
                  .toDouble(),
              16.0);
}

// The second run must remove the first run's closing rows before it sums the stock. If they were
// left in, 12 - 12 would make the stock zero; if they were merely added to, there would be four
// rows instead of two.
TEST_F(YearCloseTest, RunningTwiceGivesTheSameRows)
{
    ASSERT_TRUE(TYearClose(Year2024, Year2025).Run());
    ASSERT_TRUE(TYearClose(Year2024, Year2025).Run());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL WHERE ITL_TYPE = -1")).toInt(), 2);
    EXPECT_EQ(closing("ITL_V1", 1), -30.0);
    EXPECT_EQ(opening(QStringLiteral("WH_ID = 1")), 30.0);
}

// Only quantities are compared, because the value depends on the mode while the pieces on hand do
// not. The second pass closes over the rows of the first.
TEST_F(YearCloseTest, TheStoredCostModesCloseTheSameQuantities)
{
    for (int mode : {0, 1}) {
        SetAppInfoInt(QStringLiteral("COST_MODE"), mode);
        LoadAppSettings();
        ASSERT_TRUE(TYearClose(Year2024, Year2025).Run()) << mode;
        EXPECT_EQ(closing("ITL_Q1", 1), -12.0) << mode;
        EXPECT_EQ(closing("ITL_Q1", 2), -4.0) << mode;
    }
}

// Opening rows the database refuses: which ones, how many distinct rows the message
// names, and the values the two opening rows end with.
struct RefusedOpening
{
    const char *name;
    // An SQL condition placed inside the trigger, where NEW is the row about to be written.
    const char *condition;
    int rowsNamed;
    double withWarehouse;
    double withoutWarehouse;
};

// The database fixture is already a gtest fixture, so only the parameter interface is added to it.
class YearCloseRefusedTest : public YearCloseTest, public ::testing::WithParamInterface<RefusedOpening>
{
};

// A refused opening row is skipped, the others are carried, and the close does not count
// as finished: the skipped rows are named with the database's error. Each opening row is
// tried once per closing row of its price row (two warehouses), yet counted once.
TEST_P(YearCloseRefusedTest, RefusedOpeningRowsAreSkippedAndCountedOnce)
{
    const RefusedOpening &c = GetParam();
    // The division by zero makes the database itself fail the update. The type check limits this
    // to opening rows, and a BEFORE UPDATE trigger leaves the insertion of closing rows alone.
    exec(QStringLiteral("CREATE TRIGGER OPENING_REFUSED FOR ITEMPTOTAL BEFORE UPDATE AS "
                        "BEGIN IF (NEW.ITL_TYPE = 0 AND %1) THEN NEW.ITL_V1 = 1 / 0; END")
             .arg(QLatin1String(c.condition)));
    DataMod->IBTransaction.commitRetaining();
    TYearClose close(Year2024, Year2025);
    EXPECT_FALSE(close.Run());
    const QString named
        = QStringLiteral("%1 γραμμές απογραφής της επόμενης χρήσης δεν ενημερώθηκαν: ").arg(c.rowsNamed);
    // The text must go on after the fixed beginning, since the database's own message follows and
    // its wording is not checked.
    EXPECT_TRUE(close.Failure().startsWith(named) && close.Failure().size() > named.size())
        << close.Failure().toStdString();
    EXPECT_EQ(opening(QStringLiteral("WH_ID = 1")), c.withWarehouse);
    EXPECT_EQ(opening(QStringLiteral("WH_ID IS NULL")), c.withoutWarehouse);
}

// In the first case only the row without a warehouse keeps 99, while the other is carried to 30.
// In the second both rows match, with quantities 12 and 4: four refused attempts, two named rows.
INSTANTIATE_TEST_SUITE_P(Rows, YearCloseRefusedTest,
    ::testing::Values(RefusedOpening { "WithoutWarehouse", "NEW.WH_ID IS NULL", 1, 30.0, 99.0 },
        RefusedOpening { "Every", "NEW.ITL_Q1 <> 0", 2, 99.0, 99.0 }),
    [](const ::testing::TestParamInfo<RefusedOpening> &info) { return info.param.name; });

// With no period to hold the closing rows the second step fails. The opening value still being 99
// shows that the third step did not run.
TEST_F(YearCloseTest, AYearWithoutAccountingPeriodsStopsBeforeInserting)
{
    exec(QStringLiteral("DELETE FROM FISCALPERIOD WHERE FY_ID = :FY"), {{QStringLiteral("FY"), Year2024}});
    DataMod->IBTransaction.commitRetaining();
    TYearClose close(Year2024, Year2025);
    EXPECT_FALSE(close.Run());
    EXPECT_EQ(close.Failure(), QStringLiteral("Η τρέχουσα χρήση δεν έχει λογιστικές περιόδους."));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL WHERE ITL_TYPE = -1")).toInt(), 0);
    EXPECT_EQ(opening(QStringLiteral("WH_ID = 1")), 99.0);
}

} // namespace
