/*
 * Each test takes an up-to-date database, removes schema objects or values that a later step
 * brings, sets DBVERSION in APPINFO back, and lets the upgrade run over it again. The runner goes
 * on from the stored version, so that row decides which steps are executed. Rows are seeded after
 * the keys are gone and before RunConversion, because the current schema would refuse some of
 * them. RecordingConvForm collects the messages and the checkpoints reached; the schema and data
 * are then read back through DataMod->IBTransaction, which must be active for a select.
 */
#include "schema_recordingform.h"

#include <core/db/fberror.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// These tests wind the version of an up-to-date database back; the script they run
// ends at 1.960, since the steps after it add columns such a database already has.

// A site database from before the unique codes: the checkpoint adds each key where
// no code is stored twice and leaves a table with duplicates as it is.
class UniqueCodeUpgradeTest : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the statements below go through DataMod.
        DataModTest::SetUp();
        // With the keys still in place the duplicate accounts could not be inserted, and finding
        // the keys afterwards would prove nothing about the upgrade.
        exec(u"ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"_s);
        exec(u"ALTER TABLE ACCOUNT DROP CONSTRAINT UNQ_ACCOUNT_CODE"_s);
        // Without the trigger, the delete test below exercises what the upgrade puts back and not
        // what the current schema already had.
        exec(u"DROP TRIGGER ITEM_AFTER_DELETE"_s);
        // Standing at 1.956 makes 1.957 the first checkpoint the run reaches.
        exec(u"UPDATE APPINFO SET PRM_VALUE = '1.956' WHERE PRM_NAME = 'DBVERSION'"_s);
    }
    static void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }
    static bool hasKey(const QString &name)
    {
        // A select needs a running transaction, and the conversion or an earlier statement may
        // have left none open.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        // The query yields a row only when the constraint exists; without one the returned
        // QVariant is invalid, so isValid() is the answer and the selected 1 has no meaning.
        return fb::SelectValue(DataMod->IBTransaction,
                               u"SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :N"_s,
                               {{u"N"_s, name}})
            .isValid();
    }
    // A null QString is written as SQL NULL, while an empty one that is not null would be stored
    // as '' and count as a code. The text is spliced into the statement unescaped, so a code must
    // not hold a quote.
    static void addItem(int id, const QString &code)
    {
        exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) VALUES (%1, %2, 'Είδος', 1, "
             u"CURRENT_DATE, 0)"_s.arg(id).arg(code.isNull() ? u"NULL"_s : u"'"_s + code + u"'"_s));
    }
    // The type matters as much as the code: the tests below treat the same code under one type as
    // a duplicate, and under two types as two different accounts.
    static void addAccount(int id, int type, const QString &code)
    {
        exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, REC_VERSION) VALUES (%1, %2, '%3', 'Π', 0)"_s
                 .arg(id)
                 .arg(type)
                 .arg(code));
    }
};

TEST_F(UniqueCodeUpgradeTest, KeysAreAddedWhereNoCodeIsStoredTwiceAndTheUpgradeNeverFailsOnDuplicates)
{
    // Items without a code are not duplicates of each other.
    addItem(901, QString());
    addItem(902, QString());
    addItem(903, u"1001"_s);
    // Accounts 901 and 902 share both type 2 and code C001, which is the duplicate that must keep
    // the account key away. The item codes hold no such pair, so one run shows both outcomes.
    addAccount(901, 2, u"C001"_s);
    addAccount(902, 2, u"C001"_s);
    addAccount(903, 1, u"C002"_s);
    RecordingConvForm form;
    form.Script = ScriptUpTo(u"1.960"_s);
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    // The full list shows that the duplicates did not stop the run at the checkpoint that skipped
    // the key.
    EXPECT_EQ(form.Reached, (QStringList{u"1.957"_s, u"1.958"_s, u"1.959"_s, u"1.960"_s}));
    EXPECT_TRUE(hasKey(u"UNQ_ITEM_CODE"_s));
    EXPECT_FALSE(hasKey(u"UNQ_ACCOUNT_CODE"_s));
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, u"SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'"_s)
                  .toString(),
              u"1.960"_s);
    // Both accounts are still there: the upgrade does not delete or rename duplicates to make room
    // for the key.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, u"SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE = 'C001'"_s).toInt(),
              2);
    // Item 903 already holds 1001, so the refusal proves that the new key is enforced and not
    // merely listed in the system tables.
    EXPECT_THROW(addItem(904, u"1001"_s), fb::DatabaseError);
}

