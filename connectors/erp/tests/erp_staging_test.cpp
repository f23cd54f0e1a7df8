#include <connectors/erp/StagingTable.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

TEST(StagingRowsColumns, TypesKeepTheirParenthesesAndTheTablesOddSpacing)
{
    const QString create = QStringLiteral(
        "CREATE TABLE tmp_import (  IT_CODE     VARCHAR(25),   IP_DATE     DATE,IT_NETCOST  NUMERIC(12,3), "
        "IP_PRICE    NUMERIC(12,3)) ");
    const QList<std::pair<QString, QString>> expected{{QStringLiteral("IT_CODE"), QStringLiteral("VARCHAR(25)")},
                                                      {QStringLiteral("IP_DATE"), QStringLiteral("DATE")},
                                                      {QStringLiteral("IT_NETCOST"), QStringLiteral("NUMERIC(12,3)")},
                                                      {QStringLiteral("IP_PRICE"), QStringLiteral("NUMERIC(12,3)")}};
    EXPECT_EQ(StagingRows::ColumnTypes(create), expected);
    EXPECT_EQ(ConnectionTableSql(create),
              QStringLiteral("CREATE GLOBAL TEMPORARY TABLE tmp_import (  IT_CODE     VARCHAR(25),   IP_DATE     "
                             "DATE,IT_NETCOST  NUMERIC(12,3), IP_PRICE    NUMERIC(12,3)) ON COMMIT PRESERVE ROWS"));
}

class StagingRowsTest : public DataModTest
{
protected:
    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }
};

TEST_F(StagingRowsTest, ARefusedRowFailsAloneAndTheRowsStayWithTheirConnection)
{
    const QString create = QStringLiteral("CREATE TABLE TMP_T (C VARCHAR(5), N NUMERIC(9,2), D DATE)");
    fb::ExecuteWrite(DataMod->IBTransaction, ConnectionTableSql(create));
    DataMod->IBTransaction.commitRetaining();

    StagingRows rows(DataMod->IBTransaction, create, {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("N")});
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
    EXPECT_EQ(refused, (QStringList{QStringLiteral("TOOLONG"), QStringLiteral("R30")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 43);
    EXPECT_EQ(value(QStringLiteral("SELECT C || '/' || N || '/' || D FROM TMP_T WHERE C = 'R8'")).toString(),
              QStringLiteral("R8/8.25/2026-01-09"));
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 43) << "kept after the commit";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TMP_T")).toInt(), 0)
        << "another connection does not see them";
}

TEST(StagedCodesRule, ACodeCountsAsMetOnlyOnceItWasCreatedAndCommitted)
{
    StagedCodes codes(2);
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0));
    EXPECT_FALSE(codes.hasNew(1));
    codes.committed(); // the statement of column 0 did not run (or failed)
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "not created: still new";
    codes.created(0);
    codes.newBatch(); // the batch was rolled back
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "created but not committed: still new";
    codes.created(0);
    codes.committed();
    codes.stage(0, QStringLiteral("S1"));
    codes.stage(1, QStringLiteral("S1"));
    EXPECT_FALSE(codes.hasNew(0)) << "met in an earlier batch";
    EXPECT_TRUE(codes.hasNew(1)) << "each column has its own codes";
    codes.stage(0, QStringLiteral("S2"));
    EXPECT_TRUE(codes.hasNew(0));
    codes.clearRun();
    codes.stage(0, QStringLiteral("S1"));
    EXPECT_TRUE(codes.hasNew(0)) << "a new run meets every code anew";
}
