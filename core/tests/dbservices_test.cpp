/*
 * Exercises backup, restore, rebuild, sweep interval and connection count on a real Firebird
 * database, reached through the global DataMod. A marker row in APPINFO shows which data the
 * database holds after an operation, and most tests also check that DataMod is connected again.
 * Failures come back as entries in a TServiceMessages list, where the Error flag tells errors from
 * warnings. The retry rule of a restore is tested apart, with scripted runs in place of the
 * server.
 */
#include <core/data/DataMod.h>
#include <core/data/DbServices.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Reads through DataMod's own transaction, so the result also depends on the session having been
// resumed after a service ran.
QVariant sessionValue(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// 'Πρώτη' is the value present when a backup is made; a test that restores changes or deletes the
// row in between.
QString marker()
{
    return sessionValue(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'MARK'")).toString();
}

// Backups, restores and repairs run on a database with the program's own synchronous writes.
class DbServicesTest : public DataModTest
{
protected:
    DbServicesTest() : DataModTest(TestDatabase::Synchronous) {}

    void SetUp() override
    {
        DataModTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the insert would still run, on a DataMod that may not be ready.
        if (HasFatalFailure())
            return;
        DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('MARK', 'Πρώτη')"), true);
    }
};

TEST_F(DbServicesTest, BackupAndRestoreRoundTrip)
{
    TServiceMessages messages;
    QStringList lines;
    // Passed in without a name; BackupDatabase fills in the default one, next to the database.
    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); },
                               DataMod->IBase.databaseName(), messages));
    EXPECT_EQ(backupFile, db.folder() + QStringLiteral("/HESTOVA.gbk"));
    EXPECT_GT(QFileInfo(backupFile).size(), 0);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(DataMod->GetConnected());

    // Changed after the backup, so that reading 'Πρώτη' later proves the data came from the backup
    // file and not from a database left as it was.
    DataMod->ExecSQL(QStringLiteral("UPDATE APPINFO SET PRM_VALUE = 'Δεύτερη' WHERE PRM_NAME = 'MARK'"), true);
    // Drops the backup's output, so that the line looked for below can come from the restore
    // alone.
    lines.clear();
    RestoreDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); }, messages);
    EXPECT_TRUE(messages.isEmpty());
    // The server says the line after which a failure is run again.
    EXPECT_TRUE(lines.join(u'\n').contains(QLatin1String(RestoreDataWrittenLine))) << lines.join(u'\n').toStdString();
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
    EXPECT_EQ(DataMod->IBase.pageSize(), 8192);
}

// A restore run: its output lines, then whether it fails.
struct RestoreAttempt
{
    bool reachesDataWritten;
    bool fails;
};

// A scripted series of restore runs and the outcome expected from it. The list holds one attempt
// for each expected run, as the fake run takes the next one by index.
struct RestoreRetryCase
{
    const char *name;
    QList<RestoreAttempt> attempts; // what each run in turn does
    int runs;                       // how many runs are made
    // Expected return value; it also decides whether the message list ends empty or with one
    // entry.
    bool finished;
};

// Needs no database: RunRestoreService receives a function that plays the restore.
class RestoreRetryTest : public ::testing::TestWithParam<RestoreRetryCase>
{
};

// The server can fail a restore's last step, setting the new database online, for a
// moment; the restore is then run again from the untouched backup, and only then.
TEST_P(RestoreRetryTest, RunsAgainOnlyWhenTheDataWereWritten)
{
    const RestoreRetryCase &c = GetParam();
    int runs = 0;
    QStringList shown;
    TServiceMessages messages;
    const bool finished = RunRestoreService(
        [&](const ServiceProgress &progress) {
            const RestoreAttempt attempt = c.attempts.at(runs++);
            progress(QStringLiteral("restoring data for table ITEMS"));
            // The text comes behind a "gbak:" prefix, so it has to be recognised inside a longer
            // line and not by comparing whole lines.
            if (attempt.reachesDataWritten)
                progress(QStringLiteral("gbak:") + QLatin1String(RestoreDataWrittenLine));
            // Thrown after the progress lines, because what was reported before the failure
            // decides whether a second run follows.
            if (attempt.fails)
                throw fb::DatabaseError(-902, 335544528, QStringLiteral("database shutdown"));
        },
        [&](const QString &line) { shown.append(line); }, messages);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(finished, c.finished);
    // A failure made good by the second run leaves no message, and two failures in a row leave
    // one, not two.
    EXPECT_EQ(messages.size(), c.finished ? 0 : 1);
    // Every run's lines reach the window.
    EXPECT_EQ(shown.count(QStringLiteral("restoring data for table ITEMS")), c.runs);
}

// A second run is the last: failing twice after the data ends with runs at 2 and finished false. A
// failure before the data line ends at the first run.
INSTANTIATE_TEST_SUITE_P(
    DbServices, RestoreRetryTest,
    ::testing::Values(RestoreRetryCase{"Finished", {{true, false}}, 1, true},
                      RestoreRetryCase{"FailedAfterTheDataThenFinished", {{true, true}, {true, false}}, 2, true},
                      RestoreRetryCase{"FailedAfterTheDataTwice", {{true, true}, {true, true}}, 2, false},
                      RestoreRetryCase{"FailedBeforeTheData", {{false, true}}, 1, false}),
    [](const ::testing::TestParamInfo<RestoreRetryCase> &info) { return std::string(info.param.name); });

