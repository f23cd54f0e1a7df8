/*
 * Exercises the session object behind the global DataMod against real Firebird files: path
 * handling, connecting, the server clock, ExecSQL with its commit, rollback and error texts, and
 * event slots. Cases built on DataModTest start with DataMod already connected to the file that db
 * describes. The others call CreateDataMod, SetDatabaseName and SetConnected in that order and end
 * with DestroyDataMod, or use a TIBData of their own. Results are read back through DataMod's
 * IBTransaction, so each check sees what the preceding commit or rollback left behind.
 */
#include <core/data/fibdataset.h>
#include <core/data/lookupdataset.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QVariant selectUpgradeValue(const QString &sql)
{
    // Also called straight after ExecSQL has ended the transaction, so it relies on SelectValue
    // coping with an inactive one.
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// Runs the event loop until the condition holds or five seconds pass.
template <typename Condition>
bool waitFor(Condition condition)
{
    const QDeadlineTimer deadline(5000);
    // Handlers run only while this thread processes events. Without WaitForMoreEvents the call
    // returns at once when nothing is pending, so this polls, and the condition may be evaluated
    // many times.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Evaluated once more so that a condition met during the last pass still counts after the
    // deadline.
    return condition();
}

class DataModSessionTest : public DataModTest
{
};

TEST_F(DataModSessionTest, ConnectingNormalisesThePathButOpensTheFileEmbedded)
{
    // The two names differ on purpose: for a file /tmp/x.fdb, DatabasePath becomes
    // LocalHost:/tmp/x.fdb while IBase is given plain /tmp/x.fdb.
    EXPECT_EQ(DataMod->DatabasePath, QStringLiteral("LocalHost:") + db.path());
    EXPECT_EQ(DataMod->IBase.databaseName(), db.path());
    EXPECT_TRUE(DataMod->IsLocalDatabase);
    EXPECT_TRUE(DataMod->ServerOk());
    EXPECT_TRUE(DataMod->DatabaseFileOk());
    EXPECT_EQ(DataMod->IBTransaction.params(),
              QStringList({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")}));

    DataMod->SetConnected(false);
    EXPECT_FALSE(DataMod->GetConnected());
    DataMod->SetConnected(true);
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(DataMod->DatabasePath, QStringLiteral("LocalHost:") + db.path());
}

TEST_F(DataModSessionTest, ABareFileNameOpensTheOneInTheProgramFolder)
{
    // A name that differs from the current path closes the connection, hence the explicit
    // reconnect before the resolved path is checked.
    DataMod->SetDatabaseName(QStringLiteral("HESTOVA.FDB"));
    DataMod->SetConnected(true);
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(DataMod->DatabasePath, QStringLiteral("LocalHost:") + db.path());
    EXPECT_EQ(DataMod->IBase.databaseName(), db.path());
}

TEST_F(DataModSessionTest, YesNoSourcesShowTheOneLetterBooleansAsWords)
{
    EXPECT_EQ(DataMod->YesNoLDS->Lookup(QStringLiteral("Key"), QStringLiteral("T"), QStringLiteral("Value")).toString(),
              QStringLiteral("Ναι"));
    EXPECT_EQ(DataMod->YesNoLDS->Lookup(QStringLiteral("Key"), QStringLiteral("F"), QStringLiteral("Value")).toString(),
              QStringLiteral("Όχι"));
    DataMod->YesNo->Open();
    EXPECT_EQ(DataMod->YesNo->Lookup(QStringLiteral("BOOL"), QStringLiteral("T"), QStringLiteral("TEXT")).toString(),
              QStringLiteral("Ναι"));
}

TEST_F(DataModSessionTest, SetDatabaseNameDisconnectsOnlyForAnotherPath)
{
    // The generation grows with a reconnect, so an equal value proves the connection was not
    // closed and reopened unnoticed, which GetConnected alone could not show.
    const quint64 generation = DataMod->IBase.generation();
    DataMod->SetDatabaseName(QStringLiteral("  ") + DataMod->DatabasePath + QStringLiteral(" "));
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(DataMod->IBase.generation(), generation);
    EXPECT_EQ(DataMod->IBase.databaseName(), db.path());

    // The same file without the LocalHost: prefix counts as another path, because the text is
    // compared after trimming, not the file it leads to. DatabasePath then stays bare, as the
    // prefix is only added on connecting.
    DataMod->SetDatabaseName(QStringLiteral(" ") + db.path());
    EXPECT_FALSE(DataMod->GetConnected());
    EXPECT_EQ(DataMod->DatabasePath, db.path());
    EXPECT_EQ(DataMod->IBase.databaseName(), db.path());
}

TEST_F(DataModSessionTest, AFailedConnectionIsSilent)
{
    // A leftover text makes it visible that a failed connection clears LastError instead of
    // leaving it alone.
    DataMod->LastError = QStringLiteral("old");
    DataMod->SetDatabaseName(db.folder() + QStringLiteral("/missing.fdb"));
    EXPECT_NO_THROW(DataMod->SetConnected(true));
    EXPECT_FALSE(DataMod->GetConnected());
    EXPECT_FALSE(DataMod->OdsRejected);
    EXPECT_TRUE(DataMod->LastError.isEmpty());
}

TEST(DataModOds, AFileOfAnotherOnDiskStructureSetsOdsRejected)
{
    TestDatabase db;
    {
        // The header page keeps the on-disk structure version at offset 18.
        QFile file(db.path());
        // ReadWrite does not truncate, so only the two bytes at the offset change. The enclosing
        // scope closes the file, and thereby flushes it, before DataMod opens it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(18));
        // The low byte comes first, and 0x0B is 11. The cast is needed because 0x80 does not fit a
        // signed char and would be a narrowing error inside braces.
        const char ods11[2] = {0x0B, static_cast<char>(0x80)};
        ASSERT_EQ(file.write(ods11, 2), 2);
    }
    CreateDataMod();
    DataMod->SetDatabaseName(db.path());
    DataMod->SetConnected(true);
    EXPECT_FALSE(DataMod->GetConnected());
    EXPECT_TRUE(DataMod->OdsRejected);
    DestroyDataMod();
}

struct LocalCase
{
    const char16_t *prefix;  // put in front of the database file's path
    bool local;
};

class IsLocalDatabaseTest : public ::testing::TestWithParam<LocalCase>
{
};

// The file none.fdb does not exist, so no connection can succeed. IsLocalDatabase is therefore
// decided by the path's spelling alone, even when connecting fails.
TEST_P(IsLocalDatabaseTest, DependsOnTheSpellingOfTheServer)
{
    QTemporaryDir dir;
    const QString path = QString::fromUtf16(GetParam().prefix) + dir.filePath(QStringLiteral("none.fdb"));
    CreateDataMod();
    DataMod->SetDatabaseName(path);
    DataMod->SetConnected(true);
    EXPECT_EQ(DataMod->IsLocalDatabase, GetParam().local) << path.toStdString();

    // A second instance gets the same path but keeps the flag false, even for the prefixes where
    // the global DataMod reports true.
    TIBData other;
    other.SetDatabaseName(path);
    other.SetConnected(true);
    EXPECT_FALSE(other.IsLocalDatabase);
    DestroyDataMod();
}

INSTANTIATE_TEST_SUITE_P(Paths, IsLocalDatabaseTest,
                         ::testing::Values(LocalCase{u"", true}, LocalCase{u"LocalHost:", true},
                                           LocalCase{u"LOCALHOST:", true}, LocalCase{u"localhost:", false},
                                           LocalCase{u"127.0.0.1:", false}));

TEST_F(DataModSessionTest, ServerNowReadsTheServerClockOnlyWithAnActiveTransaction)
{
    // The server's CURRENT_TIME has whole seconds; the local clock has milliseconds.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime server = DataMod->ServerNow();
    EXPECT_EQ(server.time().msec(), 0);
    EXPECT_LE(qAbs(server.secsTo(before)), 5);

    DataMod->IBTransaction.rollback();
    QDateTime local;
    // The local clock can itself fall on a whole second, about once in a thousand reads. Retrying
    // after a millisecond keeps that from failing the test.
    for (int i = 0; i < 5 && (local = DataMod->ServerNow()).time().msec() == 0; ++i)
        QThread::msleep(1);
    EXPECT_NE(local.time().msec(), 0);
}

TEST_F(DataModSessionTest, ServerNowNeverRaises)
{
    // With DUAL gone the clock query has nothing to read from, and ServerNow must still return a
    // usable time.
    DataMod->ExecSQL(QStringLiteral("DROP TABLE DUAL"), true);
    // The committed DROP ended the transaction, and without an active one ServerNow would use the
    // local clock without trying the server.
    DataMod->RestartTransaction();
    QDateTime now;
    EXPECT_NO_THROW(now = DataMod->ServerNow());
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(DataModSessionTest, ExecSqlOfBlanksDoesNothing)
{
    DataMod->IBTransaction.rollback();
    DataMod->ExecSQL(QStringLiteral("  \r\n "), true);
    EXPECT_FALSE(DataMod->IBTransaction.isActive());
}

TEST_F(DataModSessionTest, ExecSqlReconnectsBeforeAlterAndDropOnly)
{
    quint64 generation = DataMod->IBase.generation();
    // The colon inside the literal must not be taken for a parameter marker; the value is read
    // back below as a:b.
    DataMod->ExecSQL(QStringLiteral("UPDATE APPINFO SET PRM_VALUE = 'a:b' WHERE PRM_NAME = 'DBVERSION'"), true);
    EXPECT_EQ(DataMod->IBase.generation(), generation);
    EXPECT_FALSE(DataMod->IBTransaction.isActive());

    // Leading blanks, a line break and lower case must not hide the keyword that triggers the
    // reconnect.
    DataMod->ExecSQL(QStringLiteral("  \n alter table YESNO add EXTRA INTEGER"), true);
    EXPECT_GT(DataMod->IBase.generation(), generation);
    generation = DataMod->IBase.generation();
    DataMod->ExecSQL(QStringLiteral("drop table YESNO"), true);
    EXPECT_GT(DataMod->IBase.generation(), generation);

    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'")).toString(),
              QStringLiteral("a:b"));
    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'YESNO'")).toInt(), 0);
}

TEST_F(DataModSessionTest, ExecSqlWithoutCommitLeavesTheWorkPending)
{
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME) VALUES ('PENDING')"), false);
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
    // Restarting discards the uncommitted row and begins a new transaction, so the transaction is
    // active and the count is 0.
    DataMod->RestartTransaction();
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = 'PENDING'")).toInt(), 0);
}

struct ExecErrorCase
{
    const char16_t *statement;
    const char16_t *lastError;  // exact, or the start of it when it ends in "..."
};

// DataModTest already brings in the test base class, so only the parameter interface is added;
// TestWithParam would inherit that base a second time.
class ExecSqlErrorTest : public DataModTest, public ::testing::WithParamInterface<ExecErrorCase>
{
};

TEST_P(ExecSqlErrorTest, LeavesTheGreekTextRollsBackAndRaises)
{
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY)"), true);
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER REFERENCES PARENT (ID))"), true);
    // Left uncommitted as a witness: its absence at the end shows that the failing statement rolls
    // back earlier work of the same transaction too.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME) VALUES ('UNDONE')"), false);

    EXPECT_THROW(DataMod->ExecSQL(QString::fromUtf16(GetParam().statement), false), fb::DatabaseError);
    QString expected = QString::fromUtf16(GetParam().lastError);
    // For "(-204)..." the dots are cut off, the message must start with "(-204)", and it must be
    // longer than those six characters, so some text follows the code.
    if (expected.endsWith(QLatin1String("..."))) {
        expected.chop(3);
        EXPECT_TRUE(DataMod->GetLastError().startsWith(expected)) << DataMod->GetLastError().toStdString();
        EXPECT_GT(DataMod->GetLastError().size(), expected.size());
    } else {
        EXPECT_EQ(DataMod->GetLastError(), expected);
    }
    EXPECT_FALSE(DataMod->IBTransaction.isActive());
    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = 'UNDONE'")).toInt(), 0);
}

// The first three cases violate a unique key, a NOT NULL column and a foreign key (PARENT is
// empty, so 5 has no match) and give fixed Greek texts. The missing table has none and shows its
// code in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Codes, ExecSqlErrorTest,
    ::testing::Values(ExecErrorCase{u"INSERT INTO APPINFO (PRM_NAME) VALUES ('DBVERSION')", u"Η εγγραφή υπάρχει στο αρχείο"},
                      ExecErrorCase{u"INSERT INTO YESNO (BOOL) VALUES (NULL)", u"Δεν έχει ορισθεί τιμή στο πεδίο BOOL"},
                      ExecErrorCase{u"INSERT INTO CHILD (ID, PID) VALUES (1, 5)", u"Η εγγραφή σχετίζεται με άλλες εγγραφές"},
                      ExecErrorCase{u"DELETE FROM NOSUCHTABLE", u"(-204)..."}));

