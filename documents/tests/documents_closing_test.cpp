/*
 * Runs the year closing, opening balances and stock counts against a database and compares the
 * total rows they leave. Movements and openings are typed straight into ITEMPTOTAL and
 * ACCOUNTTOTAL, where type 1 is a movement, 0 an opening and -1 a closing. A closing writes a
 * negated balance into the last month of the year and carries it as an opening into the first
 * month of the next. The helpers share the main transaction, so a commit or rollback in one of
 * them affects the rows of the others. The stock closing is also compared with a plain SQL version
 * of its steps.
 */
#include "documentsfixture.h"

#include <documents/model/OpeningBalances.h>
#include <documents/model/StockCount.h>
#include <documents/model/TotalRows.h>
#include <documents/model/YearClosing.h>

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The main transaction, running.
fb::Transaction &work()
{
    // Starts the transaction only when none is running, so the helpers can be called in any order,
    // also after a call that ended it.
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    return DataMod->IBTransaction;
}

// The fixture's year 2026 (months 1..12) and a next year 2027 (months 201..212).
class YearClosingTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The next year's months get ids from 201 up, so a test can tell by FP_ID alone which year
        // a row belongs to.
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (2, '2027', 'Χρήση 2027', '2027-01-01', '2027-12-31')"));
        for (int month = 1; month <= 12; ++month) {
            // The last day is found by going one month on and one day back, which gives 28
            // February 2027 without a table of month lengths.
            const QDate first(2027, month, 1);
            exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                                "VALUES (%1, 2, 1, %2, 'Μήνας', '%3', '%4')")
                     .arg(200 + month)
                     .arg(month)
                     .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
        }
        // Gives item 1 a round cost for cost mode 2, so that expected values are easy to work out:
        // 6 pieces are worth 15.
        exec(QStringLiteral("UPDATE ITEM SET IT_SUGGCOST = 2.5 WHERE IT_ID = 1"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S001', 'Προμ.')"));
        // Commits the calendar and the costs, so that a later rollback in a test takes back only
        // what came after them.
        work().commitRetaining();
    }

    // Writes one stock total row directly, without a document. The barcode is made from the
    // variant id, since arg() fills both places of %1: variant 11 gets B11. ITL_V2 is 0, and the
    // warehouse is 1 unless given.
    static void itemRow(int ipId, int itId, int type, int fpId, double q1, double q2, double v1 = 0, int wh = 1)
    {
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                            "ITL_V2, IT_BARCODE) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 0, 'B%1')")
                 .arg(ipId)
                 .arg(itId)
                 .arg(type)
                 .arg(fpId)
                 .arg(wh)
                 .arg(q1)
                 .arg(q2)
                 .arg(v1));
    }
    // Writes one account total row directly: ATL_V1 is the debit and ATL_V2 the credit.
    static void accountRow(int accId, int type, int fpId, double v1, double v2)
    {
        exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) "
                            "VALUES (%1, %2, %3, %4, %5)")
                 .arg(accId)
                 .arg(type)
                 .arg(fpId)
                 .arg(v1)
                 .arg(v2));
    }
    // "Q1 V1" of the item rows of a type in a period, one text per row ("V1 V2" of the
    // account rows).
    static QString rows(const QString &sql, int key, int type, int fpId)
    {
        // The SQL must select two numbers and name its parameters KEY, TYPE and FP_ID. When no row
        // fits, the result is an empty text, which is how the tests check that a row is gone.
        fb::Query query(&work(), sql);
        query.setParam(QStringLiteral("KEY"), key);
        query.setParam(QStringLiteral("TYPE"), type);
        query.setParam(QStringLiteral("FP_ID"), fpId);
        query.execute();
        QStringList texts;
        while (query.next())
            texts.append(QString::number(query.asDouble(0)) + u' ' + QString::number(query.asDouble(1)));
        return texts.join(u';');
    }
    static QString itemRows(int ipId, int type, int fpId)
    {
        // Ordered by warehouse, so the text for several warehouses is stable: "15 30;1 3" is
        // warehouse 1, then warehouse 2.
        return rows(QStringLiteral("SELECT ITL_Q1, ITL_V1 FROM ITEMPTOTAL WHERE IP_ID = :KEY AND ITL_TYPE = :TYPE "
                                   "AND FP_ID = :FP_ID ORDER BY WH_ID"),
                    ipId, type, fpId);
    }
    static QString accountRows(int accId, int type, int fpId)
    {
        return rows(QStringLiteral("SELECT ATL_V1, ATL_V2 FROM ACCOUNTTOTAL WHERE ACC_ID = :KEY AND ATL_TYPE = :TYPE "
                                   "AND FP_ID = :FP_ID"),
                    accId, type, fpId);
    }
    // Every closing and opening row of both totals.
    static QStringList closingState()
    {
        // Takes every row that is not a movement, so the current year's own openings are included
        // too. A row with a NULL figure drops out, as the joined text becomes NULL and LIST skips
        // it. Warehouse, barcode and ITL_Q2 are not compared here; stockTotals() covers them.
        return {value(QStringLiteral("SELECT LIST(IP_ID || ':' || ITL_TYPE || ':' || FP_ID || ':' || ITL_Q1 || ':' || "
                                     "ITL_V1, ';') FROM (SELECT * FROM ITEMPTOTAL WHERE ITL_TYPE <> 1 "
                                     "ORDER BY IP_ID, ITL_TYPE, FP_ID)"))
                    .toString(),
                value(QStringLiteral("SELECT LIST(ACC_ID || ':' || ATL_TYPE || ':' || FP_ID || ':' || ATL_V1 || ':' || "
                                     "ATL_V2, ';') FROM (SELECT * FROM ACCOUNTTOTAL WHERE ATL_TYPE <> 1 "
                                     "ORDER BY ACC_ID, ATL_TYPE, FP_ID)"))
                    .toString()};
    }
    TClosingResult closeStock(int costMode = 2)
    {
        // A new TYearClosing for each run, so a repeated closing can rely only on what is in the
        // database. Cost mode 2 takes the IT_SUGGCOST of the item.
        TYearClosing closing(work(), 1, 2);
        return closing.CloseStock(costMode);
    }
    TClosingResult closeAccounts()
    {
        TYearClosing closing(work(), 1, 2);
        return closing.CloseAccounts();
    }
};