TEST_F(UniqueCodeUpgradeTest, BothKeysComeBackOnADatabaseWithoutDuplicates)
{
    // C001 occurs twice, but under types 2 and 1, so the pairs differ and the account key can be
    // added.
    addAccount(901, 2, u"C001"_s);
    addAccount(902, 1, u"C001"_s);
    RecordingConvForm form;
    form.Script = ScriptUpTo(u"1.960"_s);
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(hasKey(u"UNQ_ITEM_CODE"_s));
    EXPECT_TRUE(hasKey(u"UNQ_ACCOUNT_CODE"_s));
}

TEST_F(UniqueCodeUpgradeTest, DeletingAnItemOfAnUpgradedDatabaseTakesItsPriceRowsWithIt)
{
    addItem(901, u"1001"_s);
    // The row's own id comes from the sequence, so it does not depend on which price rows the
    // database already has.
    exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (GEN_ID(ITEMPRICE_SEQ, 1), 901, '1001')"_s);
    RecordingConvForm form;
    form.Script = ScriptUpTo(u"1.960"_s);
    ASSERT_TRUE(form.RunConversion());
    exec(u"DELETE FROM ITEM WHERE IT_ID = 901"_s);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, u"SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 901"_s).toInt(), 0);
}

} // namespace

namespace {

// A site database from before the stock totals' key: rows stored twice and rows
// without warehouse are merged into one row each, and the key comes.
class StockTotalKeyUpgradeTest : public UniqueCodeUpgradeTest
{
protected:
    void SetUp() override
    {
        // The call goes past UniqueCodeUpgradeTest::SetUp on purpose: only the helpers of that
        // class are wanted here, while the item and account keys stay and the version starts one
        // step later.
        DataModTest::SetUp();
        exec(u"ALTER TABLE ITEMPTOTAL DROP CONSTRAINT UNQ_ITEMPTOTAL"_s);
        // An older database has a plain index over these columns; it is made here so the test can
        // see the upgrade remove it.
        exec(u"CREATE INDEX ITEMPTOTAL_INDX_KEY ON ITEMPTOTAL (IP_ID, ITL_TYPE, WH_ID, FP_ID)"_s);
        exec(u"UPDATE APPINFO SET PRM_VALUE = '1.957' WHERE PRM_NAME = 'DBVERSION'"_s);
    }
    // The warehouse is passed as SQL text so that a caller can write NULL. Item and type are fixed
    // at 1, leaving ipId, warehouse and fpId to decide whether two rows collide.
    static void addTotal(int ipId, const QString &warehouse, int fpId, int q2, int v2)
    {
        exec(u"INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
             u"IT_BARCODE) VALUES (%1, 1, 1, %2, %3, 0, %4, 0, %5, 'B%1')"_s.arg(ipId)
                 .arg(fpId)
                 .arg(warehouse)
                 .arg(q2)
                 .arg(v2));
    }
    // Folds the table into one string sorted by key, each row as IP_ID:WH_ID:FP_ID:quantity:value.
    // The casts drop decimals. Concatenating a NULL gives NULL, which LIST skips, so a row still
    // without a warehouse would be absent from the result.
    static QString rows()
    {
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        return fb::SelectValue(DataMod->IBTransaction,
                               u"SELECT LIST(R, ';') FROM (SELECT IP_ID || ':' || WH_ID || ':' || FP_ID || ':' || "
                               u"CAST(ITL_Q2 AS INTEGER) || ':' || CAST(ITL_V2 AS INTEGER) AS R FROM ITEMPTOTAL "
                               u"ORDER BY IP_ID, WH_ID, FP_ID)"_s)
            .toString();
    }
};

TEST_F(StockTotalKeyUpgradeTest, RowsStoredTwiceAreMergedAndTheKeyIsAdded)
{
    addTotal(11, u"1"_s, 3, 2, 20);
    addTotal(11, u"1"_s, 3, 3, 30);
    addTotal(11, u"NULL"_s, 3, 1, 10); // no warehouse: the local one
    addTotal(11, u"2"_s, 3, 4, 40);
    addTotal(12, u"1"_s, 3, 5, 50);
    RecordingConvForm form;
    form.Script = ScriptUpTo(u"1.960"_s);
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    EXPECT_EQ(form.Reached, (QStringList{u"1.958"_s, u"1.959"_s, u"1.960"_s}));
    // The first three rows become one: quantities 2 + 3 + 1 = 6 and values 20 + 30 + 10 = 60, the
    // row without a warehouse joining warehouse 1. Warehouse 2 and price row 12 have different
    // keys and stay as they were.
    EXPECT_EQ(rows(), u"11:1:3:6:60;11:2:3:4:40;12:1:3:5:50"_s);
    EXPECT_TRUE(hasKey(u"UNQ_ITEMPTOTAL"_s));
    EXPECT_FALSE(fb::SelectValue(DataMod->IBTransaction,
                                 u"SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'ITEMPTOTAL_INDX_KEY'"_s)
                     .isValid());
    // Row 12:1:3 already exists, so the key must refuse a second one even though its amounts
    // differ.
    EXPECT_THROW(addTotal(12, u"1"_s, 3, 1, 1), fb::DatabaseError);
}

// The open documents of a series are read through RECEIPT_INDX_STATE: a database of
// 1.959 gets it (one made from the base schema has it and passes the checkpoint
// unchanged, as the full upgrade tests show).
class ReceiptStateIndexUpgradeTest : public DataModTest
{
};

TEST_F(ReceiptStateIndexUpgradeTest, TheIndexIsAddedWhereItIsMissing)
{
    // The current schema already has the index, so it must go before the step has anything to add.
    DataMod->ExecSQL(u"DROP INDEX RECEIPT_INDX_STATE"_s, true);
    DataMod->ExecSQL(u"UPDATE APPINFO SET PRM_VALUE = '1.959' WHERE PRM_NAME = 'DBVERSION'"_s, true);
    RecordingConvForm form;
    form.Script = ScriptUpTo(u"1.960"_s);
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    EXPECT_EQ(form.Reached, QStringList{u"1.960"_s});
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    // The order of the columns is part of the check, since an index led by RC_STATE would not
    // serve a search by series. The inner select sorts by position, and TRIM removes the padding
    // of system table names.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              u"SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM "
                              u"RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = 'RECEIPT_INDX_STATE' "
                              u"ORDER BY RDB$FIELD_POSITION)"_s)
                  .toString(),
              u"DS_ID,RC_STATE"_s);
}

