/*
 * Checks that commission rows are created for sellers and item groups, and that a line's
 * commissions are worked out from them. SetUp replaces the sellers and the features of tables 1
 * and 2 with known ones, since the expected counts are products of their numbers. A line's group
 * commission depends on rows that CreateMissingCommissions has made, so that call comes first.
 */
#include "partiesfixture.h"

#include <items/parties/SellerCommission.h>

#include <core/data/AppInfo.h>

#include <gtest/gtest.h>

namespace {

// Three sellers and five values in item feature table 1, two in table 2.
class SellerCommissionTest : public PartiesTest
{
protected:
    void SetUp() override
    {
        PartiesTest::SetUp();
        // Commission rows carry a seller's SL_ID, so they are cleared before the sellers.
        exec(QStringLiteral("DELETE FROM SALESCOMMITION"));
        exec(QStringLiteral("DELETE FROM SELLER"));
        // Seller n earns 2n percent: 2, 4 and 6.
        for (int id = 1; id <= 3; ++id)
            exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, SL_ACTIVE, REC_VERSION) "
                                "VALUES (%1, 'S%1', 'Πωλητής %1', %2, 'T', 0)")
                     .arg(id)
                     .arg(id * 2));
        // The id is raised before use, so table 1 gets 9001 to 9005 and table 2 gets 9006 and
        // 9007. The DELETE below relies on this range to remove the older features without
        // touching these.
        int id = 9000;
        for (int table = 1; table <= 2; ++table)
            for (int n = 1; n <= (table == 1 ? 5 : 2); ++n)
                exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                                    "VALUES (%1, %2, 'G%3', 'Ομάδα %3', 0)")
                         .arg(++id)
                         .arg(table)
                         .arg(n));
        exec(QStringLiteral("DELETE FROM ITEMFEATURE WHERE IF_TBNO IN (1, 2) AND IF_ID < 9000"));
    }

    static int rows(int table)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM SALESCOMMITION SC JOIN ITEMFEATURE F ON F.IF_ID = SC.IF_ID "
                                    "WHERE F.IF_TBNO = %1")
                         .arg(table))
            .toInt();
    }
};

TEST_F(SellerCommissionTest, EveryPairGetsOneRowAndAnotherGroupAddsItsOwn)
{
    EXPECT_EQ(SellerSalesGroup(), 1);
    // 3 sellers x 5 values = 15 rows, each starting at commission 0. The second call finds every
    // pair present and adds none; table 2 then adds 3 x 2 = 6.
    EXPECT_EQ(CreateMissingCommissions(DataMod->IBTransaction, 1), 15);
    EXPECT_EQ(CreateMissingCommissions(DataMod->IBTransaction, 1), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(SC_COMMITION) FROM SALESCOMMITION")).toDouble(), 0);
    EXPECT_EQ(CreateMissingCommissions(DataMod->IBTransaction, 2), 6);
    EXPECT_EQ(rows(1), 15);
    EXPECT_EQ(rows(2), 6);
}

TEST_F(SellerCommissionTest, BaseAndGroupCommissionsOfALine)
{
    CreateMissingCommissions(DataMod->IBTransaction, 1);
    exec(QStringLiteral("UPDATE SALESCOMMITION SET SC_COMMITION = 5 WHERE SL_ID = 2 AND IF_ID = 9002"));
    // Seller 2 earns 4 % of 200 = 8 as base, and the 5 % set for value 9002 gives 10.
    const TSellerCommission commission = SellerCommission(DataMod->IBTransaction, 2, 9002, 200);
    EXPECT_DOUBLE_EQ(commission.Base, 8);
    EXPECT_DOUBLE_EQ(commission.Group, 10);
    // 9006 belongs to table 2, for which no rows were created, so the group part is 0 while the
    // base stays.
    const TSellerCommission other = SellerCommission(DataMod->IBTransaction, 2, 9006, 200);
    EXPECT_DOUBLE_EQ(other.Base, 8);
    EXPECT_DOUBLE_EQ(other.Group, 0);
    EXPECT_DOUBLE_EQ(SellerCommission(DataMod->IBTransaction, 99, 9002, 200).Base, 0);
}

} // namespace
