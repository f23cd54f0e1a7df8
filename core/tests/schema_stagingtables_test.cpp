#include "schema_recordingform.h"

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// How a database may hold the purchases staging table before the upgrade, and the
// version it stands at then.
struct StagingTableCase
{
    const char *name;
    const char *version;
    // Statements that leave the table as such a database has it; empty: leave it out.
    QStringList prepare;
};

const QString Drop = QStringLiteral("DROP TABLE TMP_OK_PURCHASES");

class PurchasesStagingUpgradeTest : public DataModTest, public ::testing::WithParamInterface<StagingTableCase>
{
protected:
    QVariant other(const QString &sql)
    {
        fb::Transaction transaction(&m_other);
        transaction.setParams(
            { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait") });
        transaction.start();
        const QVariant value = fb::SelectValue(transaction, sql);
        transaction.commit();
        return value;
    }
    void otherExec(const QString &sql)
    {
        fb::Transaction transaction(&m_other);
        transaction.start();
        fb::Query query(&transaction, sql);
        query.execute();
        query.close();
        transaction.commit();
    }
    void openOther()
    {
        m_other.setDatabaseName(db.path());
        m_other.setParams(DataMod->IBase.params());
        m_other.open();
    }

    fb::Connection m_other;
};

// Whatever the older program or an interrupted run left, the upgrade ends with a
// table each connection keeps its own rows in: one station opening the purchases
// dialog (which empties the table) leaves the lines another station staged alone.
TEST_P(PurchasesStagingUpgradeTest, EndsAsOneTablePerConnection)
{
    const StagingTableCase &c = GetParam();
    if (DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.commit();
    DataMod->ExecSQL(Drop, true);
    for (const QString &sql : c.prepare)
        DataMod->ExecSQL(sql, true);
    SetStoredDbVersion(QString::fromLatin1(c.version));

    RecordingConvForm form;
    ASSERT_TRUE(form.RunConversion()) << form.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    EXPECT_EQ(StoredDbVersion(), LastScriptVersion());
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS "
                                       "WHERE RDB$RELATION_NAME = 'TMP_OK_PURCHASES'"))
                  .toInt(),
        4)
        << "a global temporary table whose rows live as long as the connection";
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = 'TMP_OK_PURCHASES'"))
                  .toInt(),
        27);
    DataMod->IBTransaction.commit();

    openOther();
    otherExec(QStringLiteral("INSERT INTO TMP_OK_PURCHASES (TMP_CODE, TMP_LINE) VALUES ('B-1', 1)"));
    DataMod->ExecSQL(
        QStringLiteral("INSERT INTO TMP_OK_PURCHASES (TMP_CODE, TMP_LINE) VALUES ('A-1', 1)"), true);
    DataMod->ExecSQL(
        QStringLiteral("INSERT INTO TMP_OK_PURCHASES (TMP_CODE, TMP_LINE) VALUES ('A-1', 2)"), true);
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_PURCHASES")).toInt(), 2);
    EXPECT_EQ(other(QStringLiteral("SELECT LIST(TMP_CODE) FROM TMP_OK_PURCHASES")).toString(),
        QStringLiteral("B-1"));

    DataMod->ExecSQL(QStringLiteral("DELETE FROM TMP_OK_PURCHASES"), true);
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_PURCHASES")).toInt(), 0);
    EXPECT_EQ(other(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_PURCHASES")).toInt(), 1)
        << "the other station's staged lines survive the clearing and the commits";
}

const QString OldColumns = QStringLiteral("(TMP_BRANCHAFM VARCHAR(20), TMP_DATE DATE, TMP_TYPE VARCHAR(10), "
                                          "TMP_CODE VARCHAR(20), TMP_LINE INTEGER)");

INSTANTIATE_TEST_SUITE_P(Cases, PurchasesStagingUpgradeTest,
    ::testing::Values(
        // The older program's dialog made a plain table and left a document's lines in it.
        StagingTableCase { "OlderProgramsSharedTable", "2.003",
            { QStringLiteral("CREATE TABLE TMP_OK_PURCHASES ") + OldColumns,
                QStringLiteral("INSERT INTO TMP_OK_PURCHASES (TMP_CODE, TMP_LINE) VALUES ('OLD-1', 1)") } },
        StagingTableCase { "SharedTableOfTheCurrentVersion", "2.005",
            { QStringLiteral("CREATE TABLE TMP_OK_PURCHASES ") + OldColumns } },
        // Rows that went at every commit would vanish between staging and the documents.
        StagingTableCase { "TransactionTemporaryTable", "2.003",
            { QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TMP_OK_PURCHASES ") + OldColumns
                + QStringLiteral(" ON COMMIT DELETE ROWS") } },
        // A run stopped after the old table went and before the new one came.
        StagingTableCase { "StoppedBetweenTheDropAndTheCreate", "2.006", {} },
        StagingTableCase { "NeverCreated", "2.003", {} }),
    [](const ::testing::TestParamInfo<StagingTableCase> &info) { return std::string(info.param.name); });

} // namespace
