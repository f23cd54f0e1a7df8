/*
 * Runs the staging code against a real Firebird database, apart from the create text and the code
 * sets, which are checked on their own. The fixture's shared transaction carries the work, so
 * reads made through it see staged rows before they are committed. The tests go from a single
 * refused row, through a table made again with other columns, to a table that a second connection
 * keeps in use.
 */
#include <connectors/erp/StagingTable.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/heldtable.h>

#include <gtest/gtest.h>

TEST(ConnectionTable, TheCreateKeepsItsTextAndBecomesATableOfTheConnectionsRows)
{
    const QString create = QStringLiteral(
        "CREATE TABLE tmp_import (  IT_CODE     VARCHAR(25),   IP_DATE     DATE,IT_NETCOST  NUMERIC(12,3), "
        "IP_PRICE    NUMERIC(12,3)) ");
    // The inner blanks and the lower-case name stay as they were; only the blank at the end goes,
    // so a single one stands before ON COMMIT.
    EXPECT_EQ(ConnectionTableSql(create),
              QStringLiteral("CREATE GLOBAL TEMPORARY TABLE tmp_import (  IT_CODE     VARCHAR(25),   IP_DATE     "
                             "DATE,IT_NETCOST  NUMERIC(12,3), IP_PRICE    NUMERIC(12,3)) ON COMMIT PRESERVE ROWS"));
}

class StagingRowsTest : public DataModTest
{
protected:
    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // Stages the rows into table's columns and returns the first value of each refused row.
    QStringList refused(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
    {
        // Local on purpose: its prepared blocks are gone when the helper returns, before a test
        // drops and creates the table again.
        StagingRows staging(DataMod->IBTransaction, table, columns);
        for (const QVariantList &values : rows)
            staging.add(values);
        QStringList refused;
        staging.flush([&](const QVariantList &values, const QString &error) {
            // A null first value is reported as an empty string, which is why QString() stands
            // among the expected refusals below.
            if (!error.isEmpty())
                refused << values.value(0).toString();
        });
        return refused;
    }
};

TEST_F(StagingRowsTest, ARefusedRowFailsAloneAndTheRowsStayWithTheirConnection)
{
    const QString create = QStringLiteral("CREATE TABLE TMP_T (C VARCHAR(5), N NUMERIC(9,2), D DATE)");
    fb::ExecuteWrite(DataMod->IBTransaction, ConnectionTableSql(create));
    // Firebird makes a new table usable once its create is committed; retaining keeps the same
    // transaction open for the staging that follows.
    DataMod->IBTransaction.commitRetaining();

    // The columns are named in another order than the table has them, so the values must follow
    // this list and not the table.
    StagingRows rows(DataMod->IBTransaction, QStringLiteral("TMP_T"),
        { QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("N") });
    // Two of the 45 rows cannot be stored: row 7 has 7 characters for a VARCHAR(5), and row 30 has
    // a number far beyond NUMERIC(9,2). The single block of 45 therefore fails, and the row-by-row
    // pass has to store the other 43.
    for (int at = 0; at < 45; ++at) {
        const QString code = at == 7 ? QStringLiteral("TOOLONG") : QStringLiteral("R%1").arg(at);
        const QVariant number = at == 30 ? QVariant(1e12) : QVariant(at + 0.25);
        rows.add({QDate(2026, 1, 1).addDays(at), code, number});
    }
    EXPECT_EQ(rows.held(), 45);
    QStringList seen, refused;
    rows.flush([&](const QVariantList &values, const QString &error) {
        seen << values.value(1).toString();
        if (!error.isEmpty())
            refused << values.value(1).toString();
    });
    EXPECT_EQ(rows.held(), 0);
    ASSERT_EQ(seen.size(), 45);
    EXPECT_EQ(seen.first(), QStringLiteral("R0")) << "every row is reported, in the order added";
    EXPECT_EQ(seen.last(), QStringLiteral("R44"));
    // Both bad rows are reported, so the pass does not stop at the first refusal.
    EXPECT_EQ(refused, (QStringList{QStringLiteral("TOOLONG"), QStringLiteral("R30")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 43);
    // Row 8 carries 8 + 0.25 and 1 January plus 8 days.
    EXPECT_EQ(value(QStringLiteral("SELECT C || '/' || N || '/' || D FROM TMP_T WHERE C = 'R8'")).toString(),
              QStringLiteral("R8/8.25/2026-01-09"));
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 43) << "kept after the commit";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 0)
        << "another connection does not see them";
}

TEST_F(StagingRowsTest, TheRowsTakeTheTypesOfTheTableAsCreatedByTheCurrentPhase)
{
    const QStringList columns { QStringLiteral("C"), QStringLiteral("N") };
    // The same three rows meet both tables; which of them is refused depends only on the column
    // types in force.
    const QList<QVariantList> rows { { QStringLiteral("TOOLONG"), 1 }, { QStringLiteral("R1"), 5000 },
        { QVariant(), 2 } };
    RecreateStagingTable(DataMod->IBTransaction, QStringLiteral("TMP_T"),
        ConnectionTableSql(QStringLiteral("CREATE TABLE TMP_T (C VARCHAR(5), N NUMERIC(9,2))")));
    // VARCHAR(5) is too short for TOOLONG, while 5000 fits NUMERIC(9,2) and the null is allowed.
    EXPECT_EQ(refused(QStringLiteral("TMP_T"), columns, rows), QStringList { QStringLiteral("TOOLONG") });

    // Another phase creates the table again: wider text, a smaller number, a default and a rule.
    RecreateStagingTable(DataMod->IBTransaction, QStringLiteral("TMP_T"),
        ConnectionTableSql(
            QStringLiteral("CREATE TABLE TMP_T (C VARCHAR(9) DEFAULT 'X' NOT NULL, N NUMERIC(4,1))")));
    // Now TOOLONG fits into 9 characters. NUMERIC(4,1) is kept in 16 bits and ends at 3276.7, so
    // 5000 is refused. The null is refused as well: the insert names the column, so its default
    // does not step in for NOT NULL.
    EXPECT_EQ(
        refused(QStringLiteral("TMP_T"), columns, rows), (QStringList { QStringLiteral("R1"), QString() }));
    // Just the first row is left, its 1 shown with the one decimal of the new type.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(C || '/' || N) FROM TMP_T")).toString(),
        QStringLiteral("TOOLONG/1.0"));
}

