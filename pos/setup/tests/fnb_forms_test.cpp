/*
 * These tests run the restaurant set-up forms and the waiter key functions against a database.
 * Each one seeds rows with plain SQL, drives a form through its public click methods or calls the
 * key functions directly, and then reads the tables back to see what was really stored. Dialogs
 * that would wait for a user are replaced by lambdas on the form, and the messages shown are
 * collected for checking. Waiter menu keys are numbered from 201 within each menu, and several
 * tests check that keys up to 200 are left alone.
 */
#include "possetup_fixture.h"

#include <pos/setup/FnbParamForms.h>
#include <pos/setup/PrepareForms.h>
#include <pos/setup/WaiterKeys.h>
#include <pos/setup/WaiterSetupForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/EAbort.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds seeding and reading helpers to the shared set-up fixture. The helpers paste their arguments
// straight into the SQL text, so names and captions must not hold an apostrophe.
class FnbFormsTest : public PosSetupTest
{
protected:
    // Stores a group with PS_TYPE 1, the type the waiter form lists. The name is read as UTF-8
    // because the tests pass Greek literals.
    void addGroup(int id, const char *name)
    {
        execute(QStringLiteral("INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_TYPE, PS_TOUCHMODE, PS_BONUSMODE) "
                               "VALUES (%1, '%2', 1, 0, 0)")
                    .arg(id)
                    .arg(QString::fromUtf8(name)));
    }

    // PTK_LEVEL holds the menu number, so the same group can have keys in several menus. The
    // colours and font size are fixed because the tests that use this helper look only at ids,
    // menus, data and captions.
    void addKey(int group, int id, int level, const char *caption)
    {
        execute(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, "
                               "PTK_FONTCOLOR, PTK_FONTSIZE) VALUES (%1, %2, %3, '%4', 'x', 10526880, 0, 8)")
                    .arg(group)
                    .arg(id)
                    .arg(level)
                    .arg(QString::fromUtf8(caption)));
    }

    // A value that is no number turns into 0, so a MAX over no rows also reads as 0 here.
    int count(const QString &sql) { return committed(sql).toInt(); }

    // Reads the raw bytes of one feature row, so a test can compare the stored layout instead of
    // what the form displays. A missing row gives an empty array.
    QByteArray storedData(int id)
    {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT IF_DATA FROM ITEMFEATURE WHERE IF_ID = %1").arg(id));
        query.execute();
        return query.next() ? query.asBytes(0) : QByteArray();
    }
};

// Pages and buttons count from 0 and a page has 15 keys, so button 4 on page 2 is key 200 + 2 * 15
// + 4 + 1 = 235. The page label counts without the 200, hence 31-45.
TEST_F(FnbFormsTest, KeyTwoOhFiveOnPageTwoOfMenuThreeIsKey235)
{
    addGroup(41, "Σερβιτόροι");
    auto &form = openAs<TWaiterSetupForm>("TWaiterSetupForm");
    EXPECT_EQ(form.Group(), 41);
    form.SetMenu(3);
    form.SetPage(2);
    EXPECT_EQ(form.LblKeys->text(), QStringLiteral("Keys 31-45"));
    EXPECT_EQ(form.LblMenu->text(), QStringLiteral("Menu 3"));
    // Stands in for the user: it types a caption into the row being edited and accepts. The colour
    // and font size checked below are not set here, so they must come from the form's own defaults
    // for a new key.
    form.RunKeyEditor = [](TPosSetTouchKeyForm &editor) {
        editor.DataSource()->DataSet()->FieldByName(QStringLiteral("PTK_DESC")).SetAsString(QStringLiteral("Φραπέ"));
        return int(mrOk);
    };
    form.KeyClick(4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PK_ID = 235 "
                                   "AND PTK_LEVEL = 3 AND PTK_DESC = 'Φραπέ' AND PTK_COLOR = 10526880 "
                                   "AND PTK_FONTSIZE = 8")),
              1);
    // The expected button text is the single letter, not the whole stored caption.
    EXPECT_EQ(form.KeyButtons.at(4)->text(), QStringLiteral("Φ"));
    // On page 1 the same button stands for key 220, which has no row, so it must be blank again
    // after the redraw.
    form.SetPage(1);
    EXPECT_EQ(form.KeyButtons.at(4)->text(), QString());

    // Cancelled, a new key is not stored.
    form.RunKeyEditor = [](TPosSetTouchKeyForm &) { return int(mrCancel); };
    // Button 0 of page 1 would be key 216. The count stays at 1, which is key 235 from before.
    form.KeyClick(0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41")), 1);
}