// The UBL codes of the myDATA code tables (read by the provider's invoice JSON) are
// added to a database of the step before them and left alone where they are already.
TEST_F(ReceiptStateIndexUpgradeTest, TheUblColumnsOfTheCodeTablesAreAddedOnce)
{
    // Only one of the four columns is dropped. The step must therefore add INV_UBL and still pass
    // over the three that exist, where a plain ADD would fail.
    DataMod->ExecSQL(u"ALTER TABLE MYDATA_INVOICETYPES DROP INV_UBL"_s, true);
    DataMod->ExecSQL(u"UPDATE APPINFO SET PRM_VALUE = '1.996' WHERE PRM_NAME = 'DBVERSION'"_s, true);
    RecordingConvForm form;
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    // No Script is set, so the run goes on to the newest version; comparing just the first four
    // checkpoints keeps the test valid when steps are added later.
    EXPECT_EQ(form.Reached.mid(0, 4), (QStringList{u"1.997"_s, u"1.998"_s, u"1.999"_s, u"2.000"_s}));
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME IN "
                              u"('INV_UBL', 'VEX_UBL', 'MSU_UBL', 'FCT_UBL')"_s)
                  .toInt(),
              4);
}

// The UBL codes of the invoice types and units come with the upgrade where a code has
// none, so an older database gets them too; a code a user has filled in stays.
TEST_F(ReceiptStateIndexUpgradeTest, TheUblCodesAreFilledOnlyWhereEmpty)
{
    // The seeds cover three states: NULL, an empty string, and a value a user entered. USR and KGS
    // differ from what the upgrade would be expected to fill in, so overwriting them would show.
    for (const QString &sql :
         {u"UPDATE MYDATA_INVOICETYPES SET INV_UBL = NULL"_s,
          u"UPDATE MYDATA_INVOICETYPES SET INV_UBL = 'USR' WHERE INV_CODE = '1.1'"_s,
          u"UPDATE MYDATA_INVOICETYPES SET INV_UBL = '' WHERE INV_CODE = '11.1'"_s,
          u"UPDATE MYDATA_MEASUREMENTUNIT SET MSU_UBL = NULL"_s,
          u"UPDATE MYDATA_MEASUREMENTUNIT SET MSU_UBL = 'KGS' WHERE MSU_CODE = '2'"_s,
          u"UPDATE APPINFO SET PRM_VALUE = '2.027' WHERE PRM_NAME = 'DBVERSION'"_s})
        DataMod->ExecSQL(sql, true);
    RecordingConvForm form;
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(u'\n').toStdString();
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    // A NULL column also turns into an empty string here, so the empty expectation for 9.3 accepts
    // NULL and '' alike.
    const auto code = [](const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql).toString(); };
    const struct
    {
        const char *table, *key, *column, *code, *expected;
    } cases[] = {
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "1.1", "USR"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "11.1", "380"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "5.1", "381"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "1.6", "383"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "3.1", "389"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "8.4", "386"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "17.1", "751"},
        {"MYDATA_INVOICETYPES", "INV_CODE", "INV_UBL", "9.3", ""},
        {"MYDATA_MEASUREMENTUNIT", "MSU_CODE", "MSU_UBL", "1", "H87"},
        {"MYDATA_MEASUREMENTUNIT", "MSU_CODE", "MSU_UBL", "2", "KGS"},
        {"MYDATA_MEASUREMENTUNIT", "MSU_CODE", "MSU_UBL", "3", "LTR"},
        {"MYDATA_MEASUREMENTUNIT", "MSU_CODE", "MSU_UBL", "4", "MTR"},
    };
    // The arguments follow the placeholders of the statement, column before table, and not the
    // order of the struct's fields.
    for (const auto &c : cases)
        EXPECT_EQ(code(u"SELECT %1 FROM %2 WHERE %3 = '%4'"_s.arg(QLatin1String(c.column), QLatin1String(c.table),
                                                                   QLatin1String(c.key), QLatin1String(c.code))),
                  QString::fromLatin1(c.expected))
            << c.table << " " << c.code;
    // Beyond the samples above, no invoice type except 9.3 may be left without a code, whether
    // NULL or empty.
    EXPECT_EQ(code(u"SELECT COUNT(*) FROM MYDATA_INVOICETYPES WHERE COALESCE(INV_UBL, '') = '' AND INV_CODE <> '9.3'"_s)
                  .toInt(),
              0);
    EXPECT_EQ(code(u"SELECT COUNT(*) FROM MYDATA_MEASUREMENTUNIT WHERE COALESCE(MSU_UBL, '') = ''"_s).toInt(), 0);
}

} // namespace