TEST_F(StagingRowsTest, AnotherConnectionHoldingTheTableWithOtherColumnsStopsItBeingMadeAnew)
{
    // A second workstation has TMP_T as its own layout, with rows staged in it.
    auto other = std::make_unique<HeldWorkTable>(db.path(), QStringLiteral("TMP_T"));
    const QString create = ConnectionTableSql(QStringLiteral("CREATE TABLE TMP_T (C VARCHAR(5), N NUMERIC(9,2))"));
    // A try block in place of EXPECT_THROW, because the members of the error are checked too.
    try {
        RecreateStagingTable(DataMod->IBTransaction, QStringLiteral("TMP_T"), create);
        FAIL() << "the table of the other layout was taken as made anew";
    } catch (const StagingTableError &error) {
        EXPECT_EQ(error.table(), QStringLiteral("TMP_T"));
        // The list leaves out the asking connection, so the one entry must be the second
        // workstation; the user name comes first in it.
        ASSERT_EQ(error.holders().size(), 1) << qPrintable(error.holders().join(u'|'));
        EXPECT_TRUE(error.holders().first().startsWith(QStringLiteral("SYSDBA"))) << qPrintable(error.holders().first());
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains(QStringLiteral("TMP_T")) && text.contains(error.holders().first())) << qPrintable(text);
        EXPECT_FALSE(error.reason().isEmpty());
    }
    EXPECT_TRUE(DataMod->IBTransaction.isActive()) << "the caller's transaction is started again";
    // OTHER is a column of the second connection's layout, so finding it shows that the drop
    // changed nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TMP_T' "
                                   "AND RDB$FIELD_NAME = 'OTHER'"))
                  .toInt(),
        1)
        << "the other connection's table is left as it is";

    // Once the other connection lets it go, it is made anew.
    other.reset();
    RecreateStagingTable(DataMod->IBTransaction, QStringLiteral("TMP_T"), create);
    // No refusals means that the row went into the new layout.
    EXPECT_EQ(refused(QStringLiteral("TMP_T"), { QStringLiteral("C"), QStringLiteral("N") },
                  { { QStringLiteral("R1"), 1 } }),
        QStringList());

    // A create the database refuses is no table to stage into either.
    EXPECT_THROW(RecreateStagingTable(DataMod->IBTransaction, QStringLiteral("TMP_T"),
                     QStringLiteral("CREATE TABLE TMP_T (C NOSUCHTYPE)")),
        StagingTableError);
}

TEST(StagedCodesRule, ACodeCountsAsMetOnlyOnceItWasCreatedAndCommitted)
{
    StagedCodes codes(2);
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0));
    EXPECT_FALSE(codes.hasNew(1));
    // Ends the batch, but moves nothing to the met codes, since created was not called for the
    // column.
    codes.committed(); // the statement of column 0 did not run (or failed)
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "not created: still new";
    codes.created(0);
    // Empties the created codes along with the batch, so a later commit cannot count them.
    codes.newBatch(); // the batch was rolled back
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "created but not committed: still new";
    codes.created(0);
    codes.committed();
    codes.stage(0, QStringLiteral("S1"));
    // The same text as in column 0, where it is met by now.
    codes.stage(1, QStringLiteral("S1"));
    EXPECT_FALSE(codes.hasNew(0)) << "met in an earlier batch";
    EXPECT_TRUE(codes.hasNew(1)) << "each column has its own codes";
    codes.stage(0, QStringLiteral("S2"));
    EXPECT_TRUE(codes.hasNew(0));
    // Forgets the met codes too, which newBatch leaves alone.
    codes.clearRun();
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "a new run meets every code anew";
}