TEST_F(YearClosingTest, PeriodsAndTheNextYearComeFromTheCalendar)
{
    fb::Transaction &transaction = work();
    EXPECT_EQ(OpeningPeriodOf(transaction, 1), 1);
    EXPECT_EQ(ClosingPeriodOf(transaction, 1), 12);
    EXPECT_EQ(OpeningPeriodOf(transaction, 2), 201);
    EXPECT_EQ(NextFiscalYearOf(transaction, 1), 2);
    // 2027 is the last year in the calendar, so it has no next year and gives 0. An unknown year
    // likewise has period 0, and a caller must take 0 as "none".
    EXPECT_EQ(NextFiscalYearOf(transaction, 2), 0);
    EXPECT_EQ(OpeningPeriodOf(transaction, 99), 0);
}

TEST_F(YearClosingTest, StockClosingCarriesEachVariantsBalanceAtTheStandardCost)
{
    // Variant 11 has 10 in and 4 out over two months, which leaves 6 pieces at 2.5, or 15. The
    // closing row holds -6 and -15, and the opening of the next year 6 and 15.
    itemRow(11, 1, 1, 3, 10, 0);
    itemRow(11, 1, 1, 5, 0, 4);
    // Only monthly periods may be summed; with this row the balance would be 12 instead of 6.
    itemRow(11, 1, 1, 101, 10, 4); // a week: the same movements a second time
    // A negative balance is carried as it is: 2 - 5 = -3 pieces, worth -7.5.
    itemRow(12, 1, 1, 6, 2, 5);    // more out than in
    itemRow(21, 2, 1, 7, 3, 0, 0, 2);
    // The closing owns the openings of the whole next year, so this one goes although it sits in
    // the second month and not in the first.
    itemRow(11, 1, 0, 202, 99, 0, 99); // typed for the next year before the closing
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    EXPECT_EQ(itemRows(11, -1, 12), QStringLiteral("-6 -15"));
    EXPECT_EQ(itemRows(11, 0, 201), QStringLiteral("6 15"));
    EXPECT_EQ(itemRows(11, 0, 202), QString());
    EXPECT_EQ(itemRows(12, 0, 201), QStringLiteral("-3 -7.5"));
    // The opening keeps the warehouse and the barcode of the movements it comes from.
    EXPECT_EQ(value(QStringLiteral("SELECT WH_ID || ' ' || IT_BARCODE FROM ITEMPTOTAL WHERE IP_ID = 21 "
                                   "AND ITL_TYPE = 0")),
              QStringLiteral("2 B21"));
    // A closed year sums to zero.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(COALESCE(ITL_Q1, 0) - COALESCE(ITL_Q2, 0)) FROM ITEMPTOTAL "
                                   "WHERE FP_ID BETWEEN 1 AND 12"))
                  .toDouble(),
              0.0);

    const QStringList first = closingState();
    // A second run must replace the first one's rows, not add to them. It also must not count the
    // closing rows as movements, or the balance would come out as zero.
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    EXPECT_EQ(closingState(), first);
}

// The item ledger card reads the statement: the last month of a closed year ends
// with the closing row at balance 0, and the next year opens with the balance.
TEST_F(YearClosingTest, TheLedgerCardOfAClosedYearEndsAtZero)
{
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (14, 'ΔΠ', 'Δελτίο Παραλαβής', 26, 0, 'T', 0, 4)"));
    work().commitRetaining();
    // Ten pieces come in during March and four go out in December, so 6 are left to carry over.
    ASSERT_TRUE(saveNew(*station, 14, QDate(2026, 3, 2), {{11, 10, 25, 26}}, {}, 0, 1).Saved);
    ASSERT_TRUE(saveNew(*station, 10, QDate(2026, 12, 5), {{11, 4, 40, 1}}, {}, 0, 1).Saved);
    // The documents are committed before the closing, which then works on totals that the saves
    // themselves produced.
    work().commitRetaining();
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    // Each row overwrites the text, so what comes back is the last row of the statement: its
    // description and its running balance.
    const auto lastRow = [](const QString &first, const QString &last) {
        fb::Query query(&work(), QStringLiteral("SELECT IS_DESC, IS_PREMAIN FROM ITEMSTATEMENT(1, :F, :L)"));
        query.setParam(QStringLiteral("F"), QDate::fromString(first, Qt::ISODate));
        query.setParam(QStringLiteral("L"), QDate::fromString(last, Qt::ISODate));
        query.execute();
        QString text;
        while (query.next())
            text = query.asString(0).trimmed() + u' ' + QString::number(query.asDouble(1));
        return text;
    };
    EXPECT_EQ(lastRow(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31")), QStringLiteral("Κλείσιμο Χρήσης 0"));
    EXPECT_EQ(lastRow(QStringLiteral("2027-01-01"), QStringLiteral("2027-01-31")),
              QStringLiteral("Απογραφή έναρξης χρήσης 6"));
}

TEST_F(YearClosingTest, StockClosingValuesAtTheAveragePurchasePrice)
{
    itemRow(11, 1, 0, 1, 4, 0, 8);  // opening 4 worth 8
    itemRow(11, 1, 1, 3, 6, 2, 22); // bought 6 for 22, sold 2: average 30 / 10 = 3
    // Cost mode 0 divides the purchase value by the purchased quantity, openings included. The
    // sale lowers the balance to 4 + 6 - 2 = 8 pieces but not the average, so the opening is worth
    // 8 x 3 = 24.
    ASSERT_EQ(closeStock(0), TClosingResult::Closed);
    EXPECT_EQ(itemRows(11, 0, 201), QStringLiteral("8 24"));
}

TEST_F(YearClosingTest, AccountClosingCarriesTheWholeDebitAndCredit)
{
    // The account closing does not net the two sides: debit 100 + 50 = 150 and credit 120 are both
    // carried, not a balance of 30.
    accountRow(10, 0, 1, 100, 0);
    accountRow(10, 1, 4, 50, 120);
    // Counting this row too would give 200 and 240.
    accountRow(10, 1, 104, 50, 120); // a week
    accountRow(20, 1, 8, 0, 40);
    accountRow(10, 0, 203, 7, 7); // typed for the next year before the closing
    ASSERT_EQ(closeAccounts(), TClosingResult::Closed);
    EXPECT_EQ(accountRows(10, -1, 12), QStringLiteral("-150 -120"));
    EXPECT_EQ(accountRows(10, 0, 201), QStringLiteral("150 120"));
    EXPECT_EQ(accountRows(20, 0, 201), QStringLiteral("0 40"));
    EXPECT_EQ(accountRows(10, 0, 203), QString());

    // After a second run there is still one closing and one opening row per account. The count of
    // openings is limited to periods above 200, because account 10 has a typed opening in period 1
    // as well.
    ASSERT_EQ(closeAccounts(), TClosingResult::Closed);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE = -1")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE = 0 AND FP_ID > 200")).toInt(), 2);
    EXPECT_EQ(accountRows(10, 0, 201), QStringLiteral("150 120"));
}

