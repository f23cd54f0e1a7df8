/*
 * Works the store window, the item-field scenario window and the connection test as a user would:
 * values are set through the datasets, the record is saved, and the result is read back from what
 * was committed. The fixture registers the branch forms, and its helpers open a window by class
 * name and save it. Messages shown to the user gather in texts(), which is both checked and
 * printed when a save fails. Reaching a store needs a Firebird server named by an environment
 * variable; without it that test is skipped.
 */
#include <exchange/branches/BranchForms.h>
#include <exchange/branches/BranchesRegistration.h>
#include <exchange/branches/SynchroItemForm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <testsupport/forms/itemsidefixture.h>
#include <testsupport/testdatabase.h>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

class BranchFormsTest : public ItemSideTest
{
protected:
    void SetUp() override
    {
        ItemSideTest::SetUp();
        // The base set-up comes first, because the registry it is given here must already exist.
        RegisterBranchesForms(*registry);
    }

    // Opens a window by its class name and checks its type with the cast. A mismatch throws the
    // name and so ends the test, since a reference has no null to return.
    template<class Form> Form &window(const char *className)
    {
        auto *form = qobject_cast<Form *>(&open(className));
        if (!form)
            throw std::runtime_error(className);
        return *form;
    }

    // Marks the form as modified by hand, so that the save does not depend on the form having
    // noticed the change, and handles pending events before the test looks at the database.
    static bool save(T_GenForm &form)
    {
        form.SetModified(true);
        const bool saved = form.SaveRecord();
        QApplication::processEvents();
        return saved;
    }
};

// A code ending in an asterisk asks for the next one of its pattern: with ST07 stored, ST* becomes
// ST08 and keeps its two digits. ACC_CODE takes accounts of type 1 and fills ACC_ID, ACC_CODE2
// takes type 2 and fills ACC_ID2.
TEST_F(BranchFormsTest, NewStoreTakesTheNextCodeOfItsPatternAndItsAccounts)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (31, 1, 'P31', 'Π')"));
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (32, 2, 'C32', 'Π')"));
    execute(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (7, 'ST07', 'Πάτρα', 12)"));
    auto &form = window<TBranches>("TBranches");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Καταστήματα"));
    form.GoInsert();
    ASSERT_EQ(form.BranchFDS->State(), dsInsert);
    form.BranchFDS->FieldByName(QStringLiteral("BR_CODE")).SetAsString(QStringLiteral("ST*"));
    EXPECT_EQ(form.BranchFDS->FieldByName(QStringLiteral("BR_CODE")).AsString(), QStringLiteral("ST08"));
    form.BranchFDS->FieldByName(QStringLiteral("BR_DESC")).SetAsString(QStringLiteral("Λάρισα"));
    form.BranchFDS->FieldByName(QStringLiteral("BR_SERVER")).SetAsString(QStringLiteral("PC12"));
    form.BranchFDS->FieldByName(QStringLiteral("BR_DATABASE")).SetAsString(QStringLiteral("/srv/hestova.fdb"));
    // Codes are looked up among the accounts of their own type only.
    EXPECT_ANY_THROW(form.BranchFDS->FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C32")));
    // The refused code leaves no id behind and has told the user once; the right code can then be
    // set in the same record.
    EXPECT_TRUE(form.BranchFDS->FieldByName(QStringLiteral("ACC_ID")).IsNull());
    ASSERT_EQ(texts().size(), 1);
    form.BranchFDS->FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("P31"));
    form.BranchFDS->FieldByName(QStringLiteral("ACC_CODE2")).SetAsString(QStringLiteral("C32"));
    QApplication::processEvents();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT BR_DESC || '|' || BR_SERVER || '|' || ACC_ID || '|' || ACC_ID2 "
                                       "FROM BRANCH WHERE BR_CODE = 'ST08'"))
                  .toString(),
              QStringLiteral("Λάρισα|PC12|31|32"));
    // The test never sets BR_ID, so a value above 1 shows that the new row was given a key.
    EXPECT_GT(committed(QStringLiteral("SELECT BR_ID FROM BRANCH WHERE BR_CODE = 'ST08'")).toInt(), 1);
    form.grab().save(ProgramFolder() + QStringLiteral("/h69a-branches.png"));
}

