#include "schema_recordingform.h"

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tables that the synchronisation dictionary reads by record version and that
// got it with the upgrade after 1.960.
const QStringList VersionedTables = {u"WHOUSE"_s,     u"ACCOUNTTOTAL"_s,   u"BRANCH"_s,   u"DEPARTMENT"_s, u"DOCKIND"_s,
                                     u"PRESENT"_s,    u"RECEIPTPRESENT"_s, u"SENDTYPE"_s, u"SIZES"_s};

// A database of 1.960: the tables without the column, its generator and its triggers.
class RecordVersionUpgradeTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        for (const QString &table : VersionedTables) {
            DataMod->ExecSQL(u"DROP TRIGGER %1_BEFORE_INSERT"_s.arg(table), true);
            DataMod->ExecSQL(u"DROP TRIGGER %1_BEFORE_UPDATE"_s.arg(table), true);
            DataMod->ExecSQL(u"DROP GENERATOR %1_VER"_s.arg(table), true);
            // A database of before 1.961 has no index on the version either.
            DataMod->ExecSQL(u"EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                             u"'%1_INDX_VERSION')) THEN EXECUTE STATEMENT 'DROP INDEX %1_INDX_VERSION'; END"_s.arg(table),
                             true);
            DataMod->ExecSQL(u"ALTER TABLE %1 DROP REC_VERSION"_s.arg(table), true);
        }
        DataMod->ExecSQL(u"UPDATE APPINFO SET PRM_VALUE = '1.960' WHERE PRM_NAME = 'DBVERSION'"_s, true);
    }
};

// Each table gets the column (stored rows read 0) and every insert and update of a
// row takes the next version of the table's own generator.
TEST_F(RecordVersionUpgradeTest, TheTablesGetTheirRecordVersionAndItsTriggers)
{
    const int stored = SelectOne(u"SELECT COUNT(*) FROM WHOUSE"_s).toInt();
    RecordingConvForm form;
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    EXPECT_EQ(form.Reached.first(), u"1.961"_s);
    EXPECT_EQ(StoredDbVersion(), form.Reached.last());
    for (const QString &table : VersionedTables) {
        EXPECT_EQ(SelectOne(u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND "
                            u"RDB$FIELD_NAME = 'REC_VERSION' AND RDB$NULL_FLAG = 1"_s,
                            {{u"T"_s, table}})
                      .toInt(),
                  1)
            << table.toStdString();
        EXPECT_EQ(SelectOne(u"SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = :T AND RDB$TRIGGER_NAME IN "
                            u"(:T || '_BEFORE_INSERT', :T || '_BEFORE_UPDATE')"_s,
                            {{u"T"_s, table}})
                      .toInt(),
                  2)
            << table.toStdString();
    }
    EXPECT_EQ(SelectOne(u"SELECT COUNT(*) FROM WHOUSE WHERE REC_VERSION = 0"_s).toInt(), stored);
    DataMod->ExecSQL(u"INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (90, 'W90', 'Αποθήκη', 1)"_s, true);
    const int inserted = SelectOne(u"SELECT REC_VERSION FROM WHOUSE WHERE WH_ID = 90"_s).toInt();
    EXPECT_GT(inserted, 0);
    DataMod->ExecSQL(u"UPDATE WHOUSE SET WH_DESC = 'Αποθήκη 2' WHERE WH_ID = 90"_s, true);
    EXPECT_GT(SelectOne(u"SELECT REC_VERSION FROM WHOUSE WHERE WH_ID = 90"_s).toInt(), inserted);
}

} // namespace