// A failure in the last step (the next year's opening rows) leaves both years as an
// earlier run left them.
TEST_F(YearClosingTest, AFailureInTheLastStepLeavesBothYearsAsTheyWere)
{
    accountRow(10, 0, 1, 100, 0);
    itemRow(11, 1, 1, 3, 10, 4);
    // The first run has to succeed, so that there are rows of both years which a failed run could
    // damage.
    ASSERT_EQ(closeAccounts(), TClosingResult::Closed);
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    // These late movements make the second run differ from the first. If part of it stayed behind,
    // the comparison at the end would show it.
    accountRow(10, 1, 5, 30, 0);
    itemRow(11, 1, 1, 6, 5, 0);
    const QStringList before = closingState();
    // The triggers let closing rows through and refuse openings, so the run gets as far as its
    // last step before it fails.
    exec(QStringLiteral("CREATE EXCEPTION CLOSING_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER ACCOUNT_OPENING_REFUSED FOR ACCOUNTTOTAL BEFORE INSERT AS BEGIN "
                        "IF (NEW.ATL_TYPE = 0) THEN EXCEPTION CLOSING_REFUSED; END"));
    // The stock closing rewrites a row in place where one is there already.
    exec(QStringLiteral("CREATE TRIGGER ITEM_OPENING_REFUSED FOR ITEMPTOTAL BEFORE INSERT OR UPDATE AS BEGIN "
                        "IF (NEW.ITL_TYPE = 0) THEN EXCEPTION CLOSING_REFUSED; END"));
    // Firebird puts new triggers to work at the commit, so this has to come before the closing
    // runs.
    work().commitRetaining();
    QList<int> steps;
    TYearClosing closing(work(), 1, 2);
    closing.StepDone = [&steps](int step) { steps.append(step); };
    EXPECT_THROW(closing.CloseAccounts(), fb::DatabaseError);
    // Steps 1 to 3 were reported as done and the fourth was not, which shows that the error came
    // at the end and that there were earlier writes to take back.
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    // The same object is used again after its failed run, and this run too has to leave the
    // database as it was.
    EXPECT_THROW(closing.CloseStock(2), fb::DatabaseError);
    EXPECT_EQ(closingState(), before);
}

TEST_F(YearClosingTest, AClosingWithoutYearOrPeriodWritesNothing)
{
    itemRow(11, 1, 1, 3, 10, 4);
    accountRow(10, 0, 1, 100, 0);
    const QStringList before = closingState();
    // A year id of 0 means that no year was chosen, whichever of the two it is. The answer comes
    // back as a result, not as an exception.
    EXPECT_EQ(TYearClosing(work(), 1, 0).CloseStock(2), TClosingResult::NoYear);
    EXPECT_EQ(TYearClosing(work(), 0, 2).CloseAccounts(), TClosingResult::NoYear);
    EXPECT_EQ(closeStock(3), TClosingResult::NoCostMode);
    // The year still exists but has no months, so there is no period for the opening row. That has
    // to be found out before any row is deleted.
    exec(QStringLiteral("DELETE FROM FISCALPERIOD WHERE FY_ID = 2"));
    EXPECT_EQ(closeStock(), TClosingResult::NoPeriod);
    EXPECT_EQ(closeAccounts(), TClosingResult::NoPeriod);
    EXPECT_EQ(closingState(), before);
}

// Every stock total row with all its columns, in key order (NULL as "-").
QStringList stockTotals()
{
    // The sort key names all that tells two rows apart here, so two lists can be compared entry by
    // entry.
    fb::Query query(&work(),
        QStringLiteral("SELECT IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                       "ITL_V2, ITL_NVIQ, ITL_NVOQ, IT_BARCODE FROM ITEMPTOTAL "
                       "ORDER BY IP_ID, ITL_TYPE, FP_ID, WH_ID"));
    query.execute();
    QStringList rows;
    while (query.next()) {
        QStringList columns;
        // NULL is kept apart from 0, so a closing that writes 0 where the plain steps leave a
        // column empty is noticed.
        for (int i = 0; i < query.columnCount(); ++i)
            columns.append(query.isNull(i) ? QStringLiteral("-") : query.asString(i));
        rows.append(columns.join(u' '));
    }
    return rows;
}

