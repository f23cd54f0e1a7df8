#include "schema_recordingform.h"

#include <testsupport/datamodfixture.h>
#include <testsupport/testdatabase.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The database the child process upgrades.
constexpr const char *ChildDatabase = "HESTOVA_UPGRADE_CHILD_DB";
// The upgrade of the kill test stops at this checkpoint: its sections create tables
// with keys, a generator, a key on an existing table and rows, and a run of them
// takes about a second.
const QString LastVersion = u"1.245"_s;

// What the child process runs: the upgrade of the base database named in its
// environment up to LastVersion. Run only by the kill test.
TEST(SchemaUpgradeChild, DISABLED_UpgradesTheDatabaseOfItsEnvironment)
{
    const QString path = qEnvironmentVariable(ChildDatabase);
    ASSERT_FALSE(path.isEmpty());
    ScopedDataMod dataMod(path);
    ASSERT_TRUE(DataMod->GetConnected());
    RecordingConvForm form;
    form.Script = ScriptUpTo(LastVersion);
    EXPECT_TRUE(form.RunConversion()) << form.Messages.join(u'\n').toStdString();
}

// What the other child process runs: a table with a key created and committed in
// the transaction that also indexes the rows of FILLER, so that the commit lasts
// long after the new table's pages are made. The parent kills it meanwhile.
TEST(SchemaUpgradeChild, DISABLED_CommitsATableWhileIndexingManyRows)
{
    const QString path = qEnvironmentVariable(ChildDatabase);
    ASSERT_FALSE(path.isEmpty());
    ScopedDataMod dataMod(path);
    ASSERT_TRUE(DataMod->GetConnected());
    DataMod->ExecSQL(u"CREATE TABLE KILLED_TABLE (ID INTEGER NOT NULL, CONSTRAINT PK_KILLED_TABLE PRIMARY KEY (ID))"_s,
                     false);
    DataMod->ExecSQL(u"CREATE INDEX FILLER_A ON FILLER (A)"_s, false);
    std::fputs("COMMITTING\n", stdout);
    std::fflush(stdout);
    DataMod->IBTransaction.commit();
}

// Starts the child test named test on the database at path.
std::unique_ptr<QProcess> StartChild(const QString &test, const QString &path)
{
    return StartChildTest(u"SchemaUpgradeChild"_s, test, {{QString::fromLatin1(ChildDatabase), path}});
}

std::unique_ptr<QProcess> StartUpgrade(const QString &path)
{
    return StartChild(u"UpgradesTheDatabaseOfItsEnvironment"_s, path);
}

// Pages of a relation number no table has, which the next table created would get.
int OrphanedPages()
{
    return SelectOne(u"SELECT COUNT(*) FROM RDB$PAGES P CROSS JOIN RDB$DATABASE D "
                     u"WHERE P.RDB$RELATION_ID >= D.RDB$RELATION_ID AND NOT EXISTS "
                     u"(SELECT 1 FROM RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)"_s)
        .toInt();
}

// A kill while the commit of a CREATE TABLE is under way leaves the new table's pages
// behind; the engine gives their number to the next table, whose key could then never
// be made ("cannot create index"). The next upgrade run frees them first and its
// section creating that table runs, also when an earlier run of that step was killed
// between creating and dropping the table that frees the pages.
class SchemaUpgradeKill : public testing::TestWithParam<bool>
{
};

TEST_P(SchemaUpgradeKill, ATableWhoseCommitWasKilledIsCreatedByTheNextRun)
{
    TestDatabase db;
    {
        ScopedDataMod dataMod(db.path());
        ASSERT_TRUE(DataMod->GetConnected());
        if (GetParam())
            DataMod->ExecSQL(u"CREATE TABLE HESTOVA_ORPHANED_PAGES (A INTEGER)"_s, true);
        DataMod->ExecSQL(u"CREATE TABLE FILLER (A INTEGER)"_s, true);
        DataMod->ExecSQL(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 600000) DO BEGIN "
                         u"INSERT INTO FILLER (A) VALUES (:I); I = I + 1; END END"_s,
                         true);
    }
    const std::unique_ptr<QProcess> child = StartChild(u"CommitsATableWhileIndexingManyRows"_s, db.path());
    ASSERT_TRUE(child->waitForStarted());
    QByteArray output;
    while (!output.contains("COMMITTING") && child->waitForReadyRead(60000))
        output += child->readAll();
    ASSERT_TRUE(output.contains("COMMITTING")) << output.toStdString();
    QThread::msleep(150);
    child->kill();
    child->waitForFinished();

    ScopedDataMod dataMod(db.path());
    ASSERT_TRUE(DataMod->GetConnected());
    ASSERT_GT(OrphanedPages(), 0) << "the commit ended before the kill";
    const QString version = StoredDbVersion();
    DataMod->IBTransaction.commit();
    RecordingConvForm form;
    form.Script = QStringList{u";"_s, u";"_s, u";"_s, u'#' + version,
                              u"CREATE TABLE KILLED_TABLE (ID INTEGER NOT NULL, CONSTRAINT PK_KILLED_TABLE PRIMARY KEY (ID))"_s,
                              u"#9.999"_s};
    EXPECT_TRUE(form.RunConversion()) << form.Messages.join(u'\n').toStdString();
    EXPECT_EQ(StoredDbVersion(), u"9.999"_s);
    EXPECT_EQ(SelectOne(u"SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'KILLED_TABLE' "
                        u"AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"_s)
                  .toString()
                  .trimmed(),
              u"PK_KILLED_TABLE"_s);
    EXPECT_EQ(OrphanedPages(), 0);
    EXPECT_FALSE(
        SelectOne(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'HESTOVA_ORPHANED_PAGES'"_s).isValid());
}

INSTANTIATE_TEST_SUITE_P(LeftOverTable, SchemaUpgradeKill, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "AfterAKillInTheFreeingStep" : "Plain");
                         });