TEST_F(DbServicesTest, BackupNeverWritesOverTheDatabaseFile)
{
    TServiceMessages messages;
    const qint64 size = QFileInfo(db.path()).size();
    // The extra "/./" spells the database's own path differently, so comparing the two strings
    // would not notice that they name the same file.
    QString backupFile = db.folder() + QStringLiteral("/./HESTOVA.FDB");
    EXPECT_FALSE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName(), messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.at(0).Error);
    EXPECT_EQ(QFileInfo(db.path()).size(), size);
    ASSERT_TRUE(DataMod->GetConnected());
    // The marker is read in a transaction begun after the refused backup.
    DataMod->RestartTransaction();
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
}

// Two failing operations in turn, each expected to add one warning and leave a usable session. The
// failed restore must also leave the old data in place, which the marker shows.
TEST_F(DbServicesTest, ServerErrorsBecomeWarnings)
{
    TServiceMessages messages;
    QString backupFile = db.folder() + QStringLiteral("/no/such/folder/x.gbk");
    EXPECT_FALSE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName(), messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.at(0).Error);
    // A failed backup is told in Greek, naming the file, never in the server's words.
    EXPECT_TRUE(messages.at(0).Text.startsWith(QStringLiteral("Το αντίγραφο ασφαλείας δεν δημιουργήθηκε:")))
        << messages.at(0).Text.toStdString();
    EXPECT_TRUE(messages.at(0).Text.contains(QStringLiteral("x.gbk")));
    EXPECT_TRUE(DataMod->GetConnected());

    // Emptied so that the count of one below belongs to the restore alone.
    messages.clear();
    RestoreDatabase(*DataMod, db.folder() + QStringLiteral("/missing.gbk"), {}, messages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.at(0).Error);
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
}

TEST_F(DbServicesTest, RebuildKeepsTheDataOrReportsTheFailure)
{
    TServiceMessages messages;
    // A rebuild that succeeds reports nothing, so the same list can serve the failing call below
    // without being cleared.
    RebuildDatabase(*DataMod, {}, DataMod->IBase.databaseName(), messages);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));

    // The default backup file of this path lies in a folder that does not exist.
    RebuildDatabase(*DataMod, {}, db.folder() + QStringLiteral("/missing/HESTOVA.FDB"), messages);
    // The order matters: a warning comes first, then the error that tells the user the rebuild
    // itself failed.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(messages.at(0).Error);
    EXPECT_TRUE(messages.at(1).Error);
    EXPECT_EQ(messages.at(1).Text, QStringLiteral("Σφάλμα κατά την ανακατασκευή της βάσης"));
    EXPECT_TRUE(DataMod->GetConnected());
}

TEST_F(DbServicesTest, SweepIntervalIsStoredAndTheSessionResumes)
{
    SetSweepInterval(*DataMod, 5000);
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
    // Firebird keeps one snapshot of its monitoring tables per transaction. Reading 5000 here and
    // 0 after the second call therefore also shows that the session got a new transaction in
    // between.
    EXPECT_EQ(sessionValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 5000);
    SetSweepInterval(*DataMod, 0);
    EXPECT_EQ(sessionValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 0);
}

TEST_F(DbServicesTest, AttachedUserCountCountsEveryConnection)
{
    EXPECT_EQ(AttachedUserCount(), 1);
    fb::Connection second;
    second.setDatabaseName(db.path());
    // The same parameters as the first connection, so the rise from 1 to 2 shows that connections
    // are counted and not distinct users.
    second.setParams(DataMod->IBase.params());
    second.open();
    EXPECT_EQ(AttachedUserCount(), 2);
}

// The backup and restore round trip over a server connection, run when a server is configured and
// skipped otherwise. It builds its own database and DataMod, as it doesn't use the fixture.
TEST(DbServicesTcp, BackupAndRestoreThroughTheServer)
{
    const QString server = TestDatabase::serverPrefix();
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    TServiceMessages messages;
    TestDatabase db;
    // Declared after db, so it is destroyed first and the session ends before the database object
    // goes.
    ScopedDataMod dataMod(server + u':' + db.path());
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('MARK', 'Πρώτη')"), true);

    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName(), messages));
    // The name comes back without the server prefix. The check after it looks on this machine, so
    // the server must share the test's file system.
    EXPECT_EQ(backupFile, db.folder() + QStringLiteral("/HESTOVA.gbk"));
    EXPECT_TRUE(QFileInfo::exists(backupFile));

    DataMod->ExecSQL(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = 'MARK'"), true);
    RestoreDatabase(*DataMod, backupFile, {}, messages);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));

    SetSweepInterval(*DataMod, 777);
    EXPECT_EQ(sessionValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 777);
}

} // namespace