// The closing as its steps read: delete the current year's closing rows and the
// next year's opening rows, insert a closing row per variant, warehouse and
// barcode from the year's monthly rows of types 0 and 1, then an opening row from
// each closing row. Returns the rows it leaves and rolls them back.
QStringList closingByItsSteps(int costMode)
{
    // Picks the cost per piece as an SQL expression over the outer row G: average purchase price
    // for mode 0, last purchase price for mode 1 and the item's IT_SUGGCOST otherwise.
    const QString cost = costMode == 0 ? QStringLiteral("(SELECT IT_ABUYPRICE FROM ITEMFIN(G.IT_ID, 1, -1))")
        : costMode == 1                ? QStringLiteral("(SELECT IT_LBUYPRICE FROM ITEMFIN2(G.IT_ID, 1))")
                        : QStringLiteral("(SELECT IT_SUGGCOST FROM ITEM I WHERE I.IT_ID = G.IT_ID)");
    fb::Transaction &transaction = work();
    // The order matters: the deletes clear what an earlier run left, and the openings are made
    // from the closing rows just inserted. Periods 12 and 201 are the last month of 2026 and the
    // first of 2027 in this fixture. A missing cost counts as 0. Only the opening value is rounded
    // in the SQL, to two decimals.
    for (const QString &sql : { QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = -1 AND FP_ID IN "
                                               "(SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = 1)"),
             QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 0 AND FP_ID IN "
                            "(SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = 2)"),
             QStringLiteral(
                 "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
                 "SELECT G.IP_ID, G.IT_ID, -1, 12, G.WH_ID, G.Q2 - G.Q1, G.Q2 * COALESCE(%1, 0) - "
                 "G.Q1 * COALESCE(%1, 0), G.BARCODE FROM (SELECT T.IP_ID, MAX(T.IT_ID) AS IT_ID, T.WH_ID, "
                 "MAX(T.IT_BARCODE) AS BARCODE, SUM(COALESCE(T.ITL_Q1, 0)) AS Q1, "
                 "SUM(COALESCE(T.ITL_Q2, 0)) AS Q2 FROM ITEMPTOTAL T JOIN FISCALPERIOD FP ON "
                 "FP.FP_ID = T.FP_ID WHERE FP.FY_ID = 1 AND FP.FP_TYPE = 1 AND T.ITL_TYPE IN (0, 1) "
                 "GROUP BY T.IP_ID, T.WH_ID) G")
                 .arg(cost),
             QStringLiteral(
                 "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
                 "SELECT IP_ID, IT_ID, 0, 201, WH_ID, -ITL_Q1, ROUND(-ITL_V1, 2), IT_BARCODE "
                 "FROM ITEMPTOTAL WHERE ITL_TYPE = -1 AND FP_ID = 12") }) {
        fb::Query query(&transaction, sql);
        query.execute();
    }
    // The rows must be read before the rollback takes them away. The rollback goes back to the
    // last commit, so a caller has to commit its own rows first or it loses them.
    const QStringList rows = stockTotals();
    transaction.rollbackRetaining();
    return rows;
}

// The rows before a closing, the item costs, and what changes before it runs again.
struct StockClosingCase
{
    const char *name;
    // 0 is the average purchase price, 1 the last purchase price and 2 the item's IT_SUGGCOST.
    int costMode;
    // (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, ITL_NVIQ, ITL_NVOQ, IT_BARCODE)
    std::vector<const char *> rows;
    // Statements run before the first closing, such as setting a cost to NULL.
    std::vector<const char *> costs;
    // Statements run between the closings. They must change the outcome, which the test asserts.
    std::vector<const char *> later;
};

// GoogleTest finds this by its name and shows the case name in a failure, where it would otherwise
// print the bytes of the struct.
void PrintTo(const StockClosingCase &c, std::ostream *os)
{
    *os << c.name;
}

class StockClosingRuleTest : public YearClosingTest, public ::testing::WithParamInterface<StockClosingCase>
{
};

// Works out the expected rows with closingByItsSteps(), which leaves the database unchanged, then
// runs the real closing on the same data. The closing runs three times in all: on the starting
// rows, again with nothing changed, and after the late statements. The outcome must match the
// plain steps each time, whatever rows the run before left in place.
TEST_P(StockClosingRuleTest, LeavesTheRowsOfItsSteps)
{
    const StockClosingCase &c = GetParam();
    for (const char *row : c.rows)
        exec(QStringLiteral(
                 "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                 "ITL_V2, ITL_NVIQ, ITL_NVOQ, IT_BARCODE) VALUES ")
            + QString::fromUtf8(row));
    for (const char *sql : c.costs)
        exec(QString::fromUtf8(sql));
    // Without this commit the rollback at the end of closingByItsSteps() would also remove the
    // rows of the case.
    work().commitRetaining();
    const QStringList first = closingByItsSteps(c.costMode);
    ASSERT_EQ(closeStock(c.costMode), TClosingResult::Closed);
    EXPECT_EQ(stockTotals(), first);
    ASSERT_EQ(closeStock(c.costMode), TClosingResult::Closed);
    EXPECT_EQ(stockTotals(), first);

    for (const char *sql : c.later)
        exec(QString::fromUtf8(sql));
    work().commitRetaining();
    const QStringList again = closingByItsSteps(c.costMode);
    // If the late statements changed nothing, the last comparison would only repeat the earlier
    // ones.
    ASSERT_NE(again, first);
    ASSERT_EQ(closeStock(c.costMode), TClosingResult::Closed);
    EXPECT_EQ(stockTotals(), again);
}

