/*
 * Runs a store's exchange with its head office end to end on two test databases and judges each
 * transfer by the rows left behind. The fixture links the two databases through their BRANCH rows.
 * The tests then seed rows with Exec, call one THestovaConnectionDM method and read the result
 * with Value, both over short connections of their own. Prices travel from head office to store,
 * while day totals and orders travel the other way. The remaining tests cover the connection
 * check, the branch list, the serial range and the start-up function.
 */
#include <exchange/branches/HestovaConnection.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <core/ModalResult.h>

#include <testsupport/scriptedanswers.h>
#include <testsupport/testdatabase.h>

#include <gtest/gtest.h>

namespace {

// A store (serial 11, the local database) and its head office (serial 1003000001).
// The head office is on the loopback server when HESTOVA_FB_SERVER is set,
// otherwise opened embedded.
class HestovaConnectionTest : public ::testing::Test
{
protected:
    // Each side must know the other before a transfer can run: the store's BRANCH gets a head
    // office row with server and path, and the head office's BRANCH gets a row with the store's
    // serial.
    void SetUp() override
    {
        // Unset gives an empty string, which ends up in BR_SERVER and in the HESTOVAIP parameter.
        // An empty server is therefore a valid setting here, not a missing one.
        server = qEnvironmentVariable("HESTOVA_FB_SERVER");
        // The lambda reads storeDb through the fixture at the time of the call, so the module must
        // not outlive the fixture.
        module.LocalPath = [this] { return storeDb.path(); };
        module.OwnSerial = [] { return qint64(11); };
        // The UPDATE relies on the test database already having a row with BR_LOCAL = 'T'.
        // Together with the inserts, the store then knows itself (11), two serials in the head
        // office range and one other store (12).
        Exec(storeDb, {QStringLiteral("UPDATE BRANCH SET BR_SN = 11 WHERE BR_LOCAL = 'T'"),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, BR_SERVER, BR_DATABASE) "
                                      "VALUES (2, 'HQ', 'Κεντρικό', 1003000001, '%1', '%2')")
                           .arg(server, headDb.path()),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (3, 'ST2', 'Λάρισα', 12)"),
                       QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (4, 'HQ2', 'Αποθήκη', 1003000002)")});
        // The store is row 7 here, an id that means nothing in the store's own database. The two
        // sides can be matched only by the serial 11, and SYNCHRO rows at the head office must use
        // BR_ID 7.
        Exec(headDb, {QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (7, 'ST1', 'Πάτρα', 11)")});
    }

    // Runs the statements in order within one transaction. It returns void because ASSERT_TRUE
    // needs that, and a failed assertion leaves only this function, not the calling test.
    static void Exec(const TestDatabase &db, const QStringList &statements)
    {
        // This local object hides the fixture's module. The separate connection keeps the seeding
        // apart from the state of the object under test.
        TIBData module;
        module.SetDatabaseName(db.path());
        module.SetConnected(true);
        ASSERT_TRUE(module.GetConnected());
        for (const QString &sql : statements) {
            fb::Query query(&module.IBTransaction, sql);
            query.execute();
        }
        // Other connections see the rows only after this commit, so it has to come before the
        // module or Value reads them.
        module.IBTransaction.commit();
    }

    // Reads a single value over a fresh connection and transaction, so it sees only what the
    // module has committed. A transfer left uncommitted would fail the checks.
    static QVariant Value(const TestDatabase &db, const QString &sql)
    {
        TIBData module;
        module.SetDatabaseName(db.path());
        module.SetConnected(true);
        const QVariant value = fb::SelectValue(module.IBTransaction, sql);
        module.IBTransaction.commit();
        return value;
    }

    // Both databases are declared before module, so they are destroyed after it and still exist
    // while the module is torn down.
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
        // As the cases show, -5 means a setting is missing, -1 that the settings are complete but
        // the database can't be opened, and 1 that the connection was made.
        int expected;
    };
    const QString head = headDb.path();
    // Each of the first four cases blanks one setting and keeps the rest valid, so each -5 can
    // come only from that setting. The server is not among them, as it may be empty.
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
        // The check must leave the remote connection closed whatever its result, including after a
        // success.
        EXPECT_FALSE(module.Remote.GetConnected()) << c.name;
    }
}

TEST_F(HestovaConnectionTest, ListBranchesLeavesOutTheHeadOfficesAndTheSiteItself)
{
    // The list starts with a stale entry to show that ListBranches replaces the content instead of
    // appending: with appending, the size would be 2.
    QList<TStoreBranch> stores{{QStringLiteral("OLD"), QString(), 99}};
    ASSERT_TRUE(module.ListBranches(stores));
    ASSERT_EQ(stores.size(), 1);
    EXPECT_EQ(stores.at(0).Code, QStringLiteral("ST2"));
    EXPECT_EQ(stores.at(0).Serial, 12);
}

// Both ends are tested from each side: 1003000001 and 1003999999 are the first and last accepted
// serials, while their outer neighbours 1003000000 and 1004000000 are refused.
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
    // The SYNCHRO row starts at version 0 under the store's BR_ID 7, so the price counts as newer
    // on the first run. The insert itself gives no IP_VERSION.
    Exec(headDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, "
                                 "IP_ACTIVE, ACC_PRICEID) VALUES (1, 1, 'P1', '2024-01-01', 9.5, 'A', 0)"),
                  QStringLiteral("INSERT INTO SYNCHRO (BR_ID, TB_DESC, REC_VERSION) VALUES (7, 'ITEMPRICE,1', 0)")});
    Exec(storeDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, "
                                  "IP_ACTIVE, ACC_PRICEID) VALUES (1, 1, 'P1', '2024-01-01', 1, 'A', 0)")});
    ASSERT_TRUE(module.GetItems());
    EXPECT_DOUBLE_EQ(Value(storeDb, QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = 'P1'")).toDouble(), 9.5);
    const int version = Value(headDb, QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 1")).toInt();
    // Needed for the next check to mean anything: REC_VERSION was seeded with 0, so with a version
    // of 0 the two would match even if nothing had been recorded.
    EXPECT_GT(version, 0);
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT REC_VERSION FROM SYNCHRO WHERE BR_ID = 7")).toInt(), version);
    // A finished run closes both connections, so the next GetItems has to open them again by
    // itself.
    EXPECT_FALSE(module.Local.GetConnected());
    EXPECT_FALSE(module.Remote.GetConnected());

    // A price changed at the store is not overwritten while the head office's row is unchanged.
    Exec(storeDb, {QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = 2 WHERE IP_ID = 1")});
    ASSERT_TRUE(module.GetItems());
    // The head office still holds 9.5, but its row's version equals the recorded REC_VERSION and
    // is not newer. The row is skipped and the store keeps its 2.
    EXPECT_DOUBLE_EQ(Value(storeDb, QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 1")).toDouble(), 2);
}

TEST_F(HestovaConnectionTest, NoStepRunsWithoutAHeadOfficeOrTheStoresRowThere)
{
    Exec(headDb, {QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, ACC_PRICEID) "
                                 "VALUES (1, 1, 'P1', 9.5, 'A', 0)")});
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'P1'");
    // Only the store's row at the head office goes first, while the store can still find its head
    // office. This tests the far side of the link before the near one.
    Exec(headDb, {QStringLiteral("DELETE FROM BRANCH WHERE BR_SN = 11")});
    EXPECT_FALSE(module.GetItems()) << "the store is not in the head office's BRANCH";
    // The condition removes both 1003000001 and 1003000002, so no other head office is left to
    // fall back on.
    Exec(storeDb, {QStringLiteral("DELETE FROM BRANCH WHERE BR_SN >= 1003000000")});
    EXPECT_FALSE(module.GetItems()) << "no head office row";
    // The head office has a P1 price ready to send, so a count of 0 shows that neither refused run
    // copied anything.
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
    // A second start succeeds as well but keeps the existing module: the pointer taken earlier
    // must stay valid, since callers may hold on to it.
    ASSERT_TRUE(StartHestovaConnection(registry));
    EXPECT_EQ(HestovaConnection(), module);
}

// The day totals go from the store to the head office as the caller set the flags; without
// a SYNCHRO row of its own the store sends every row each time. A send that cannot run
// says so and gives false.
TEST_F(HestovaConnectionTest, SendDailyZCarriesTheStoresTotalsToTheHeadOffice)
{
    Exec(storeDb, {QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE) VALUES (1, '2024-03-01', 11, 120.5)"),
                   QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) VALUES "
                                  "(1, '2024-03-01', 11, 'P1', 3)")});
    // Answers any message box with OK and records its text, so the test can check both that
    // successful sends stay silent and what a failed one says.
    TScriptedAnswers answers(mrOk);
    // With UseParameters off, the head office comes from the store's BRANCH row; no HESTOVA*
    // parameters exist in this test. Both flags stay as set through the later sends, which don't
    // set them again.
    module.UseParameters = false;
    module.SendDirection = true;
    ASSERT_TRUE(module.SendDailyZ());
    ASSERT_TRUE(module.SendDailyBarcode());
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_DOUBLE_EQ(Value(headDb, QStringLiteral("SELECT DZ_VALUE FROM DAILYZ WHERE DZ_POS = 11")).toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(Value(headDb, QStringLiteral("SELECT DB_QUANT FROM DAILYBARCODE WHERE DB_BARCODE = 'P1'")).toDouble(), 3);
    ASSERT_TRUE(module.SendDailyZ());
    // The second send carries the same row again, yet the count stays 1: a row already at the head
    // office is replaced, not added twice.
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT COUNT(*) FROM DAILYZ")).toInt(), 1);

    Exec(headDb, {QStringLiteral("DELETE FROM BRANCH WHERE BR_SN = 11")});
    EXPECT_FALSE(module.SendDailyZ());
    // Comparing the whole list proves that exactly one message appeared, and that none came from
    // the earlier sends.
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Παρουσιάστηκε σφάλμα κατά την αποστολή των δεδομένων.")});
}

// An order goes to the head office of the HESTOVA* parameters with its id as the only
// condition: the lines of the other orders stay, and the flags are clear afterwards.
// Without the parameters nothing is sent.
TEST_F(HestovaConnectionTest, SendOrderCarriesTheLinesOfOneOrder)
{
    // The two-argument arg fills %1 and %2 together, and the next arg fills %3. For example,
    // HESTOVACODE becomes VALUES ('HESTOVACODE', 'HQ', 0). The serial is the one parameter kept in
    // PRM_INT, with PRM_VALUE empty.
    const QString params = QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_INT) VALUES ('%1', '%2', %3)");
    const QStringList orders = {
        QStringLiteral("INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE) VALUES (1, 'P1')"),
        QStringLiteral("INSERT INTO ORDERS (ORD_ID, ORD_NO, ORP_ID, ORD_SERIAL, ORD_STATUS) VALUES (5, '000005', 1, 11, 0)"),
        QStringLiteral("INSERT INTO ORDERS (ORD_ID, ORD_NO, ORP_ID, ORD_SERIAL, ORD_STATUS) VALUES (6, '000006', 1, 11, 0)"),
        QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, IT_BARCODE, ORL_QUANT) VALUES (5, 1, 11, 'P1', 2)"),
        QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, IT_BARCODE, ORL_QUANT) VALUES (5, 2, 11, 'P2', 4)"),
        QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, IT_BARCODE, ORL_QUANT) VALUES (6, 3, 11, 'P3', 1)")};
    Exec(storeDb, QStringList(orders) << params.arg(QStringLiteral("HESTOVASERIAL"), QString()).arg(1003000001)
                                      << params.arg(QStringLiteral("HESTOVACODE"), QStringLiteral("HQ")).arg(0)
                                      << params.arg(QStringLiteral("HESTOVADESC"), QStringLiteral("Κεντρικό")).arg(0)
                                      << params.arg(QStringLiteral("HESTOVAIP"), server).arg(0)
                                      << params.arg(QStringLiteral("HESTOVADATABASE"), headDb.path()).arg(0));
    // The order's header is there already.
    Exec(headDb, {orders[0], orders[1]});
    // SendOrder needs no flags from the caller, unlike SendDailyZ. It must leave them clear, or a
    // later transfer on the same module would inherit the order's direction and parameters.
    ASSERT_TRUE(module.SendOrder(5));
    EXPECT_FALSE(module.UseParameters);
    EXPECT_FALSE(module.SendDirection);
    // The inner ORDER BY fixes the order of the list, and the cast drops any decimals so that
    // quantities compare as plain text. P3 of order 6 must not appear.
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT LIST(IT_BARCODE || '=' || CAST(ORL_QUANT AS INTEGER), ',') FROM "
                                           "(SELECT IT_BARCODE, ORL_QUANT FROM ORDERLINE ORDER BY IT_BARCODE)"))
                  .toString(),
              QStringLiteral("P1=2,P2=4"));
    // Without the parameters nothing is sent.
    Exec(storeDb, {QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = 'HESTOVACODE'")});
    // One missing parameter is enough to refuse the send, although the store's BRANCH still names
    // a head office. The count of 2 is what order 5 left there.
    EXPECT_FALSE(module.SendOrder(6));
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT COUNT(*) FROM ORDERLINE")).toInt(), 2);
}

// An order whose header is not at the head office yet arrives with it: the head office
// files it under its own first ordering profile, since the store's profile ids mean
// nothing there.
TEST_F(HestovaConnectionTest, AnOrderNotYetAtTheHeadOfficeArrivesUnderItsFirstProfile)
{
    const QString params
        = QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_INT) VALUES ('%1', '%2', %3)");
    Exec(storeDb,
        { QStringLiteral("INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE) VALUES (1, 'P1')"),
            QStringLiteral(
                "INSERT INTO ORDERS (ORD_ID, ORD_NO, ORP_ID, ORD_SERIAL, ORD_STATUS) VALUES (5, '000005', 1, "
                "11, 0)"),
            QStringLiteral(
                "INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, IT_BARCODE, ORL_QUANT) VALUES (5, 1, 11, "
                "'P1', 2)"),
            QStringLiteral(
                "INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, IT_BARCODE, ORL_QUANT) VALUES (5, 2, 11, "
                "'P2', 4)"),
            params.arg(QStringLiteral("HESTOVASERIAL"), QString()).arg(1003000001),
            params.arg(QStringLiteral("HESTOVACODE"), QStringLiteral("HQ")).arg(0),
            params.arg(QStringLiteral("HESTOVADESC"), QStringLiteral("Κεντρικό")).arg(0),
            params.arg(QStringLiteral("HESTOVAIP"), server).arg(0),
            params.arg(QStringLiteral("HESTOVADATABASE"), headDb.path()).arg(0) });
    // Neither profile has the store's id 1, and 9 is inserted before 4. The expected 4 therefore
    // shows that "first" does not mean insertion order.
    Exec(headDb,
        { QStringLiteral("INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE) VALUES (9, 'Z9')"),
            QStringLiteral("INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE) VALUES (4, 'K4')") });

    ASSERT_TRUE(module.SendOrder(5));
    // Joins number and profile into one text, so a single comparison checks that the header
    // arrived with its number intact and its profile changed from 1 to 4.
    EXPECT_EQ(Value(headDb, QStringLiteral("SELECT ORD_NO || ' ' || ORP_ID FROM ORDERS")).toString(),
        QStringLiteral("000005 4"));
    EXPECT_EQ(Value(headDb,
                  QStringLiteral("SELECT LIST(IT_BARCODE || '=' || CAST(ORL_QUANT AS INTEGER), ',') FROM "
                                 "(SELECT IT_BARCODE, ORL_QUANT FROM ORDERLINE ORDER BY IT_BARCODE)"))
                  .toString(),
        QStringLiteral("P1=2,P2=4"));
}