// A code holding a quote is data like any other: stored and listed as typed.
TEST_F(BranchFormsTest, StoreCodeHoldingAQuoteIsStoredAsTyped)
{
    auto &form = window<TBranches>("TBranches");
    form.GoInsert();
    form.BranchFDS->FieldByName(QStringLiteral("BR_CODE")).SetAsString(QStringLiteral("O'R"));
    form.BranchFDS->FieldByName(QStringLiteral("BR_DESC")).SetAsString(QStringLiteral("Ο'Ρ"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The doubled quote belongs to the SQL literal; the stored code holds a single one.
    EXPECT_EQ(committed(QStringLiteral("SELECT BR_DESC FROM BRANCH WHERE BR_CODE = 'O''R'")).toString(),
              QStringLiteral("Ο'Ρ"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM BRANCH")).toInt(), 2) << "the site's own row stays";
}

// The first entry into the rule grid finds S1 without rules and adds thirty, the second finds them
// and adds none. Nothing is saved yet at that point, so a code that is only typed is enough.
TEST_F(BranchFormsTest, EmptyScenarioGetsTheDefaultRulesOnceAndTheyAreStored)
{
    auto &form = window<TSynchroItemForm>("TSynchroItemForm");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Επιλογή Πεδίων Ειδών"));
    form.GoInsert();
    form.ItemFDS->FieldByName(QStringLiteral("SI_CODE")).SetAsString(QStringLiteral("S1"));
    form.ItemFDS->FieldByName(QStringLiteral("SI_DESC")).SetAsString(QStringLiteral("Τιμές"));
    form.DetailGridEnter();
    ASSERT_EQ(form.DetailFDS->RecordCount(), 30);
    form.DetailGridEnter();
    EXPECT_EQ(form.DetailFDS->RecordCount(), 30) << "rules are added only to a scenario without any";
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    const QString where = QStringLiteral(" FROM SYNCHROITEMDETAIL WHERE SI_CODE = 'S1'");
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 30);
    // The value is the literal text [null], not an SQL NULL, so it can be compared with an equals
    // sign.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*)") + where + QStringLiteral(" AND SD_FCHK = 1 AND SD_FIXV = '[null]'"))
                  .toInt(),
              30);
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(SD_ID, ',')") + where + QStringLiteral(" AND SD_REF = 1")).toString(),
              QStringLiteral("1,17,21,22,23"));
    // Two columns joined without a separator: the field ACC_ID and its reference table ACCOUNT,1.
    EXPECT_EQ(committed(QStringLiteral("SELECT SD_FNAME || SD_REFTABLE") + where + QStringLiteral(" AND SD_ID = 12"))
                  .toString(),
              QStringLiteral("ACC_IDACCOUNT,1"));

    // A double click in "Ενημέρωση" switches the rule off and on again.
    form.DetailFDS->First();
    const QModelIndex carried = form.DetailGrid->model()->index(0, 2);
    EXPECT_EQ(carried.data().toString(), QStringLiteral("Ναι"));
    form.DetailGridDblClick(carried);
    EXPECT_EQ(form.DetailGrid->model()->index(0, 2).data().toString(), QStringLiteral("Όχι"));
    // The flip from 1 to 0 lives in the dataset until this second save stores it.
    ASSERT_TRUE(save(form));
    EXPECT_EQ(committed(QStringLiteral("SELECT SD_FCHK") + where + QStringLiteral(" AND SD_ID = 1")).toInt(), 0);
    form.grab().save(ProgramFolder() + QStringLiteral("/h69a-synchroitem.png"));
}

// The code can be typed without complaint; the refusal comes with the save. The list over the
// whole table would show both descriptions if a second row had been stored, and the new one if the
// old had been overwritten.
TEST_F(BranchFormsTest, DuplicateScenarioCodeIsRefusedAndTheStoredOneKept)
{
    execute(QStringLiteral("INSERT INTO SYNCHROITEM (SI_CODE, SI_DESC) VALUES ('S1', 'Πρώτο')"));
    auto &form = window<TSynchroItemForm>("TSynchroItemForm");
    form.GoInsert();
    form.ItemFDS->FieldByName(QStringLiteral("SI_CODE")).SetAsString(QStringLiteral("S1"));
    form.ItemFDS->FieldByName(QStringLiteral("SI_DESC")).SetAsString(QStringLiteral("Δεύτερο"));
    EXPECT_FALSE(save(form));
    EXPECT_FALSE(texts().isEmpty()) << "the refusal is told";
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(SI_DESC) FROM SYNCHROITEM")).toString(), QStringLiteral("Πρώτο"));
}

TEST_F(BranchFormsTest, ConnectionTestToAStoreThatDoesNotAnswerSaysSo)
{
    // Port 1 of the loopback address stands for a server that does not answer, and the same path
    // must reappear in the message as server, colon and file.
    execute(QStringLiteral("UPDATE BRANCH SET BR_SERVER = '127.0.0.1/1', BR_DATABASE = '/nowhere/none.fdb'"));
    TBranchTestForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Δοκιμή Σύνδεσης"));
    ASSERT_EQ(form.CbBranch->count(), 1);
    form.ConnectClick();
    EXPECT_FALSE(form.Connection().GetConnected());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().at(0), QStringLiteral("H σύνδεση με το κατάστημα Κεντρικό Κατάστημα\r\n(Αρχείο βάσης δεδομένων "
                                            "127.0.0.1/1:/nowhere/none.fdb)\r\nδεν πραγματοποιήθηκε \r\n\r\n"));
    form.grab().save(ProgramFolder() + QStringLiteral("/h69a-branchtest.png"));
}

TEST_F(BranchFormsTest, ConnectionTestReachesAStoreOnTheServer)
{
    const QString server = qEnvironmentVariable("HESTOVA_FB_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    // Declared before the form, so it is destroyed after it and the database outlives the form's
    // connection.
    TestDatabase store;
    execute(QStringLiteral("UPDATE BRANCH SET BR_SERVER = '%1', BR_DATABASE = '%2'").arg(server, store.path()));
    TBranchTestForm form;
    form.ConnectClick();
    EXPECT_TRUE(form.Connection().GetConnected()) << texts().join(u'|').toStdString();
    form.DisconnectClick();
    EXPECT_FALSE(form.Connection().GetConnected());
    // Only the last message is compared, since connecting may have added one of its own.
    EXPECT_EQ(texts().constLast(), QStringLiteral("Το κατάστημα Κεντρικό Κατάστημα\r\nαποσυνδέθηκε "));
}

} // namespace