TEST_F(DataModSessionTest, PrepareMaintenanceTurnsSweepOffAndEndsTheTransaction)
{
    EXPECT_TRUE(DataMod->PrepareMaintenance());
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_FALSE(DataMod->IBTransaction.isActive());
    // An interval of 0 means Firebird starts no automatic sweep.
    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 0);
}

TEST_F(DataModSessionTest, EventRegistrationIsRefusedWhileEventsAreOff)
{
    int calls = 0;
    EXPECT_FALSE(DataMod->EventsEnabled);
    EXPECT_FALSE(DataMod->RegisterEvent(QStringLiteral("SCENARIOCHANGED"), [&](QObject *) { ++calls; }));
    EXPECT_FALSE(DataMod->UnregisterEvent(QStringLiteral("SCENARIOCHANGED")));
    DataMod->DataModEventsEventAlert(QStringLiteral("SCENARIOCHANGED"));
    EXPECT_EQ(calls, 0);

    // Connecting switches events off again, even when the connection is already open, so
    // EventsEnabled has to be set after SetConnected and before RegisterEvent.
    DataMod->EventsEnabled = true;
    DataMod->SetConnected(true);
    EXPECT_FALSE(DataMod->EventsEnabled);
}

TEST_F(DataModSessionTest, RegisteredEventsReachTheirHandlersWhenPosted)
{
    DataMod->EventsEnabled = true;
    QObject *sender = nullptr;
    int calls = 0;
    ASSERT_TRUE(DataMod->RegisterEvent(QStringLiteral("HESTOVA_TEST"), [&](QObject *s) {
        sender = s;
        ++calls;
    }));
    // Firebird delivers a posted event only when the posting transaction commits, so the commit
    // argument must be true here.
    DataMod->ExecSQL(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'HESTOVA_TEST'; END"), true);
    EXPECT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(sender, DataMod);

    // A second event posted with it arrives in the same alert: once it is here, an
    // alert for the first would have come too.
    bool delivered = false;
    ASSERT_TRUE(
        DataMod->RegisterEvent(QStringLiteral("HESTOVA_TEST_MARK"), [&](QObject *) { delivered = true; }));
    EXPECT_TRUE(DataMod->UnregisterEvent(QStringLiteral("HESTOVA_TEST")));
    // The first call freed the slot, so a repeated one finds nothing and returns false.
    EXPECT_FALSE(DataMod->UnregisterEvent(QStringLiteral("HESTOVA_TEST")));
    const int before = calls;
    DataMod->ExecSQL(
        QStringLiteral(
            "EXECUTE BLOCK AS BEGIN POST_EVENT 'HESTOVA_TEST'; POST_EVENT 'HESTOVA_TEST_MARK'; END"),
        true);
    EXPECT_TRUE(waitFor([&] { return delivered; }));
    EXPECT_EQ(calls, before);
}

TEST(DataModEvents, FifteenSlotsAndTheAlertDispatch)
{
    // Never connected: registration and dispatch work on the slots alone, without a database.
    TIBData module;
    module.EventsEnabled = true;
    QList<int> called;
    // Fills all 15 slots, several of them under the same name: odd numbers take ODD and even ones
    // EVEN, so an EVEN alert calls 2 to 14 in slot order.
    for (int i = 1; i <= TIBData::EventSlotCount; ++i) {
        const QString name = i % 2 ? QStringLiteral("ODD") : QStringLiteral("EVEN");
        ASSERT_TRUE(module.RegisterEvent(name, [&called, i](QObject *) { called.append(i); }));
    }
    EXPECT_FALSE(module.RegisterEvent(QStringLiteral("MORE"), [](QObject *) {}));

    module.DataModEventsEventAlert(QStringLiteral("EVEN"));
    EXPECT_EQ(called, QList<int>({2, 4, 6, 8, 10, 12, 14}));

    // Removes only the first slot with that name, number 2. The table was full, so this is also
    // what makes room for NOHANDLER.
    EXPECT_TRUE(module.UnregisterEvent(QStringLiteral("EVEN")));
    ASSERT_TRUE(module.RegisterEvent(QStringLiteral("NOHANDLER"), {}));
    called.clear();
    module.DataModEventsEventAlert(QStringLiteral("EVEN"));
    EXPECT_EQ(called, QList<int>({4, 6, 8, 10, 12, 14}));

    // A name without a handler is dropped when its event arrives.
    module.DataModEventsEventAlert(QStringLiteral("NOHANDLER"));
    // Returns false because the alert itself already removed the entry.
    EXPECT_FALSE(module.UnregisterEvent(QStringLiteral("NOHANDLER")));
}

TEST(DataModTcp, ConnectsThroughTheServer)
{
    const QString server = TestDatabase::serverPrefix();
    // Checked before the database is created, so a skipped run sets nothing up.
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    TestDatabase db;
    const QString path = server + u':' + db.path();
    CreateDataMod();
    DataMod->SetDatabaseName(path);
    DataMod->SetConnected(true);
    EXPECT_TRUE(DataMod->GetConnected());
    // Unlike a local path, one with a server name is kept exactly as given.
    EXPECT_EQ(DataMod->DatabasePath, path);
    EXPECT_FALSE(DataMod->IsLocalDatabase);
    EXPECT_TRUE(DataMod->ServerOk());
    EXPECT_TRUE(DataMod->DatabaseFileOk());
    // The Greek value checks that text survives the round trip through the server connection's
    // character set.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('TCP', 'Ναι')"), true);
    EXPECT_EQ(selectUpgradeValue(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'TCP'")).toString(),
              QStringLiteral("Ναι"));
    DestroyDataMod();
}

} // namespace
