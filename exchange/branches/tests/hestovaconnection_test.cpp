#include <exchange/branches/HestovaConnection.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/testdatabase.h>

#include <gtest/gtest.h>

namespace {

// A store (serial 11, the local database) and its head office (serial 1003000001).
// The head office is on the loopback server when HESTOVA_FB_SERVER is set,
// otherwise opened embedded.
class HestovaConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = qEnvironmentVariable("HESTOVA_FB_SERVER");
        module.LocalPath = [this] { return storeDb.path(); };
        module.OwnSerial = [] { return qint64(11); };
        Exec(storeDb, {QStringLiteral("UPDATE BRANCH SET BR_SN = 11 WHERE BR_LOCAL = 'T'"),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, BR_SERVER, BR_DATABASE) "
                                      "VALUES (2, 'HQ', 'Κεντρικό', 1003000001, '%1', '%2')")
                           .arg(server, headDb.path()),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (3, 'ST2', 'Λάρισα', 12)"),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (4, 'HQ2', 'Αποθήκη', 1003000002)")});
        Exec(headDb, {QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (7, 'ST1', 'Πάτρα', 11)")});
    }

    static void Exec(const TestDatabase &db, const QStringList &statements)
    {
        TIBData module;
        module.SetDatabaseName(db.path());
        module.SetConnected(true);
        ASSERT_TRUE(module.GetConnected());
        for (const QString &sql : statements) {
            fb::Query query(&module.IBTransaction, sql);
            query.execute();
        }
        module.IBTransaction.commit();
    }

    static QVariant Value(const TestDatabase &db, const QString &sql)
    {
        TIBData module;
        module.SetDatabaseName(db.path());
        module.SetConnected(true);
        const QVariant value = fb::SelectValue(module.IBTransaction, sql);
        module.IBTransaction.commit();
        return value;
    }

    TestDatabase storeDb;
    TestDatabase headDb;
    QString server;
    THestovaConnectionDM module;
};

TEST_F(HestovaConnectionTest, TestConnectionNeedsCompleteSettingsAndReportsTheConnection)
{
    struct Case
    {
        const char *name;
        qint64 serial;
        QString code;
        QString desc;
        QString database;
        int expected;
    };
    const QString head = headDb.path();
    const Case cases[] = {
        {"serial 0", 0, "HQ", "Κεντρικό", head, -5},
        {"no code", 1003000001, "", "Κεντρικό", head, -5},
        {"no description", 1003000001, "HQ", "", head, -5},
        {"no database", 1003000001, "HQ", "Κεντρικό", "", -5},
        {"no such database", 1003000001, "HQ", "Κεντρικό", head + QStringLiteral(".missing"), -1},
        {"reached", 1003000001, "HQ", "Κεντρικό", head, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(module.TestConnection(c.serial, c.code, c.desc, server, c.database), c.expected) << c.name;
        EXPECT_FALSE(module.Remote.GetConnected()) << c.name;
    }
}

TEST_F(HestovaConnectionTest, ListBranchesLeavesOutTheHeadOfficesAndTheSiteItself)
{
    QList<TStoreBranch> stores{{QStringLiteral("OLD"), QString(), 99}};
    ASSERT_TRUE(module.ListBranches(stores));
    ASSERT_EQ(stores.size(), 1);
    EXPECT_EQ(stores.at(0).Code, QStringLiteral("ST2"));
    EXPECT_EQ(stores.at(0).Serial, 12);
}

TEST_F(HestovaConnectionTest, HeadOfficeSerialsLieInTheirRange)
{
    EXPECT_FALSE(THestovaConnectionDM::IsHeadOfficeSerial(1003000000));
    EXPECT_TRUE(THestovaConnectionDM::IsHeadOfficeSerial(1003000001));
    EXPECT_TRUE(THestovaConnectionDM::IsHeadOfficeSerial(1003999999));
    EXPECT_FALSE(THestovaConnectionDM::IsHeadOfficeSerial(1004000000));
}

// The head office's price reaches the store's row of the same barcode, its SYNCHRO
// row for the store records the version, and a later run carries only newer rows.
TEST_F(HestovaConnectionTest, GetItemsUpdatesTheStorePricesAndRecordsTheVersion)
{
    Exec(headDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, "
                                 "IP_ACTIVE, ACC_PRICEID) VALUES (1, 1, 'P1', '2024-01-01', 9.5, 'A', 0)"),
                  QStringLiteral("INSERT INTO SYNCHRO (BR_ID, TB_DESC, REC_VERSION) VALUES (7, 'ITEMPRICE,1', 0)")});
    Exec(storeDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, "
                                  "IP_ACTIVE, ACC_PRICEID) VALUES (1, 1, 'P1', '2024-01-01', 1, 'A', 0)")});
    ASSERT_TRUE(module.GetItems());
    EXPECT_DOUBLE_EQ(Value(storeDb, QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = 'P1'")).toDouble(), 9.5);
    const int version = Value(headDb, QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 1")).toInt();
    EXPECT_GT(version, 0);
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT REC_VERSION FROM SYNCHRO WHERE BR_ID = 7")).toInt(), version);
    EXPECT_FALSE(module.Local.GetConnected());
    EXPECT_FALSE(module.Remote.GetConnected());

    // A price changed at the store is not overwritten while the head office's row is unchanged.
    Exec(storeDb, {QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = 2 WHERE IP_ID = 1")});
    ASSERT_TRUE(module.GetItems());
    EXPECT_DOUBLE_EQ(Value(storeDb, QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 1")).toDouble(), 2);
}

TEST_F(HestovaConnectionTest, NoStepRunsWithoutAHeadOfficeOrTheStoresRowThere)
{
    Exec(headDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, ACC_PRICEID) "
                                 "VALUES (1, 1, 'P1', 9.5, 'A', 0)")});
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'P1'");
    Exec(headDb, {QStringLiteral("DELETE FROM BRANCH WHERE BR_SN = 11")});
    EXPECT_FALSE(module.GetItems()) << "the store is not in the head office's BRANCH";
    Exec(storeDb, {QStringLiteral("DELETE FROM BRANCH WHERE BR_SN >= 1003000000")});
    EXPECT_FALSE(module.GetItems()) << "no head office row";
    EXPECT_EQ(Value(storeDb, count).toInt(), 0);
    EXPECT_FALSE(module.Local.GetConnected());
}

// The station service creates one module and makes its class name known, which
// turns on the commands that use it.
TEST(HestovaConnectionStart, StartingCreatesOneModuleAndRegistersItsName)
{
    TFormRegistry registry;
    ASSERT_TRUE(StartHestovaConnection(registry));
    THestovaConnectionDM *module = HestovaConnection();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("THestovaConnectionDM")));
    EXPECT_TRUE(bool(module->ShowProgress));
    ASSERT_TRUE(StartHestovaConnection(registry));
    EXPECT_EQ(HestovaConnection(), module);
}

} // namespace
