#include "schema_recordingform.h"

#include <core/schema/UpgradeCopy.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/testdatabase.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *CopyChildDatabase = "HESTOVA_UPGRADE_COPY_DB";
constexpr const char *ChildScript = "HESTOVA_UPGRADE_COPY_SCRIPT";
constexpr const char *ChildKillAt = "HESTOVA_UPGRADE_COPY_KILL_AT";

// The version the tests' databases are set back to, and the steps after it: tables
// with keys made, a generator, a column, rows, an index, and the table dropped that
// the last step reaches (where the damaged file of a killed upgrade was refused).
const QString FromVersion = u"8.000"_s;
const QStringList Steps{
    u"CREATE TABLE SAFETY_A (ID INTEGER NOT NULL, CONSTRAINT PK_SAFETY_A PRIMARY KEY (ID))"_s,
    u"CREATE GENERATOR SAFETY_SEQ"_s,
    u"ALTER TABLE SAFETY_A ADD NAME VARCHAR(20)"_s,
    u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200) DO BEGIN "
    u"INSERT INTO SAFETY_A (ID, NAME) VALUES (GEN_ID(SAFETY_SEQ, 1), 'A' || :I); I = I + 1; END END"_s,
    u"CREATE TABLE SAFETY_B (ID INTEGER NOT NULL, CONSTRAINT PK_SAFETY_B PRIMARY KEY (ID))"_s,
    u"DROP TABLE SAFETY_A"_s,
};

QString StepVersion(int step)
{
    return u"8.%1"_s.arg(step, 3, 10, QLatin1Char('0'));
}

QStringList TestScript()
{
    QStringList lines{u";"_s, u";"_s, u";"_s, u'#' + FromVersion};
    for (int i = 0; i < Steps.size(); ++i)
        lines << Steps.at(i) << u'#' + StepVersion(i + 1);
    return lines;
}

const QString CopyLastVersion = StepVersion(int(Steps.size()));

// The upgrade runner that kills its own process at a checkpoint: the section's
// statement has run, its commit has not.
class KillingConvForm final : public TConvForm
{
public:
    void VersionReached(const QString &version) override
    {
        TConvForm::VersionReached(version);
        if (version == KillAt)
            std::raise(SIGKILL);
    }
    QStringList Script;
    QString KillAt;

protected:
    QStringList LoadScript() override { return Script; }
};

// What the child process runs: the upgrade of its environment's database with its
// environment's script, killed at the checkpoint named there.
TEST(SchemaUpgradeCopyChild, DISABLED_UpgradesAndIsKilled)
{
    const QString path = qEnvironmentVariable(CopyChildDatabase);
    ASSERT_FALSE(path.isEmpty());
    ScopedDataMod dataMod(path);
    ASSERT_TRUE(DataMod->GetConnected());
    KillingConvForm form;
    form.Script = qEnvironmentVariable(ChildScript).split(u'\n');
    form.KillAt = qEnvironmentVariable(ChildKillAt);
    EXPECT_TRUE(form.RunConversion()) << form.Messages.join(u'\n').toStdString();
}

// Runs the upgrade of the database at path in a process of its own, killed at the
// checkpoint killAt; the child's output when it was not killed there.
QString UpgradeKilledAt(const QString &path, const QString &killAt)
{
    const std::unique_ptr<QProcess> child =
        StartChildTest(u"SchemaUpgradeCopyChild"_s, u"UpgradesAndIsKilled"_s,
                       {{QString::fromLatin1(CopyChildDatabase), path},
                        {QString::fromLatin1(ChildScript), TestScript().join(u'\n')},
                        {QString::fromLatin1(ChildKillAt), killAt}});
    if (!child->waitForFinished(60000))
        return u"the upgrade did not end"_s;
    if (child->exitStatus() == QProcess::CrashExit)
        return {};
    return QString::fromUtf8(child->readAll());
}

QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Whether the table exists in the database DataMod is connected to.
bool TableExists(const QString &table)
{
    return SelectOne(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"_s, {{u"T"_s, table}}).isValid();
}

// The stored version of a database file, read from a copy of it so that the file
// itself is not touched.
QString VersionOfFile(const QString &path)
{
    QTemporaryDir folder(TestDatabase::temporaryRoot() + u"/readXXXXXX"_s);
    const QString copy = folder.filePath(u"read.fdb"_s);
    if (!QFile::copy(path, copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    ScopedDataMod dataMod(copy);
    const QString version = StoredDbVersion();
    DataMod->IBTransaction.commit();
    return version;
}

// Writes page 0 (the database header) over the given page of the file: the state
// of the file that every run refused after a killed upgrade ("page ... is of wrong
// type (expected index root, found database header)").
void OverwritePageWithHeader(const QString &path, qint64 page, int pageSize)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(pageSize);
    ASSERT_EQ(header.size(), pageSize);
    ASSERT_TRUE(file.seek(page * pageSize));
    ASSERT_EQ(file.write(header), pageSize);
    file.close();
}

class SchemaUpgradeCopy : public DatabaseTest
{
protected:
    void SetUp() override
    {
        ScopedDataMod dataMod(db.path());
        ASSERT_TRUE(DataMod->GetConnected());
        SetStoredDbVersion(FromVersion);
    }

    // The database as the runner opens it: the file itself here, behind a server below.
    virtual QString databasePath() const { return db.path(); }
    virtual QString copyPath() const { return UpgradeCopyFileName(db.path(), FromVersion, true); }

    // Kills the upgrade at step, leaves the file at the step before with its index root
    // page of SAFETY_A damaged, as after a kill in the step's commit.
    void damageAfterAKillAt(int step)
    {
        ASSERT_TRUE(UpgradeKilledAt(databasePath(), StepVersion(step)).isEmpty());
        qint64 indexRoot = 0;
        int pageSize = 0;
        {
            ScopedDataMod dataMod(databasePath());
            ASSERT_EQ(StoredDbVersion(), StepVersion(step - 1));
            indexRoot = SelectOne(u"SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R "
                                  u"ON R.RDB$RELATION_ID = P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = 'SAFETY_A' "
                                  u"AND P.RDB$PAGE_TYPE = 6"_s)
                            .toLongLong();
            pageSize = DataMod->IBase.pageSize();
            DataMod->IBTransaction.commit();
        }
        ASSERT_GT(indexRoot, 0);
        OverwritePageWithHeader(db.path(), indexRoot, pageSize);
    }

    // Runs the test script in this process; its result, with its messages kept.
    bool upgrade()
    {
        ScopedDataMod dataMod(databasePath());
        RecordingConvForm form;
        form.Script = TestScript();
        const bool result = form.RunConversion();
        messages = form.Messages;
        return result;
    }

    QString storedVersion() const
    {
        ScopedDataMod dataMod(databasePath());
        const QString version = StoredDbVersion();
        DataMod->IBTransaction.commit();
        return version;
    }

    QStringList messages;
};

// The upgrade is killed at every checkpoint in turn, each run resuming where the last
// one stopped. The copy of the database from before the first change is taken by the
// first run, never replaced by a run that starts from the half-upgraded file, and
// removed once the last checkpoint is committed.
TEST_F(SchemaUpgradeCopy, KeepsTheFirstCopyThroughKillsAtEveryStepAndRemovesItAtTheEnd)
{
    QByteArray copied;
    for (int step = 1; step <= Steps.size(); ++step) {
        const QString killAt = StepVersion(step);
        SCOPED_TRACE("killed at " + killAt.toStdString());
        const QString failure = UpgradeKilledAt(db.path(), killAt);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(storedVersion(), step == 1 ? FromVersion : StepVersion(step - 1));
        ASSERT_TRUE(QFile::exists(copyPath()));
        EXPECT_FALSE(QFile::exists(copyPath() + u".tmp"_s));
        if (step == 1)
            copied = FileHash(copyPath());
        EXPECT_EQ(FileHash(copyPath()), copied);
    }
    EXPECT_EQ(VersionOfFile(copyPath()), FromVersion);

    ASSERT_TRUE(upgrade()) << messages.join(u'\n').toStdString();
    ScopedDataMod dataMod(db.path());
    EXPECT_EQ(StoredDbVersion(), CopyLastVersion);
    EXPECT_TRUE(TableExists(u"SAFETY_B"_s));
    EXPECT_FALSE(TableExists(u"SAFETY_A"_s));
    EXPECT_FALSE(SelectOne(u"SELECT 1 FROM APPINFO WHERE PRM_NAME = 'UPGRADE_COPY'"_s).isValid());
    EXPECT_FALSE(QFile::exists(copyPath()));
}

// A killed upgrade leaves a file the engine finds damaged at the step that drops a
// table. The next run cannot go on: it puts the copy from before the upgrade back,
// keeps the damaged file, says both where they are, and the run after it upgrades
// the restored database to the end.
TEST_F(SchemaUpgradeCopy, ADamagedHalfUpgradedFileIsReplacedByTheCopyAndUpgradedAgain)
{
    damageAfterAKillAt(int(Steps.size()));

    EXPECT_FALSE(upgrade());
    const QString damaged = QDir(db.folder()).filePath(u"HESTOVA.upgrade-failed-8.005.FDB"_s);
    const QString said = messages.join(u'\n');
    EXPECT_TRUE(said.contains(u"Επαναφέρθηκε η βάση όπως ήταν πριν από την αναβάθμιση (έκδοση 8.000)"_s))
        << said.toStdString();
    EXPECT_TRUE(said.contains(copyPath())) << said.toStdString();
    EXPECT_TRUE(said.contains(damaged)) << said.toStdString();
    EXPECT_EQ(messages.last(), u"Η εφαρμογή διακόπτεται"_s);
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_EQ(VersionOfFile(db.path()), FromVersion);

    ASSERT_TRUE(upgrade()) << messages.join(u'\n').toStdString();
    ScopedDataMod dataMod(db.path());
    EXPECT_EQ(StoredDbVersion(), CopyLastVersion);
    EXPECT_TRUE(TableExists(u"SAFETY_B"_s));
    EXPECT_FALSE(TableExists(u"SAFETY_A"_s));
    EXPECT_FALSE(QFile::exists(copyPath()));
}

// Behind a server the copy is the services manager's backup in the database's folder
// on the server; a damaged file is backed up where the server still can, and the copy
// restored over it.
class SchemaUpgradeCopyOverServer : public SchemaUpgradeCopy
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        SchemaUpgradeCopy::SetUp();
    }
    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }
    QString copyPath() const override { return UpgradeCopyFileName(db.path(), FromVersion, false); }
};