// In the first case variant 11 has 4 + 10 - 4 = 10 pieces in warehouse 1, worth 25, and 1.5 in
// warehouse 2, worth 3.75; item 2 without a cost is carried at 0. A NULL warehouse is a group of
// its own: 10 - 1 = 9 pieces. The case with rows of an earlier run mixes rows to correct, to
// delete and to leave alone, and its late statement takes away the only movement of variant 12,
// whose closing and opening then have to go too.
INSTANTIATE_TEST_SUITE_P(Cases, StockClosingRuleTest,
    ::testing::Values(
        StockClosingCase { "MovementsWeeksAndWarehouses", 2,
            { "(11, 1, 0, 1, 1, 4, 0, 8, 0, 0, 0, 'B11')", "(11, 1, 1, 3, 1, 10, 0, 25, 0, 0, 0, 'B11')",
                "(11, 1, 1, 5, 1, 0, 4, 0, 40, 0, 0, 'B11')",
                "(11, 1, 1, 101, 1, 10, 4, 25, 40, 0, 0, 'B11')",
                "(11, 1, 1, 4, 2, 1.5, 0, 3, 0, 0, 0, 'B11')", "(12, 1, 1, 6, 1, 2, 5, 4, 50, 0, 0, 'B12')",
                "(21, 2, 1, 7, 2, 3, 0, 6, 0, 0, 0, 'B21')" },
            { "UPDATE ITEM SET IT_SUGGCOST = NULL WHERE IT_ID = 2" },
            { "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
              "VALUES (12, 1, 1, 12, 1, 0, 1)",
                "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
                "VALUES (21, 2, 1, 2, 1, 7, 0)",
                "UPDATE ITEM SET IT_SUGGCOST = 1.25 WHERE IT_ID = 2" } },
        StockClosingCase { "ValuesOnTheThirdDecimal", 2,
            { "(11, 1, 1, 2, 1, 1.333, 0, 1, 0, 0, 0, 'B11')",
                "(12, 1, 1, 2, 1, 0.001, 0, 1, 0, 0, 0, 'B12')", "(21, 2, 1, 2, 1, 1, 0, 1, 0, 0, 0, 'B21')",
                "(21, 2, 1, 3, 2, 0, 3.001, 0, 1, 0, 0, 'B21')" },
            { "UPDATE ITEM SET IT_SUGGCOST = 0.3333 WHERE IT_ID = 1",
                "UPDATE ITEM SET IT_SUGGCOST = 2.005 WHERE IT_ID = 2" },
            { "UPDATE ITEMPTOTAL SET ITL_Q1 = 1.335 WHERE IP_ID = 11 AND ITL_TYPE = 1" } },
        StockClosingCase { "RowsOfAnEarlierRunAndRowsTypedForTheNextYear", 2,
            { "(11, 1, 1, 3, 1, 10, 4, 0, 0, 0, 0, 'B11')", "(12, 1, 1, 3, 1, 5, 0, 0, 0, 0, 0, 'B12')",
                "(21, 2, 1, 3, 1, 2, 0, 0, 0, 0, 0, 'B21')",
                // closing rows: figures that are not written, a period that is not the last,
                // a warehouse without totals, and one that is right already
                "(11, 1, -1, 12, 1, -6, 1, -15, 2, 3, 4, 'B11')",
                "(12, 1, -1, 6, 1, -5, 0, 0, 0, 0, 0, 'B12')",
                "(21, 2, -1, 12, 2, -9, 0, -9, 0, 0, 0, 'B21')",
                "(21, 2, -1, 12, 1, -2, NULL, 0, NULL, 0, 0, 'B21')",
                // next year: openings typed in, one in a later month, one without totals,
                // and a closing row of its own, which stays
                "(11, 1, 0, 201, 1, 99, 0, 99, 0, 0, 0, 'X')", "(11, 1, 0, 203, 1, 1, 0, 1, 0, 0, 0, 'B11')",
                "(12, 1, 0, 201, 2, 1, 0, 1, 0, 0, 0, 'B12')",
                "(12, 1, -1, 212, 1, 7, 0, 7, 0, 0, 0, 'B12')" },
            {}, { "DELETE FROM ITEMPTOTAL WHERE IP_ID = 12 AND ITL_TYPE = 1" } },
        StockClosingCase { "AWarehouseLeftEmpty", 2,
            { "(11, 1, 1, 3, NULL, 10, 1, 0, 0, 0, 0, 'B11')", "(11, 1, 1, 4, 1, 2, 0, 0, 0, 0, 0, 'B11')",
                "(11, 1, -1, 12, NULL, -1, NULL, -1, NULL, 0, 0, 'B11')",
                "(11, 1, 0, 201, NULL, 1, NULL, 1, NULL, 0, 0, 'B11')" },
            {},
            { "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
              "VALUES (11, 1, 1, 9, NULL, 0, 2)" } },
        StockClosingCase { "AveragePurchasePriceOverTwoVariants", 0,
            { "(11, 1, 0, 1, 1, 4, 0, 8, 0, 0, 0, 'B11')", "(11, 1, 1, 3, 1, 6, 2, 22, 9, 0, 0, 'B11')",
                "(12, 1, 1, 3, 2, 3, 0, 10, 0, 0, 0, 'B12')", "(11, 1, 1, 4, 2, 1, 0, 3.33, 0, 0, 0, 'B11')",
                "(21, 2, 1, 5, 1, 7, 1, 10, 3, 0, 0, 'B21')" },
            {}, { "UPDATE ITEMPTOTAL SET ITL_V1 = 30 WHERE IP_ID = 12 AND ITL_TYPE = 1" } },
        StockClosingCase { "LastPurchasePrice", 1,
            { "(11, 1, 1, 3, 1, 6, 2, 21, 9, 0, 0, 'B11')", "(21, 2, 1, 5, 1, 7, 1, 10, 3, 0, 0, 'B21')" },
            {}, { "UPDATE ITEMPTOTAL SET ITL_Q2 = 5 WHERE IP_ID = 21 AND ITL_TYPE = 1" } }),
    [](const ::testing::TestParamInfo<StockClosingCase> &info) { return std::string(info.param.name); });

