/*
 * Tests the building and sending of the two daily reports, turnover totals in DAILYZ and item
 * sales in DAILYBARCODE, against a fixture database. Each test inserts receipts and lines, then
 * calls the builder directly or goes through RunDailyZReports with a sender made of lambdas, and
 * checks the rows left in the tables and the dates returned. Dates are relative to today, because
 * the current day is left out of the reports. The builder works in its own transaction, so test
 * data must be committed before it runs.
 */
#include <connectors/importforms/DailyZReports.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

#include <memory>

// A store (site 3) whose receipts of kind 0 feed both reports; the template's
// kind 0 is made a plain sale (value and quantity sign 1).
class DailyZReportsTest : public DataModTest
{
protected:
    // The SQL of the sending test spells this number out as DZ_POS = 3 and DB_POS = 3, so the two
    // must change together.
    static constexpr qint64 Site = 3;

    void SetUp() override
    {
        DataModTest::SetUp();
        exec(QStringLiteral("UPDATE DOCKIND SET DK_TYPE = 2, DK_ST_OVF = 1, DK_ST_OQF = 1, DK_CANC_F = 1 "
                            "WHERE DK_ID = 0"));
        // A second transaction on the same database with the parameters of the main one. The
        // builder keeps working on it, so it has to outlive the builder.
        transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        transaction->setParams(DataMod->IBTransaction.params());
        builder = std::make_unique<TDailyZBuilder>(*transaction, Site);
    }
    void TearDown() override
    {
        // The builder goes before the transaction it was built on, and the transaction is finished
        // before the base class takes down its part.
        builder.reset();
        if (transaction->isActive())
            transaction->commit();
        transaction.reset();
        DataModTest::TearDown();
    }
    static void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        // Firebird shows no uncommitted rows to other transactions, so without this commit the
        // builder would not find the data. Retaining keeps the main transaction usable for the
        // next statement.
        DataMod->IBTransaction.commitRetaining();
    }
    // A receipt of the day with net value 10 in VAT class 1 and 2.40 VAT, optionally on a card.
    void receipt(int id, const QDate &day, const QString &card = QString())
    {
        // The gross value 12.40 is the net 10 plus 2.40 VAT, which the expected sums below build
        // on. An empty card becomes an unquoted NULL, so that the receipt does not count as a card
        // payment.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                            "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_CARDNO, REC_VERSION) "
                            "VALUES (%1, %2, '%3', '10:00', 0, 1, 1, 0, 1, 'F', 1, 12.40, 10, 2.40, %4, 0)")
                 .arg(id)
                 .arg(Site)
                 .arg(day.toString(Qt::ISODate), card.isEmpty() ? QStringLiteral("NULL") : u'\'' + card + u'\''));
    }
    // The value is gross and the net is given separately, so the expected VAT of a line is their
    // difference: 12.40 - 10 = 2.40.
    void line(int id, int receiptId, const QDate &day, const QString &barcode, double vat, double quant,
              double value, double net)
    {
        // Each arg() fills the lowest marker still open, so the calls below must follow the
        // numbering of the markers and not the order of the parameters.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IT_BARCODE, IS_QUANT, IS_VALUE, IS_NETVALUE, "
                            "VAT_DATA, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES (%1, %2, %3, '%4', %5, %6, %7, "
                            "%8, '%9', '10:00', 1, 0)")
                 .arg(id)
                 .arg(receiptId)
                 .arg(Site)
                 .arg(barcode)
                 .arg(quant)
                 .arg(value)
                 .arg(net)
                 .arg(vat)
                 .arg(day.toString(Qt::ISODate)));
    }
    QVariant value(const QString &sql) { return committed(sql); }

    const QDate today = QDate::currentDate();
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<TDailyZBuilder> builder;
};

TEST_F(DailyZReportsTest, SalesOnlyTodayBuildNothingSendNothingAndMoveNoDate)
{
    receipt(1, today);
    line(1, 1, today, QStringLiteral("520001"), 24, 1, 12.40, 10);
    int sends = 0;
    // Both send functions raise the same counter, so a final 0 shows that neither was called.
    const TDailyZSender sender{[](bool) {}, [&] { return ++sends > 0; }, [&] { return ++sends > 0; }};
    // Both reports are switched on and start ten days back. The receipt is thus well inside the
    // range, and only its being from today keeps it out.
    const TDailyZRunResult result
        = RunDailyZReports(*builder, {true, true, today.addDays(-10), today.addDays(-10)}, &sender);
    EXPECT_FALSE(result.Sent);
    EXPECT_FALSE(result.BuildFailed);
    EXPECT_FALSE(result.NewTotalsDate.isValid());
    EXPECT_FALSE(result.NewItemSalesDate.isValid());
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYZ")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")).toInt(), 0);
}