TEST_F(SchemaUpgradeCopyOverServer, TheCopyIsABackupThatARestorePutsBack)
{
    damageAfterAKillAt(int(Steps.size()));
    ASSERT_TRUE(QFile::exists(copyPath()));

    EXPECT_FALSE(upgrade());
    const QString said = messages.join(u'\n');
    EXPECT_TRUE(said.contains(u"Επαναφέρθηκε η βάση όπως ήταν πριν από την αναβάθμιση (έκδοση 8.000)"_s))
        << said.toStdString();
    EXPECT_TRUE(said.contains(copyPath())) << said.toStdString();
    EXPECT_EQ(storedVersion(), FromVersion);

    ASSERT_TRUE(upgrade()) << messages.join(u'\n').toStdString();
    ScopedDataMod dataMod(databasePath());
    EXPECT_EQ(StoredDbVersion(), CopyLastVersion);
    EXPECT_TRUE(TableExists(u"SAFETY_B"_s));
    EXPECT_FALSE(SelectOne(u"SELECT 1 FROM APPINFO WHERE PRM_NAME = 'UPGRADE_COPY'"_s).isValid());
}

// Without a whole copy nothing is changed: the run stops before its first step and
// says which copy it could not make.
TEST_F(SchemaUpgradeCopy, AnUpgradeThatCannotKeepItsCopyChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(copyPath() + u".tmp"_s));
    EXPECT_FALSE(upgrade());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.first().startsWith(u"Δεν ήταν δυνατό να κρατηθεί αντίγραφο της βάσης πριν από την "
                                            u"αναβάθμιση:\r\n"_s + copyPath()))
        << messages.first().toStdString();
    ScopedDataMod dataMod(db.path());
    EXPECT_EQ(StoredDbVersion(), FromVersion);
    EXPECT_FALSE(TableExists(u"SAFETY_A"_s));
    EXPECT_FALSE(QFile::exists(copyPath()));
}

// A database at the script's last checkpoint costs no copy.
TEST_F(SchemaUpgradeCopy, AnUpToDateDatabaseTakesNoCopy)
{
    ASSERT_TRUE(upgrade());
    const QStringList before = QDir(db.folder()).entryList(QDir::Files);
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), before);
    EXPECT_EQ(storedVersion(), CopyLastVersion);
}

TEST(UpgradeCopyFileName, LiesBesideTheDatabaseWithTheVersionItHolds)
{
    EXPECT_EQ(UpgradeCopyFileName(u"/srv/shop/HESTOVA.FDB"_s, u"1.218"_s, true),
              u"/srv/shop/HESTOVA.upgrade-from-1.218.FDB"_s);
    EXPECT_EQ(UpgradeCopyFileName(u"/srv/shop/HESTOVA.FDB"_s, u"1.218"_s, false),
              u"/srv/shop/HESTOVA.upgrade-from-1.218.gbk"_s);
    EXPECT_EQ(UpgradeCopyFileName(u"C:\\Data\\shop.v2\\HESTOVA"_s, u"1.700"_s, false),
              u"C:\\Data\\shop.v2\\HESTOVA.upgrade-from-1.700.gbk"_s);
    EXPECT_EQ(UpgradeCopyFileName(u"/data/my.shop/base"_s, u"1.700"_s, true), u"/data/my.shop/base.upgrade-from-1.700"_s);
}

} // namespace