// A closing run again over unchanged totals writes nothing; after a late movement
// it writes only the rows of that variant and warehouse.
TEST_F(YearClosingTest, ARepeatedStockClosingRewritesOnlyTheRowsThatChanged)
{
    itemRow(11, 1, 1, 3, 10, 4);
    itemRow(21, 2, 1, 5, 3, 0, 0, 2);
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    // The transaction that wrote each closing and opening row.
    const auto versions = [] {
        fb::Query query(&work(),
            QStringLiteral("SELECT RDB$RECORD_VERSION FROM ITEMPTOTAL WHERE ITL_TYPE <> 1 "
                           "ORDER BY IP_ID, ITL_TYPE"));
        query.execute();
        QStringList rows;
        while (query.next())
            rows.append(query.asString(0));
        return rows;
    };
    const QStringList first = versions();
    // Variant 11 has its closing at index 0 and its opening at 1, variant 21 at 2 and 3. The
    // comparisons below rely on this order.
    ASSERT_EQ(first.size(), 4);
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    EXPECT_EQ(versions(), first);

    // One more piece goes out in the last month, so 5 are left, worth 12.5. Only the pair of
    // variant 11 may get a new version.
    itemRow(11, 1, 1, 12, 0, 1);
    work().commitRetaining();
    ASSERT_EQ(closeStock(), TClosingResult::Closed);
    const QStringList after = versions();
    ASSERT_EQ(after.size(), 4);
    EXPECT_NE(after.at(0), first.at(0));
    EXPECT_NE(after.at(1), first.at(1));
    EXPECT_EQ(after.at(2), first.at(2));
    EXPECT_EQ(after.at(3), first.at(3));
    EXPECT_EQ(itemRows(11, -1, 12), QStringLiteral("-5 -12.5"));
    EXPECT_EQ(itemRows(11, 0, 201), QStringLiteral("5 12.5"));
}

// Closing a year into itself would delete its own opening rows: refused, nothing written.
TEST_F(YearClosingTest, AYearIsNotClosedIntoItself)
{
    itemRow(11, 1, 0, 1, 4, 0, 8);
    accountRow(10, 0, 1, 100, 0);
    const QStringList before = closingState();
    // Both ids are valid and have periods, so only the comparison of the two years can refuse
    // this.
    EXPECT_EQ(TYearClosing(work(), 1, 1).CloseStock(2), TClosingResult::NoYear);
    EXPECT_EQ(TYearClosing(work(), 1, 1).CloseAccounts(), TClosingResult::NoYear);
    EXPECT_EQ(closingState(), before);
}

class OpeningBalanceTest : public YearClosingTest
{
};

TEST_F(OpeningBalanceTest, AnEntryAddsToThePresentOpening)
{
    // An opening is already there, debit 70 and credit 5, and the entries below must add to it.
    accountRow(10, 0, 1, 70, 5);
    TOpeningAccount account;
    ASSERT_TRUE(FindOpeningAccount(work(), 2, QStringLiteral("C001"), 1, account));
    EXPECT_EQ(account.AccId, 10);
    EXPECT_EQ(account.Debit, 70.0);
    EXPECT_EQ(account.Credit, 5.0);
    // The second argument has to fit the account: C001 is found with 2 and not with 1.
    EXPECT_FALSE(FindOpeningAccount(work(), 1, QStringLiteral("C001"), 1, account));
    // A code of sixteen letters that no account has gives false and not a database error.
    EXPECT_FALSE(FindOpeningAccount(work(), 2, QString(16, u'C'), 1, account));
    TTotalRows rows(work());
    // The row that exists becomes 70 + 30 = 100 and keeps its credit of 5. Account 20 has no
    // opening yet, so the next call creates its row.
    AddAccountOpening(rows, 1, 10, 30, 0);
    AddAccountOpening(rows, 1, 20, 0, 12);
    EXPECT_EQ(accountRows(10, 0, 1), QStringLiteral("100 5"));
    EXPECT_EQ(accountRows(20, 0, 1), QStringLiteral("0 12"));
}

struct OpeningLineCase
{
    const char *text;
    TOpeningLineRead read;
    // The code and the two amounts are compared only when the line is expected to read.
    const char *code;
    double debit;
    double credit;
};

class OpeningLineTest : public ::testing::TestWithParam<OpeningLineCase>
{
};

TEST_P(OpeningLineTest, ReadsCodeDebitAndCredit)
{
    const OpeningLineCase &c = GetParam();
    TAccountOpeningLine line;
    ASSERT_EQ(ParseAccountOpeningLine(QString::fromUtf8(c.text), line), c.read) << c.text;
    // Nothing is said about the contents of the line when it was not read, so a caller must look
    // at the result first.
    if (c.read != TOpeningLineRead::Read)
        return;
    EXPECT_EQ(line.Code, QString::fromUtf8(c.code));
    EXPECT_DOUBLE_EQ(line.Debit, c.debit);
    EXPECT_DOUBLE_EQ(line.Credit, c.credit);
}

// Comma and dot both work as decimal mark, and tabs or several spaces separate like one space. A
// second comma in a number, letters or a missing amount make the whole line unreadable, while
// blank text is Empty and so is no error.
INSTANTIATE_TEST_SUITE_P(Lines, OpeningLineTest,
                         ::testing::Values(OpeningLineCase{"C001 12,50 0", TOpeningLineRead::Read, "C001", 12.5, 0},
                                           OpeningLineCase{"  C001\t3.25   -1,5  ", TOpeningLineRead::Read, "C001",
                                                           3.25, -1.5},
                                           OpeningLineCase{"   ", TOpeningLineRead::Empty, "", 0, 0},
                                           OpeningLineCase{"C001 12,5,0 0", TOpeningLineRead::Unreadable, "", 0, 0},
                                           OpeningLineCase{"C001 abc 0", TOpeningLineRead::Unreadable, "", 0, 0},
                                           OpeningLineCase{"C001 12", TOpeningLineRead::Unreadable, "", 0, 0}));