// The start date itself is excluded: of three receipts, the two from two days ago count and the
// one lying exactly on the start does not.
TEST_F(DailyZReportsTest, TotalsSumTheDaysAfterTheStartAndRewriteADayWithANewKey)
{
    const QDate day = today.addDays(-2);
    receipt(1, day, QStringLiteral("C1"));
    receipt(2, day);
    receipt(3, today.addDays(-5)); // on the start date: not included
    // An older row for the same day and site, with a value that cannot be mistaken for a sum. The
    // build must replace it, not add a second row beside it.
    exec(QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE, REC_VERSION) VALUES (900, '%1', %2, 1, 0)")
             .arg(day.toString(Qt::ISODate))
             .arg(Site));
    EXPECT_EQ(builder->BuildDailyTotals(today.addDays(-5)), TDailyZBuilder::Outcome::Written);
    EXPECT_EQ(builder->LastTotalsDay, day);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYZ")).toInt(), 1);
    // The key differs from 900, so the row was written anew and not updated in place.
    EXPECT_NE(value(QStringLiteral("SELECT DZ_ID FROM DAILYZ")).toInt(), 900);
    // Two receipts of 12.40 give 24.80, their net values 20 and their VAT 4.80. As both have
    // amounts in VAT class 1 alone, the class totals equal the overall ones and class 2 stays 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_VALUE FROM DAILYZ")).toDouble(), 24.80);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_NVALUE FROM DAILYZ")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_TOTNV1 FROM DAILYZ")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_FVALUE FROM DAILYZ")).toDouble(), 4.80);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_TOTFV1 FROM DAILYZ")).toDouble(), 4.80);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_TOTNV2 FROM DAILYZ")).toDouble(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT DZ_RECEIPTCNT FROM DAILYZ")).toInt(), 2);
    // Only the first receipt has a card number, so the card figures are one payment of 12.40.
    EXPECT_EQ(value(QStringLiteral("SELECT DZ_CARDCNT FROM DAILYZ")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_CARDVALUE FROM DAILYZ")).toDouble(), 12.40);
    EXPECT_EQ(value(QStringLiteral("SELECT DZ_POS FROM DAILYZ")).toInt(), Site);
}

TEST_F(DailyZReportsTest, ABarcodeSoldAtTwoVatRatesKeepsBothGroups)
{
    const QDate day = today.addDays(-1);
    receipt(1, day);
    // The same barcode at 24 and 13 percent must give two rows, with VAT of 12.40 - 10 = 2.40 and
    // 11.30 - 10 = 1.30.
    line(1, 1, day, QStringLiteral("520001"), 24, 2, 12.40, 10);
    line(2, 1, day, QStringLiteral("520001"), 13, 1, 11.30, 10);
    line(3, 1, day, QStringLiteral("520002"), 24, -1, -5, -4); // a return: neither sum positive
    EXPECT_EQ(builder->BuildDailyItemSales(today.addDays(-3)), TDailyZBuilder::Outcome::Written);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DB_QUANT FROM DAILYBARCODE WHERE DB_VAT = 24")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DB_FPA FROM DAILYBARCODE WHERE DB_VAT = 24")).toDouble(), 2.40);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DB_FPA FROM DAILYBARCODE WHERE DB_VAT = 13")).toDouble(), 1.30);
    // Built again (a send that failed): the same two rows, with new keys.
    EXPECT_EQ(builder->BuildDailyItemSales(today.addDays(-3)), TDailyZBuilder::Outcome::Written);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")).toInt(), 2);
    // 12.40 + 11.30 = 23.70; rows left over from the first build would double this.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(DB_VALUE) FROM DAILYBARCODE")).toDouble(), 23.70);
}

TEST_F(DailyZReportsTest, AHeadOfficeRunSendsItsOwnRowsAndKeepsTheBranchRows)
{
    const QDate day = today.addDays(-1);
    receipt(1, day);
    line(1, 1, day, QStringLiteral("520001"), 24, 1, 12.40, 10);
    // Rows received from branch 7 for the same day.
    exec(QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE, REC_VERSION) VALUES (900, '%1', 7, 99, 0)")
             .arg(day.toString(Qt::ISODate)));
    exec(QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT, DB_VAT, REC_VERSION) "
                        "VALUES (900, '%1', 7, '520001', 5, 24, 0)")
             .arg(day.toString(Qt::ISODate)));
    // Records each call of the flag function, to check that the flag is raised once and lowered
    // again at the end.
    QList<bool> flags;
    int ownRowsAtSend = 0;
    // The totals are accepted and the item sales refused, so one run covers both outcomes. The
    // first send function also counts the site's rows at the moment it is called.
    const TDailyZSender sender{[&](bool on) { flags << on; },
                               [&] {
                                   ownRowsAtSend = value(QStringLiteral("SELECT COUNT(*) FROM DAILYZ WHERE DZ_POS = 3"))
                                                       .toInt();
                                   return true;
                               },
                               [] { return false; }};
    const QDate from = today.addDays(-4);
    const TDailyZRunResult result = RunDailyZReports(*builder, {true, true, from, from}, &sender);
    EXPECT_TRUE(result.Sent);
    // The flag is lowered although the second send failed.
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_EQ(ownRowsAtSend, 1) << "the built rows are committed before the send";
    EXPECT_EQ(result.NewTotalsDate, day);
    EXPECT_FALSE(result.NewItemSalesDate.isValid()) << "a failed send moves no date";
    // The site's own rows are gone from both tables, even those whose send failed. Since that
    // report's date did not move, they can be built again from the same start.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYZ WHERE DZ_POS = 3")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE WHERE DB_POS = 3")).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DZ_VALUE FROM DAILYZ WHERE DZ_POS = 7")).toDouble(), 99);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE WHERE DB_POS = 7")).toInt(), 1);
}

TEST_F(DailyZReportsTest, WithoutAConnectionTheBuiltRowsStay)
{
    const QDate day = today.addDays(-1);
    receipt(1, day);
    // Only the totals are requested, so the second date stays empty. The null sender stands for a
    // missing connection: the rows are built but neither sent nor removed.
    const TDailyZRunResult result = RunDailyZReports(*builder, {true, false, day.addDays(-1), {}}, nullptr);
    EXPECT_FALSE(result.Sent);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DAILYZ")).toInt(), 1);
}