// Runs the upgrade to its end; the child's output when it failed, else empty.
QString RunUpgrade(const QString &path)
{
    const std::unique_ptr<QProcess> process = StartUpgrade(path);
    if (!process->waitForFinished(120000))
        return u"the upgrade did not end"_s;
    const QString output = QString::fromUtf8(process->readAll());
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0
        && output.contains(u"[  PASSED  ] 1 test."_s))
        return {};
    return output.isEmpty() ? u"the upgrade failed"_s : output;
}

// The user metadata of the database: tables and views, columns with their types,
// keys and indices with their columns, triggers, procedures, generators and the
// stored version. Names the engine numbers itself (RDB$PRIMARY12, INTEG_40, RDB$7)
// lose their numbers, which a killed commit may have used up.
QStringList Metadata(const QString &path)
{
    ScopedDataMod dataMod(path);
    static const QRegularExpression numbered(uR"(\b(RDB\$PRIMARY|RDB\$FOREIGN|RDB\$|INTEG_|CHECK_)\d+\b)"_s);
    const QStringList queries{
        u"SELECT 'relation', RDB$RELATION_NAME, RDB$VIEW_SOURCE FROM RDB$RELATIONS "
        u"WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'column', RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
        u"F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, RF.RDB$NULL_FLAG, "
        u"F.RDB$NULL_FLAG, RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS RF "
        u"JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'index', I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
        u"I.RDB$INDEX_INACTIVE, I.RDB$FOREIGN_KEY, S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION FROM RDB$INDICES I "
        u"LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        u"WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'constraint', RDB$CONSTRAINT_NAME, RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME "
        u"FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
        u"AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'"_s,
        u"SELECT 'trigger', RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
        u"RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'procedure', RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
        u"WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'generator', RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s,
        u"SELECT 'version', PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'"_s,
    };
    QStringList rows;
    for (const QString &sql : queries) {
        const std::unique_ptr<fb::Query> query = fb::SelectRows(DataMod->IBTransaction, sql);
        while (query->next()) {
            QStringList values;
            for (int i = 0; i < query->columnCount(); ++i)
                values.append(query->isNull(i) ? u"<null>"_s : query->asString(i).trimmed());
            rows.append(values.join(u'|').replace(numbered, u"\\1#"_s));
        }
    }
    DataMod->IBTransaction.commit();
    rows.sort();
    return rows;
}

// The runner is killed (SIGKILL) at random moments of the upgrade, one run after
// another, then run to its end: the database reaches the last checkpoint with the
// metadata of an upgrade that was never interrupted.
TEST(SchemaUpgradeResume, AKilledUpgradeResumesToTheSameSchema)
{
    QTemporaryDir folder(TestDatabase::temporaryRoot() + u"/killXXXXXX"_s);
    ASSERT_TRUE(folder.isValid());
    const QString reference = folder.filePath(u"reference.fdb"_s);
    const QString killed = folder.filePath(u"killed.fdb"_s);
    for (const QString &path : {reference, killed}) {
        ASSERT_TRUE(QFile::copy(TestDatabase::baseTemplatePath(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    QElapsedTimer clock;
    clock.start();
    const QString failure = RunUpgrade(reference);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const qint64 whole = clock.elapsed();

    const unsigned seed = qEnvironmentVariableIsSet("HESTOVA_KILL_SEED")
                              ? qEnvironmentVariable("HESTOVA_KILL_SEED").toUInt()
                              : std::random_device()();
    SCOPED_TRACE("kill seed " + std::to_string(seed) + " (HESTOVA_KILL_SEED repeats it)");
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> moment(0, whole);
    constexpr int Kills = 3;
    for (int kill = 0; kill < Kills; ++kill) {
        const std::unique_ptr<QProcess> process = StartUpgrade(killed);
        ASSERT_TRUE(process->waitForStarted());
        const qint64 after = moment(random);
        if (!process->waitForFinished(int(after)))
            process->kill();
        process->waitForFinished();
    }
    const QString resumed = RunUpgrade(killed);
    ASSERT_TRUE(resumed.isEmpty()) << resumed.toStdString();
    EXPECT_EQ(Metadata(killed), Metadata(reference));
}

} // namespace
