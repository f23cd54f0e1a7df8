/*
 * Checks that StoreSynchroLocalItems changes the marks on items and prices together with the
 * stored setting, or changes nothing. The tests work on a database and connection of their own
 * instead of DataMod. The preparation is committed first, and the setting and both counts are then
 * compared as one text, so a half-done change shows.
 */
#include <exchange/branches/LocalItems.h>

#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/testdatabase.h>

#include <gtest/gtest.h>

namespace {

// One item with one price, neither local, and the setting off.
class LocalItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site.SetDatabaseName(db.path());
        site.SetConnected(true);
        ASSERT_TRUE(site.GetConnected());
        run({"UPDATE ITEM SET IT_LOCAL = 'F'", "DELETE FROM ITEMPRICE",
             "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_LOCAL) VALUES (1, 1, 'P1', 'F')",
             "UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('SYNCHRO_LOCAL_ITEMS', 'F') MATCHING (PRM_NAME)"});
    }

    // The commit keeps the transaction open for the next call and puts the preparation out of
    // reach of a later rollback.
    void run(std::initializer_list<const char *> statements)
    {
        for (const char *sql : statements) {
            fb::Query query(&site.IBTransaction, QString::fromUtf8(sql));
            query.execute();
        }
        site.IBTransaction.commitRetaining();
    }

    QString value(const char *sql) { return fb::SelectValue(site.IBTransaction, QString::fromUtf8(sql)).toString().trimmed(); }

    // The setting, the local items and the local prices as one line.
    QString state()
    {
        return value("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SYNCHRO_LOCAL_ITEMS'") + u' '
            + value("SELECT COUNT(*) FROM ITEM WHERE IT_LOCAL = 'T'") + u' '
            + value("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_LOCAL = 'T'");
    }

    // Declared before the connection because members are destroyed in reverse order: site goes
    // first, then the database it was opened on.
    TestDatabase db;
    TIBData site;
};

TEST_F(LocalItemsTest, SwitchingOnMarksEveryItemAndStoresTheSettingSwitchingOffOnlyStores)
{
    // The count is read, not fixed, because the items come with the test database.
    const QString items = value("SELECT COUNT(*) FROM ITEM");
    ASSERT_TRUE(StoreSynchroLocalItems(site.IBTransaction, true));
    EXPECT_EQ(state(), QStringLiteral("T %1 1").arg(items));
    ASSERT_TRUE(StoreSynchroLocalItems(site.IBTransaction, false));
    EXPECT_EQ(state(), QStringLiteral("F %1 1").arg(items));
}

// A marking that fails half way leaves neither the items nor the setting changed.
TEST_F(LocalItemsTest, AFailedMarkingChangesNothing)
{
    // The constraint rejects the mark on the single price, so marking must fail. The 0 items in
    // the expected state show that no item mark survived it.
    run({"ALTER TABLE ITEMPRICE ADD CONSTRAINT ITEMPRICE_TEST_NOLOCAL CHECK (IP_LOCAL <> 'T')"});
    EXPECT_FALSE(StoreSynchroLocalItems(site.IBTransaction, true));
    EXPECT_EQ(state(), QStringLiteral("F 0 0"));
}

} // namespace
