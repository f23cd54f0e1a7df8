#include <core/data/DataMod.h>
#include <core/data/DbServices.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QVariant sessionValue(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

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
        if (HasFatalFailure())
            return;
        DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('MARK', 'Πρώτη')"), true);
    }
};

TEST_F(DbServicesTest, BackupAndRestoreRoundTrip)
{
    TServiceMessages messages;
    QStringList lines;
    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); },
                               DataMod->IBase.databaseName(), messages));
    EXPECT_EQ(backupFile, db.folder() + QStringLiteral("/HESTOVA.gbk"));
    EXPECT_GT(QFileInfo(backupFile).size(), 0);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(DataMod->GetConnected());

    DataMod->ExecSQL(QStringLiteral("UPDATE APPINFO SET PRM_VALUE = 'Δεύτερη' WHERE PRM_NAME = 'MARK'"), true);
    lines.clear();
    RestoreDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); }, messages);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(lines.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
    EXPECT_EQ(DataMod->IBase.pageSize(), 8192);
}

TEST_F(DbServicesTest, BackupNeverWritesOverTheDatabaseFile)
{
    TServiceMessages messages;
    const qint64 size = QFileInfo(db.path()).size();
    QString backupFile = db.folder() + QStringLiteral("/./HESTOVA.FDB");
    EXPECT_FALSE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName(), messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.at(0).Error);
    EXPECT_EQ(QFileInfo(db.path()).size(), size);
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->RestartTransaction();
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
}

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
    RebuildDatabase(*DataMod, {}, DataMod->IBase.databaseName(), messages);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));

    // The default backup file of this path lies in a folder that does not exist.
    RebuildDatabase(*DataMod, {}, db.folder() + QStringLiteral("/missing/HESTOVA.FDB"), messages);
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
    EXPECT_EQ(sessionValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 5000);
    SetSweepInterval(*DataMod, 0);
    EXPECT_EQ(sessionValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 0);
}

TEST_F(DbServicesTest, AttachedUserCountCountsEveryConnection)
{
    EXPECT_EQ(AttachedUserCount(), 1);
    fb::Connection second;
    second.setDatabaseName(db.path());
    second.setParams(DataMod->IBase.params());
    second.open();
    EXPECT_EQ(AttachedUserCount(), 2);
}

TEST(DbServicesTcp, BackupAndRestoreThroughTheServer)
{
    const QString server = TestDatabase::serverPrefix();
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    TServiceMessages messages;
    TestDatabase db;
    ScopedDataMod dataMod(server + u':' + db.path());
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('MARK', 'Πρώτη')"), true);

    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName(), messages));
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