TEST_F(OpeningBalanceTest, AnImportListsTheLinesItLeavesOut)
{
    // Five lines go in. The blank one is dropped without a trace, "C001 x 0" does not read, and
    // S001 is no account of the type asked for, so these two are listed as left out. Two remain.
    const TAccountOpeningImport import = ReadAccountOpeningLines(
        work(), 2, 1,
        {QStringLiteral("C001 12,50 0"), QString(), QStringLiteral("C001 x 0"), QStringLiteral("S001 1 1"),
         QStringLiteral("C001 0 2.5")});
    ASSERT_EQ(import.Lines.size(), 2);
    // Accounts and Lines run in parallel: the same index gives the account and the amounts of one
    // line. Both lines of C001 stay separate entries.
    EXPECT_EQ(import.Accounts.at(0).AccId, 10);
    EXPECT_DOUBLE_EQ(import.Lines.at(0).Debit, 12.5);
    EXPECT_DOUBLE_EQ(import.Lines.at(1).Credit, 2.5);
    EXPECT_EQ(import.LeftOut, (QStringList{QStringLiteral("C001 x 0"), QStringLiteral("S001 1 1")}));
}

class StockCountTest : public YearClosingTest
{
};

TEST_F(StockCountTest, EnteredPiecesAddToTheCountAtItsAverage)
{
    itemRow(11, 1, 0, 1, 10, 0, 20);
    TCountedBarcode item;
    ASSERT_TRUE(ResolveCountBarcode(work(), QStringLiteral("B11"), item));
    EXPECT_EQ(item.IpId, 11);
    EXPECT_EQ(item.ItId, 1);
    const TStockFigures present = ReadStockOpening(work(), 11, 1, 1);
    EXPECT_EQ(present.Quant, 10.0);
    EXPECT_EQ(present.Value, 20.0);
    // The average of what is there is 20 / 10 = 2, so 5 more pieces are proposed at 10. With
    // nothing counted yet there is no average to use, and the proposal is 0.
    EXPECT_DOUBLE_EQ(ProposedCountValue(present, 5), 10.0);
    EXPECT_DOUBLE_EQ(ProposedCountValue({}, 5), 0.0);
    TTotalRows rows(work());
    // Adds to the row of warehouse 1: 10 + 5 pieces and 20 + 10 in value. The call after it finds
    // no row in warehouse 2 and makes one.
    AddStockOpening(rows, 1, 1, item, 5, 10);
    AddStockOpening(rows, 1, 2, item, 1, 3);
    EXPECT_EQ(itemRows(11, 0, 1), QStringLiteral("15 30;1 3"));
}

