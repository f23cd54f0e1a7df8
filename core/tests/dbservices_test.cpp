#include <core/data/DataMod.h>
#include <core/data/DbServices.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QVariant selectValue(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

QString marker()
{
    return selectValue(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'MARK'")).toString();
}

// Records the message boxes shown meanwhile, answering each with OK.
class MessageLog
{
public:
    MessageLog()
        : m_answerer([this](const MessageRequest &request) {
              requests.append(request);
              return int(mrOk);
          })
    {
    }
    QList<MessageRequest> requests;

private:
    MessageAnswerer m_answerer;
};

class DbServicesTest : public DataModTest
{
protected:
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
    MessageLog messages;
    QStringList lines;
    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); },
                               DataMod->IBase.databaseName()));
    EXPECT_EQ(backupFile, db.folder() + QStringLiteral("/HESTOVA.gbk"));
    EXPECT_GT(QFileInfo(backupFile).size(), 0);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(DataMod->GetConnected());

    DataMod->ExecSQL(QStringLiteral("UPDATE APPINFO SET PRM_VALUE = 'Δεύτερη' WHERE PRM_NAME = 'MARK'"), true);
    lines.clear();
    RestoreDatabase(*DataMod, backupFile, [&](const QString &line) { lines.append(line); });
    EXPECT_TRUE(messages.requests.isEmpty());
    EXPECT_FALSE(lines.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
    EXPECT_EQ(DataMod->IBase.pageSize(), 8192);
}

TEST_F(DbServicesTest, BackupNeverWritesOverTheDatabaseFile)
{
    MessageLog messages;
    const qint64 size = QFileInfo(db.path()).size();
    QString backupFile = db.folder() + QStringLiteral("/./HESTOVA.FDB");
    EXPECT_FALSE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName()));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.at(0).icon, MessageIcon::Warning);
    EXPECT_EQ(QFileInfo(db.path()).size(), size);
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->RestartTransaction();
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
}

TEST_F(DbServicesTest, ServerErrorsBecomeWarnings)
{
    MessageLog messages;
    QString backupFile = db.folder() + QStringLiteral("/no/such/folder/x.gbk");
    EXPECT_FALSE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName()));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.at(0).icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.requests.at(0).text.startsWith(u'(')) << messages.requests.at(0).text.toStdString();
    EXPECT_TRUE(DataMod->GetConnected());

    messages.requests.clear();
    RestoreDatabase(*DataMod, db.folder() + QStringLiteral("/missing.gbk"), {});
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.at(0).icon, MessageIcon::Warning);
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));
}

TEST_F(DbServicesTest, RebuildKeepsTheDataOrReportsTheFailure)
{
    MessageLog messages;
    RebuildDatabase(*DataMod, {}, DataMod->IBase.databaseName());
    EXPECT_TRUE(messages.requests.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));

    // The default backup file of this path lies in a folder that does not exist.
    RebuildDatabase(*DataMod, {}, db.folder() + QStringLiteral("/missing/HESTOVA.FDB"));
    ASSERT_EQ(messages.requests.size(), 2);
    EXPECT_EQ(messages.requests.at(0).icon, MessageIcon::Warning);
    EXPECT_EQ(messages.requests.at(1).icon, MessageIcon::Error);
    EXPECT_EQ(messages.requests.at(1).text, QStringLiteral("Σφάλμα κατά την ανακατασκευή της βάσης"));
    EXPECT_TRUE(DataMod->GetConnected());
}

TEST_F(DbServicesTest, SweepIntervalIsStoredAndTheSessionResumes)
{
    SetSweepInterval(*DataMod, 5000);
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
    EXPECT_EQ(selectValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 5000);
    SetSweepInterval(*DataMod, 0);
    EXPECT_EQ(selectValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 0);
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
    MessageLog messages;
    TestDatabase db;
    ScopedDataMod dataMod(server + u':' + db.path());
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('MARK', 'Πρώτη')"), true);

    QString backupFile;
    ASSERT_TRUE(BackupDatabase(*DataMod, backupFile, {}, DataMod->IBase.databaseName()));
    EXPECT_EQ(backupFile, db.folder() + QStringLiteral("/HESTOVA.gbk"));
    EXPECT_TRUE(QFileInfo::exists(backupFile));

    DataMod->ExecSQL(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = 'MARK'"), true);
    RestoreDatabase(*DataMod, backupFile, {});
    EXPECT_TRUE(messages.requests.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(marker(), QStringLiteral("Πρώτη"));

    SetSweepInterval(*DataMod, 777);
    EXPECT_EQ(selectValue(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 777);
}

} // namespace