TEST_F(FnbFormsTest, FortyItemsFillTwoPagesAndTenKeys)
{
    // The number is padded to three digits, giving barcodes 9001 to 9040, which all fall in the
    // range filled below.
    for (int i = 1; i <= 40; ++i)
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (%1, '9%2', 'Είδος %1', 1, CURRENT_DATE)")
                    .arg(i)
                    .arg(i, 3, 10, QLatin1Char('0')));
    addGroup(41, "Σερβιτόροι");
    // Key 230 lies inside the filled run and must be replaced. Key 250 is in menu 0 and key 5 is
    // below 201, so both must survive the filling of menu 2.
    addKey(41, 230, 2, "Παλιό");
    addKey(41, 250, 0, "Άλλο μενού");
    addKey(41, 5, 2, "Σταθερό");
    fb::Transaction &transaction = DataMod->IBTransaction;
    EXPECT_EQ(FillWaiterMenu(transaction, 41, 2, QStringLiteral("9"), QString()), 40);
    transaction.commitRetaining();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PTK_LEVEL = 2 AND PK_ID > 200")),
              40);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(PK_ID) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PTK_LEVEL = 2")), 240);
    // Forty items take keys 201 to 240: 15 on each of the first two pages and the last 10 on the
    // page of keys 231 to 245.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PTK_LEVEL = 2 "
                                   "AND PK_ID BETWEEN 231 AND 245")),
              10);
    // The old key 230 now carries an item's barcode followed by the [PLU] command.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PTK_LEVEL = 2 AND PK_ID = 230 "
                                   "AND PTK_DATA LIKE '9%[PLU]'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND (PK_ID = 250 OR PK_ID = 5)")), 2);
    // A range without items changes nothing.
    EXPECT_EQ(FillWaiterMenu(transaction, 41, 2, QStringLiteral("X"), QStringLiteral("Y")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41 AND PTK_LEVEL = 2 AND PK_ID > 200")),
              40);
}

// Writes one group's keys to a file, loads them into another group and compares both lists, then
// loads a list that holds nothing but low ids.
TEST_F(FnbFormsTest, TouchKeyFilesLoadBackAndKeysUpToSixtyAreDropped)
{
    addGroup(41, "Α");
    addGroup(42, "Β");
    addKey(41, 201, 0, "Καφές");
    addKey(41, 216, 1, "Τσάι");
    addKey(41, 70, 0, "Εβδομήντα");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("keys.ftk"));
    QString error;
    fb::Transaction &transaction = DataMod->IBTransaction;
    ASSERT_TRUE(WriteWaiterKeyFile(file, ReadWaiterKeys(transaction, 41), error)) << error.toStdString();
    QList<TWaiterTouchKey> keys;
    ASSERT_TRUE(ReadWaiterKeyFile(file, keys, error));
    // Key 70 counts too: only ids up to 60 are refused, so all three keys are stored.
    EXPECT_EQ(LoadWaiterKeys(transaction, 42, keys), 3);
    transaction.commitRetaining();
    const QList<TWaiterTouchKey> copied = ReadWaiterKeys(transaction, 42);
    EXPECT_EQ(copied, ReadWaiterKeys(transaction, 41));

    // Ids 1 to 60 cover the whole refused range including its upper edge.
    QList<TWaiterTouchKey> low;
    for (int id = 1; id <= 60; ++id) {
        TWaiterTouchKey key;
        key.Id = id;
        key.Level = 0;
        key.Color = 1;
        key.FontColor = 0;
        key.FontSize = 8;
        low.append(key);
    }
    // The return value counts the keys stored, not those passed in. The old menu keys are cleared
    // even though nothing replaces them.
    EXPECT_EQ(LoadWaiterKeys(transaction, 42, low), 0);
    transaction.commitRetaining();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 42 AND PK_ID <= 60")), 0);
    // The menu keys went, the key 70 stayed (only keys above 200 are cleared).
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 42")), 1);
}