// Every line of an order carries the order's key: a resend replaces the lines the head
// office holds of that order (changed quantities, a removed line) and leaves the other
// orders' lines alone.
TEST_F(HestovaConnectionTest, AResentOrderLeavesExactlyItsLinesAtTheHeadOffice)
{
    const QString params
        = QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_INT) VALUES ('%1', '%2', %3)");
    const QStringList headers
        = { QStringLiteral("INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE) VALUES (1, 'P1')"),
              QStringLiteral("INSERT INTO ORDERS (ORD_ID, ORD_NO, ORP_ID, ORD_SERIAL, ORD_STATUS) VALUES (5, "
                             "'000005', 1, 11, 0)"),
              QStringLiteral("INSERT INTO ORDERS (ORD_ID, ORD_NO, ORP_ID, ORD_SERIAL, ORD_STATUS) VALUES (6, "
                             "'000006', 1, 11, 0)") };
    Exec(storeDb,
        QStringList(headers) << QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, "
                                               "IT_BARCODE, ORL_QUANT) VALUES (5, 1, 11, 'P1', 2)")
                             << QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, "
                                               "IT_BARCODE, ORL_QUANT) VALUES (5, 2, 11, 'P2', 4)")
                             << QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, "
                                               "IT_BARCODE, ORL_QUANT) VALUES (5, 3, 11, 'P3', 6)")
                             << QStringLiteral("INSERT INTO ORDERLINE (ORD_ID, ORL_ID, ORL_SERIAL, "
                                               "IT_BARCODE, ORL_QUANT) VALUES (6, 4, 11, 'P4', 1)")
                             << params.arg(QStringLiteral("HESTOVASERIAL"), QString()).arg(1003000001)
                             << params.arg(QStringLiteral("HESTOVACODE"), QStringLiteral("HQ")).arg(0)
                             << params.arg(QStringLiteral("HESTOVADESC"), QStringLiteral("Κεντρικό")).arg(0)
                             << params.arg(QStringLiteral("HESTOVAIP"), server).arg(0)
                             << params.arg(QStringLiteral("HESTOVADATABASE"), headDb.path()).arg(0));
    Exec(headDb, headers);
    // Reads the head office's lines anew on each call. The order id is part of each entry, so a
    // line filed under the wrong order would show up.
    const auto headOffice = [this] {
        return Value(headDb,
            QStringLiteral("SELECT LIST(ORD_ID || ':' || IT_BARCODE || '=' || CAST(ORL_QUANT AS INTEGER), "
                           "',') FROM (SELECT ORD_ID, IT_BARCODE, ORL_QUANT FROM ORDERLINE "
                           "ORDER BY ORD_ID, IT_BARCODE)"))
            .toString();
    };

    // Order 6 goes first so that its line is already at the head office during each send of order
    // 5, where a replacement reaching too far would remove it.
    ASSERT_TRUE(module.SendOrder(6));
    ASSERT_TRUE(module.SendOrder(5));
    EXPECT_EQ(headOffice(), QStringLiteral("5:P1=2,5:P2=4,5:P3=6,6:P4=1")) << "the first send";

    // Adds 10 to order 5 only, turning 2, 4 and 6 into 12, 14 and 16. Three entries for order 5
    // afterwards mean the old lines were replaced, not joined by new ones.
    Exec(storeDb, { QStringLiteral("UPDATE ORDERLINE SET ORL_QUANT = ORL_QUANT + 10 WHERE ORD_ID = 5") });
    ASSERT_TRUE(module.SendOrder(5));
    EXPECT_EQ(headOffice(), QStringLiteral("5:P1=12,5:P2=14,5:P3=16,6:P4=1"))
        << "a resend with changed quantities";

    Exec(storeDb, { QStringLiteral("DELETE FROM ORDERLINE WHERE IT_BARCODE = 'P2'") });
    ASSERT_TRUE(module.SendOrder(5));
    // Updating matching lines alone would leave P2=14 behind. Its absence shows that lines no
    // longer at the store are removed at the head office too.
    EXPECT_EQ(headOffice(), QStringLiteral("5:P1=12,5:P3=16,6:P4=1")) << "a resend with a line removed";
}

} // namespace