TEST_F(StockCountTest, AnImportedLineEndsWithTheWholeQuantityAtItsPrice)
{
    itemRow(11, 1, 0, 1, 10, 0, 20);
    // Each line holds a barcode, a quantity and a price. The unknown barcode becomes an error, the
    // blank line disappears, and B21 stays as an entry although its quantity cannot be read.
    const TStockCountImport import = ReadStockCountLines(
        work(), 1, 1,
        {QStringLiteral("B11 4 2,5"), QStringLiteral("NOPE 3 1"), QStringLiteral(""), QStringLiteral("B21 x 2")});
    ASSERT_EQ(import.Entries.size(), 2);
    EXPECT_DOUBLE_EQ(import.Entries.at(0).Quant, 4);
    // The price applies to the whole quantity after the import: (10 + 4) x 2.5 = 35. As 20 is
    // already there, the entry adds only 15.
    EXPECT_DOUBLE_EQ(import.Entries.at(0).Value, 15);
    EXPECT_DOUBLE_EQ(import.Entries.at(1).Quant, 0); // numbers that do not read are 0
    ASSERT_EQ(import.Errors.size(), 1);
    EXPECT_EQ(import.Errors.at(0).Barcode, QStringLiteral("NOPE"));
    EXPECT_EQ(import.Errors.at(0).Comment, QStringLiteral("Άγνωστο barcode"));
    // The message repeats the whole line as it was read, not just the barcode, with CR LF line
    // ends.
    EXPECT_EQ(StockCountErrorText(import.Errors),
              QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\nNOPE 3 1\r\n"));
    TTotalRows rows(work());
    // The entry holds differences, so it goes in through the same adding call as a typed count and
    // ends at 14 pieces worth 35.
    AddStockOpening(rows, 1, 1, import.Entries.at(0).Item, import.Entries.at(0).Quant, import.Entries.at(0).Value);
    EXPECT_EQ(itemRows(11, 0, 1), QStringLiteral("14 35"));
    // A new row: quantity x price; a row with quantity and no price keeps its value.
    EXPECT_DOUBLE_EQ(ImportedCountValue({}, 4, 2.5), 10);
    // Without this exception a price of 0 would give 14 x 0 - 20 = -20 and wipe out the value that
    // is there.
    EXPECT_DOUBLE_EQ(ImportedCountValue({10, 20}, 4, 0), 0);
}

TEST_F(StockCountTest, BulkActionsWorkOnOneWarehouse)
{
    // Earlier years: 2025 without purchases, 2024 with an average of 3.20.
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (-1, '2025', '2025', '2025-01-01', '2025-12-31')"));
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (-2, '2024', '2024', '2024-01-01', '2024-12-31')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                        "VALUES (-1, -1, 1, 1, 'Μ', '2025-01-01', '2025-12-31')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                        "VALUES (-2, -2, 1, 1, 'Μ', '2024-01-01', '2024-12-31')"));
    // 10 pieces bought for 32 in 2024 make the average of 3.20 that the search must reach after
    // finding nothing in 2025.
    itemRow(11, 1, 1, -2, 10, 0, 32);
    itemRow(11, 1, 0, 1, 5, 0, 1);
    itemRow(21, 2, 0, 1, 2, 0, 9);
    itemRow(11, 1, 0, 1, 7, 0, 8, 2);
    fb::Transaction &transaction = work();
    // Values the two openings of warehouse 1 and returns how many it handled. Variant 11 gets 5 x
    // 3.20 = 16. Item 2 was never bought, so its 9 is replaced by 0. The 7 pieces in warehouse 2
    // keep their value of 8.
    EXPECT_EQ(ValueStockOpening(transaction, 1, 1, 1, 0), 2);
    EXPECT_EQ(itemRows(11, 0, 1), QStringLiteral("5 16;7 8"));
    EXPECT_EQ(itemRows(21, 0, 1), QStringLiteral("2 0"));
    // Clears the value in warehouse 2 and leaves its quantity alone.
    ZeroStockOpeningValues(transaction, 1, 2);
    EXPECT_EQ(itemRows(11, 0, 1), QStringLiteral("5 16;7 0"));
    // Removes the openings of warehouse 1 only; the row of warehouse 2 is still there.
    DeleteStockOpening(transaction, 1, 1);
    EXPECT_EQ(itemRows(11, 0, 1), QStringLiteral("7 0"));
    EXPECT_EQ(itemRows(21, 0, 1), QString());
}

// Physical inventory: the movement brings the book stock to the count.
TEST_F(StockCountTest, ACountPostsItsDifferenceFromTheBookStock)
{
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (13, 'ΦΑ', 'Φυσική Απογραφή', 211, 0, 'T', 0, 4)"));
    itemRow(11, 1, 0, 1, 12, 0, 24);
    work().commitRetaining();
    fb::Transaction &transaction = work();
    // The flag chooses between a search by barcode and one by item, which needs no barcode. A
    // barcode without rows, or a warehouse without stock, gives 0.
    EXPECT_EQ(CurrentBookStock(transaction, true, QStringLiteral("B11"), 1, 1, 1), 12.0);
    EXPECT_EQ(CurrentBookStock(transaction, true, QStringLiteral("B12"), 1, 1, 1), 0.0);
    EXPECT_EQ(CurrentBookStock(transaction, false, QString(), 1, 1, 2), 0.0);

    // Counted 10 against 12 in the books gives 10 - 12 = -2 pieces, and at a cost of 2 a value of
    // -4. The comment keeps the old stock of 12 for the reader of the document.
    const TCountMovement movement = CountMovement(10, 12, 2);
    EXPECT_EQ(movement.Quant, -2.0);
    EXPECT_EQ(movement.Value, -4.0);
    EXPECT_EQ(movement.Comment, QStringLiteral("Προηγ. Υπόλοιπο Απ.: 12"));
    // When the count agrees with the books there is nothing to post.
    EXPECT_EQ(CountMovement(12, 12, 2).Quant, 0.0);

    // Posts the difference as a document line, and the books go from 12 to the counted 10.
    ASSERT_TRUE(saveNew(*station, 13, QDate(2026, 3, 1), {{11, movement.Quant, movement.Value, 211}}, {}, 6, 1).Saved);
    work().commitRetaining();
    EXPECT_EQ(CurrentBookStock(transaction, true, QStringLiteral("B11"), 1, 1, 1), 10.0);
    EXPECT_EQ(CurrentBookStock(transaction, false, QString(), 1, 1, 1), 10.0);

    // A sale after the count: the stock at the count's date leaves it out.
    ASSERT_TRUE(saveNew(*station, 10, QDate(2026, 4, 10), {{11, 3, 30, 1}}, {}, 0, 1).Saved);
    work().commitRetaining();
    // Three more pieces are gone from the current stock: 10 - 3 = 7.
    EXPECT_EQ(CurrentBookStock(transaction, false, QString(), 1, 1, 1), 7.0);
    // The same data give a different stock for each date: 12 before the count of 1 March, 10 at
    // the end of March and 7 after the sale of 10 April.
    EXPECT_EQ(BookStockAtDate(transaction, false, QString(), 1, QDate(2026, 1, 1), QDate(2026, 3, 31), 1), 10.0);
    EXPECT_EQ(BookStockAtDate(transaction, true, QStringLiteral("B11"), 1, QDate(2026, 1, 1), QDate(2026, 2, 28), 1),
              12.0);
    EXPECT_EQ(BookStockAtDate(transaction, true, QStringLiteral("B11"), 1, QDate(2026, 1, 1), QDate(2026, 5, 1), 1),
              7.0);

    // A return at the till (its line of the till's sale kind 0) brings two pieces
    // back: the stock at a later date counts them in, as the totals do.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                        "DS_PRINTMODE) VALUES (14, 'ΑΠΕ', 'Επιστροφές', 47, 0, 'T', 0, 4)"));
    // The line carries a positive 2, and still the stock goes up from 7 to 9, because the document
    // is a return.
    ASSERT_TRUE(saveNew(*station, 14, QDate(2026, 5, 10), {{11, 2, 20, 0}}, {}, 0, 1).Saved);
    work().commitRetaining();
    EXPECT_EQ(CurrentBookStock(transaction, false, QString(), 1, 1, 1), 9.0);
    // Both ways of searching must agree with the current stock once the date lies after the last
    // document.
    for (const bool byBarcode : {false, true})
        EXPECT_EQ(BookStockAtDate(transaction, byBarcode, QStringLiteral("B11"), 1, QDate(2026, 1, 1),
                                  QDate(2026, 5, 31), 1),
                  9.0)
            << byBarcode;
}

} // namespace