// Loading replaces a group's keys, so the file has to be read successfully before anything is
// deleted. The path lies in a folder that does not exist, which makes the read fail.
TEST_F(FnbFormsTest, AFileThatCannotBeReadDeletesNothing)
{
    addGroup(41, "Α");
    addKey(41, 201, 0, "Καφές");
    auto &form = openAs<TWaiterSetupForm>("TWaiterSetupForm");
    form.PickOpenFile = [](const QString &) { return QDir::temp().filePath(QStringLiteral("no-such-dir/none.ftk")); };
    form.LoadFileClick();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(answers.Asked.first().icon, MessageIcon::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41")), 1);
    EXPECT_FALSE(form.BtnDefaults->isEnabled());
}

// Deletes the same group twice, first with a trigger that refuses it and then with the refusal
// lifted. Key 10 is included to show that fixed keys go with the group as well.
TEST_F(FnbFormsTest, DeletingAGroupTakesItsKeysOrNothingAtAll)
{
    addGroup(41, "Α");
    addKey(41, 201, 0, "Καφές");
    addKey(41, 10, 0, "Σταθερό");
    execute(QStringLiteral("CREATE EXCEPTION E_GROUP_KEPT 'kept'"));
    // The trigger fails the delete of the group row itself. If the keys were removed in a
    // transaction of their own, they would be lost at this point while the group stayed.
    execute(QStringLiteral("CREATE TRIGGER POSSETUP_KEEP FOR POSSETUP ACTIVE BEFORE DELETE POSITION 9 AS BEGIN "
                           "IF (OLD.PS_DESC = 'Α') THEN EXCEPTION E_GROUP_KEPT; END"));
    {
        auto &form = openAs<TWaiterSetupForm>("TWaiterSetupForm");
        form.SetSaveWithoutQuestion(true);
        form.GoDelete();
        QApplication::processEvents();
        EXPECT_FALSE(texts().isEmpty()) << "the failure is told";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSSETUP WHERE PS_ID = 41")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41")), 2);
        form.close();
    }
    // The new description no longer meets the trigger's condition, so the second delete can go
    // through.
    execute(QStringLiteral("UPDATE POSSETUP SET PS_DESC = 'Β' WHERE PS_ID = 41"));
    answers.Asked.clear();
    auto &form = openAs<TWaiterSetupForm>("TWaiterSetupForm");
    form.SetSaveWithoutQuestion(true);
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSSETUP WHERE PS_ID = 41")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 41")), 0);
}

// Opening the form is enough to store the default port: it is read back before anything is saved.
TEST_F(FnbFormsTest, WirelessParametersStoreTheWaiterPortOnANewDatabase)
{
    auto &form = openAs<TPocketPCPrmForm>("TPocketPCPrmForm");
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'WIRELESS_WAITER_PORT'")).toInt(), 5088);
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("WAITER_PORT")).AsInteger(), 5088);
    form.ChkCurrentPc->click();
    EXPECT_FALSE(form.PrmFDS->FieldByName(QStringLiteral("WAITER_SERVER")).AsString().trimmed().isEmpty());
    // Unticking the box writes a single space instead of an empty text, and that space must reach
    // the table unchanged.
    form.ChkCurrentPc->click();
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("WAITER_SERVER")).AsString(), QStringLiteral(" "));
    form.SetSaveWithoutQuestion(true);
    form.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'WIRELESS_WAITER_SERVER'")).toString(),
              QStringLiteral(" "));

    auto &fnb = openAs<TFnbPrmForm>("TFnbPrmForm");
    EXPECT_EQ(fnb.PrmFDS->FieldByName(QStringLiteral("LOGOUT_CODE")).AsInteger(), 8352);
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'FNB_LOGOUT_PSW'")).toInt(), 8352);
    EXPECT_FALSE(fnb.ChkEnable->isChecked());
}

// The second insert differs in UM_ALTDEP but repeats the USER_ID, so the operator alone must be
// what makes a row unique.
TEST_F(FnbFormsTest, OneMatchPerOperator)
{
    execute(QStringLiteral("INSERT INTO FNB_USERMATCH (USER_ID, UM_ALTDEP) VALUES (1, 0)"));
    EXPECT_THROW(execute(QStringLiteral("INSERT INTO FNB_USERMATCH (USER_ID, UM_ALTDEP) VALUES (1, 1)")), std::exception);
    // Clears the failed insert before the form opens. The first row has to survive this, as the
    // final count shows.
    DataMod->IBTransaction.rollbackRetaining();
    auto &form = openAs<TFnbUserMatchForm>("TFnbUserMatchForm");
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'FNB_DEFAULT_DOCSER'")).toInt(), 0);
    EXPECT_FALSE(form.ChkSeries->isChecked());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FNB_USERMATCH")), 1);
}

// IF_DATA starts with two little-endian 32-bit numbers, the printer and then the form. Whatever
// follows them belongs to others and must be kept.
TEST_F(FnbFormsTest, DepartmentPrinterAndFormGoIntoTheFirstEightBytes)
{
    execute(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC) VALUES (7, 'Κουζίνα')"));
    execute(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (9, 'Παραγγελία', 1)"));
    // These bytes read as printer 1, form 2 and the tail ABCD.
    execute(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, IF_DATA) "
                           "VALUES (501, 14, '1', 'Κουζίνα', x'010000000200000041424344')"));
    execute(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (502, 14, '2', 'Μπαρ')"));
    auto &form = openAs<TPrepareDepartmentForm>("TPrepareDepartmentForm");
    ASSERT_TRUE(form.DepartmentFDS->Locate(QStringLiteral("IF_ID"), 501));
    QApplication::processEvents();
    form.CbPrinter->setCurrentIndex(form.CbPrinter->findData(7));
    // Setting the index in code does not emit activated, which Qt sends only for a user's choice,
    // so the test sends it.
    Q_EMIT form.CbPrinter->activated(form.CbPrinter->currentIndex());
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The literal is split because a hex escape would swallow the A to D that follow as further
    // digits. The length is given because the data holds zero bytes.
    EXPECT_EQ(storedData(501), QByteArray("\x07\x00\x00\x00\x02\x00\x00\x00" "ABCD", 12));

    ASSERT_TRUE(form.DepartmentFDS->Locate(QStringLiteral("IF_ID"), 502));
    QApplication::processEvents();
    // This row has no IF_DATA, so the first combo entry is selected.
    EXPECT_EQ(form.CbPrinter->currentIndex(), 0);
    form.CbPrinter->setCurrentIndex(form.CbPrinter->findData(7));
    form.CbForm->setCurrentIndex(form.CbForm->findData(9));
    // Only the form's combo signals a choice, yet the printer set just before must be stored with
    // it, giving exactly eight bytes.
    Q_EMIT form.CbForm->activated(form.CbForm->currentIndex());
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(storedData(502), QByteArray("\x07\x00\x00\x00\x09\x00\x00\x00", 8));
}

// The add-on sits under table number 30001 and its category has code 1. The form must pair the
// two, and a code with a letter would break that numbering.
TEST_F(FnbFormsTest, AddOnCategoryCodesAreDigitsOnly)
{
    execute(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (601, 13, '1', 'Σάλτσες')"));
    execute(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (602, 30001, '1', 'Κέτσαπ')"));
    auto &form = openAs<TWaiterAddOnsForm>("TWaiterAddOnsForm");
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("IF_DESC")).AsString(), QStringLiteral("Κέτσαπ"));
    form.Master->Edit();
    TField &code = form.Master->FieldByName(QStringLiteral("IF_CODE"));
    // EAbort is the silent exception: the edit is refused, the old code stays and no message
    // appears.
    EXPECT_THROW(code.SetAsString(QStringLiteral("1A")), EAbort);
    EXPECT_EQ(code.AsString(), QStringLiteral("1"));
    EXPECT_TRUE(texts().isEmpty());
    // A new add-on must take its table number from the current category.
    form.MenuNewDetailClick();
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("IF_TBNO")).AsInteger(), 30001);
}

} // namespace
