/*
 * Checks the password rules, the rights tree and its rows, the field flags and the user windows,
 * from plain functions up to whole forms. The first tests use an in-memory buffer and a hand-made
 * menu; those built on DataModTest run against a private database. Form tests drive a shown window
 * through its public methods or key presses and then read the result back with SQL, so they check
 * what was stored and not just what is displayed. A MessageAnswerer replies to the dialogs, and in
 * most fixtures records their texts for the test to compare.
 */
#include <framework/users/RightsTree.h>
#include <framework/users/UGrpRght.h>
#include <framework/users/UserDFrm.h>
#include <framework/users/UserRightFlds.h>

#include <framework/login/GUserFrm.h>
#include <framework/login/LoginSession.h>
#include <framework/login/OperatorLogin.h>
#include <framework/recordforms/GenForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/text/environment.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/typing.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The cases sit on both sides of each rule: 3 against 4 characters for the length, and "abcd"
// against "abcδ" for the alphabet. "κωδικός" is long enough and fails on its letters alone.
TEST(UserPasswordRules, MinimumRulesWarnAboutShortOrNonLatinPasswords)
{
    const struct
    {
        QString password;
        bool meets;
    } cases[] = {{QString(), false},
                 {QStringLiteral("abc"), false},
                 {QStringLiteral("abcd"), true},
                 {QStringLiteral("Ab1.!@#$&-()"), true},
                 {QStringLiteral("abcδ"), false},
                 {QStringLiteral("κωδικός"), false}};
    for (const auto &c : cases)
        EXPECT_EQ(TUserDForm::MeetsMinimumRules(c.password), c.meets) << c.password.toStdString();
}

// A users' buffer with the password columns, one user with or without a key.
class StorePasswordTest : public ::testing::Test
{
protected:
    // The buffer has no validators on the password columns, so these tests see StorePassword
    // alone. The user is posted with neither key nor password, the state in which he may not be
    // left.
    void SetUp() override
    {
        users.AddField(QStringLiteral("USER_KEY"), ftString, 64);
        users.AddField(QStringLiteral("USER_SALT"), ftString, 16);
        users.AddField(QStringLiteral("USER_NAME"), ftString, 29);
        users.AddField(QStringLiteral("PASSWORD"), ftString, MaxPasswordLength);
        users.AddField(QStringLiteral("PASSWORD2"), ftString, MaxPasswordLength);
        users.Open();
        users.Append();
        users.FieldByName(QStringLiteral("USER_NAME")).SetAsString(QStringLiteral("Νίκος"));
        users.Post();
    }

    // Leaves the record in edit state, as typing in the window would; the caller posts it.
    void type(const QString &password, const QString &confirmation)
    {
        users.Edit();
        users.FieldByName(QStringLiteral("PASSWORD")).SetAsString(password);
        users.FieldByName(QStringLiteral("PASSWORD2")).SetAsString(confirmation);
    }

    QString field(const char *name) { return users.FieldByName(QString::fromLatin1(name)).AsString(); }

    TdxMemData users;
    // Declared before the answerer, whose callback appends to it.
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

// The two texts differ in the last letter only. The empty key at the end shows that the refusal
// comes before anything is written.
TEST_F(StorePasswordTest, UnconfirmedPasswordIsRefused)
{
    type(QStringLiteral("abcd"), QStringLiteral("abce"));
    EXPECT_THROW(TUserDForm::StorePassword(users), EAbort);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Ο κωδικός πρόσβασης δεν επαληθεύτηκε. ")});
    EXPECT_TRUE(field("USER_KEY").isEmpty());
}

// Nothing is typed and the user from SetUp has no key, so the empty password cannot mean
// "unchanged".
TEST_F(StorePasswordTest, UserWithoutPasswordCannotBeLeft)
{
    EXPECT_THROW(TUserDForm::StorePassword(users), EAbort);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Δεν έχει ορισθεί κωδικός πρόσβασης. ")});
}

// StorePassword itself does not measure the length: "abc" with 3 characters is stored, and no
// message appears because the warning belongs to the form's field validator.
TEST_F(StorePasswordTest, ShortConfirmedPasswordIsStoredAsSaltedKey)
{
    type(QStringLiteral("abc"), QStringLiteral("abc"));
    TUserDForm::StorePassword(users);
    users.Post();
    const QString salt = field("USER_SALT");
    ASSERT_EQ(salt.size(), 16);
    // USER_KEY holds the hash in encoded form, so it is decoded before it is compared with a hash
    // computed from the stored salt.
    EXPECT_EQ(DecodeUserKey(field("USER_KEY")), OperatorPasswordHash(QStringLiteral("abc"), salt));
    EXPECT_TRUE(field("PASSWORD").isEmpty());
    EXPECT_TRUE(field("PASSWORD2").isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// Three saves of one user: a first password, a change of name alone, and the first password typed
// again.
TEST_F(StorePasswordTest, NameChangeKeepsKeyAndSamePasswordGetsNewSalt)
{
    type(QStringLiteral("Secret1"), QStringLiteral("Secret1"));
    TUserDForm::StorePassword(users);
    users.Post();
    const QString key = field("USER_KEY");
    const QString salt = field("USER_SALT");

    users.Edit();
    users.FieldByName(QStringLiteral("USER_NAME")).SetAsString(QStringLiteral("Νίκος Π."));
    // The first save emptied the typed fields, so this call finds no password but an existing key
    // and returns without touching salt or key.
    TUserDForm::StorePassword(users);
    users.Post();
    EXPECT_EQ(field("USER_KEY"), key);
    EXPECT_EQ(field("USER_SALT"), salt);

    type(QStringLiteral("Secret1"), QStringLiteral("Secret1"));
    TUserDForm::StorePassword(users);
    users.Post();
    // The password is the same, but the new random salt gives a different key.
    EXPECT_NE(field("USER_SALT"), salt);
    EXPECT_NE(field("USER_KEY"), key);
    EXPECT_EQ(DecodeUserKey(field("USER_KEY")), OperatorPasswordHash(QStringLiteral("Secret1"), field("USER_SALT")));
}

// The tag carries the command's job number, by which FindNode later finds its node in the tree.
QAction *AddCommand(QMenu *menu, const QString &text, int tag)
{
    QAction *action = menu->addAction(text);
    action->setProperty(TagProperty, tag);
    return action;
}

// A main menu: "&Είδη" (sub-menu, Tag 0) with two commands, a separator and a
// program item, and "Χρήστες" with one command.
class RightsTreeTest : public ::testing::Test
{
protected:
    // Holds one example of each kind the tree must tell apart: captions with an ampersand, a real
    // separator, an item captioned "--", ordinary commands and an item with the tag 0x10000001.
    void SetUp() override
    {
        QMenu *items = bar.addMenu(QStringLiteral("&Είδη"));
        AddCommand(items, QStringLiteral("&Καρτέλα Ειδών"), 10001);
        items->addSeparator();
        AddCommand(items, QStringLiteral("--"), 0);
        AddCommand(items, QStringLiteral("Τιμοκατάλογοι"), 10002);
        AddCommand(items, QStringLiteral("Παράθυρα"), 0x10000001);
        QMenu *users = bar.addMenu(QStringLiteral("Χρήστες"));
        AddCommand(users, QStringLiteral("Ομάδες"), 991101);
    }

    // A plain menu is enough here, since the tree is built from a list of actions and needs no
    // main window.
    QMenu bar;
    QTreeWidget view;
    // Takes the address of view, so it must be declared after it; it is then also destroyed first.
    TRightsTree tree{&view};
};

// Builds the tree for group 2 without limits. Of the five entries in the first menu two remain,
// because the separator, the "--" item and the program item are dropped. The ampersands are gone
// from the captions.
TEST_F(RightsTreeTest, ListsCommandsWithoutSeparatorsAndProgramItems)
{
    tree.BuildRightsTree(bar.actions(), 2, {});
    QTreeWidgetItem *root = tree.Root();
    ASSERT_EQ(root->text(0), u"Kestrano");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *items = root->child(0);
    EXPECT_EQ(items->text(0), u"Είδη");
    // A sub-menu is no command itself, so its node has job 0.
    EXPECT_EQ(TRightsTree::NodeData(items).JOB_ID, 0);
    ASSERT_EQ(items->childCount(), 2);
    EXPECT_EQ(items->child(0)->text(0), u"Καρτέλα Ειδών");
    EXPECT_EQ(items->child(1)->text(0), u"Τιμοκατάλογοι");
    EXPECT_EQ(TRightsTree::NodeData(items->child(1)).UG_ID, 2);
    EXPECT_EQ(tree.FindNode(0x10000001), nullptr);
}

// Icon 0 stands for no limit, 1 for a hidden command and 2 for a limited one. A limited command
// also marks its sub-menu and the root with 2.
TEST_F(RightsTreeTest, IconsShowLimitsUpToTheRoot)
{
    tree.BuildRightsTree(bar.actions(), 1, {{10002, RIGHT_NO_EDIT}, {991101, RIGHT_HIDE | RIGHT_NO_VIEW}});
    QTreeWidgetItem *prices = tree.FindNode(10002);
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(TRightsTree::NodeIcon(prices), 2);
    EXPECT_EQ(TRightsTree::NodeIcon(tree.FindNode(991101)), 1);
    EXPECT_EQ(TRightsTree::NodeIcon(prices->parent()), 2);
    EXPECT_EQ(TRightsTree::NodeIcon(tree.Root()), 2);
    EXPECT_EQ(TRightsTree::NodeIcon(tree.FindNode(10001)), 0);

    // With true the right is granted, which clears its bit, and the result tells whether anything
    // changed. Inserting was not forbidden, so the first call gives false; the second clears the
    // only bit set and leaves UR_DATA at 0.
    EXPECT_FALSE(TRightsTree::SetNodeBit(prices, RIGHT_NO_INSERT, true));
    EXPECT_TRUE(TRightsTree::SetNodeBit(prices, RIGHT_NO_EDIT, true));
    EXPECT_EQ(TRightsTree::NodeData(prices).UR_DATA, 0);
    EXPECT_EQ(TRightsTree::NodeIcon(prices), 0);
    // The sub-menu has no limited command left and returns to 0, while the root keeps 2 because
    // 991101 in the other menu is still hidden.
    EXPECT_EQ(TRightsTree::NodeIcon(prices->parent()), 0);
    EXPECT_EQ(TRightsTree::NodeIcon(tree.Root()), 2);
}

// The limit lies in the second sub-menu only. The first one is opened beforehand to show that
// ExpandRestricted also closes branches without a limit.
TEST_F(RightsTreeTest, ExpandRestrictedOpensOnlyPathsToLimits)
{
    tree.BuildRightsTree(bar.actions(), 1, {{991101, RIGHT_NO_DELETE}});
    QTreeWidgetItem *root = tree.Root();
    TRightsTree::FullExpand(root->child(0));
    EXPECT_TRUE(root->child(0)->isExpanded());
    TRightsTree::ExpandRestricted(root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_TRUE(root->child(1)->isExpanded());
}

// The rights rows of group 2 in a cached dataset over the private database.
class RightRowTest : public DataModTest
{
protected:
    // The base SetUp comes first, as the database must be there before the dataset opens. Cached
    // updates keep changes in memory until save() is called.
    void SetUp() override
    {
        DataModTest::SetUp();
        rights.SetSelectSQL(QStringLiteral("SELECT * FROM USERRIGHT WHERE UG_ID = 2"));
        rights.SetInsertSQL(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_DATA) "
                                           "VALUES (:UR_ID, :UG_ID, :JOB_ID, :UR_DATA)"));
        rights.SetModifySQL(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = :UR_DATA WHERE UR_ID = :OLD_UR_ID"));
        rights.SetDeleteSQL(QStringLiteral("DELETE FROM USERRIGHT WHERE UR_ID = :OLD_UR_ID"));
        rights.SetSequence(QStringLiteral("USERRIGHT_SEQ"));
        rights.SetSequenceField(QStringLiteral("UR_ID"));
        rights.SetSequenceMode(TFIBDataSet::OnPost);
        rights.SetCachedUpdates(true);
        rights.Loaded();
        rights.Open();
    }

    // Sends the cached changes to the database, commits them, and then has the dataset drop its
    // list of pending changes.
    void save()
    {
        rights.ApplyUpdates();
        DataMod->IBTransaction.commitRetaining();
        rights.CommitUpdates();
    }

    // Reads the table and not the dataset. Without a row the result is an invalid QVariant, which
    // tells a missing row from a stored 0.
    QVariant stored(int jobId)
    {
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE UG_ID = 2 AND JOB_ID = :JOB"),
                               {{QStringLiteral("JOB"), jobId}});
    }

    TFIBDataSet rights;
};

// Follows one row through its life: none for 0, inserted with the first bit, changed by the
// second, deleted when the bits return to 0.
TEST_F(RightRowTest, RowLivesWhileABitIsSet)
{
    // The database may already hold rows for group 2, so the count is compared with the one at the
    // start.
    const int seeded = rights.RecordCount();
    StoreRightRow(rights, 2, 10001, 0);
    EXPECT_EQ(rights.RecordCount(), seeded);

    StoreRightRow(rights, 2, 10001, RIGHT_NO_EDIT);
    save();
    EXPECT_EQ(stored(10001), QVariant(RIGHT_NO_EDIT));

    StoreRightRow(rights, 2, 10001, RIGHT_NO_EDIT | RIGHT_NO_VIEW);
    save();
    // Two bits in one number: 16 + 4 = 20. The existing row was changed to the new value.
    EXPECT_EQ(stored(10001).toInt(), 20);

    StoreRightRow(rights, 2, 10001, 0);
    save();
    EXPECT_FALSE(stored(10001).isValid());
    // Counts the rows as well, because a row left behind with an empty UR_DATA could look like a
    // missing one above.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM USERRIGHT WHERE UG_ID = 2 "
                                                                     "AND JOB_ID = 10001")).toInt(), 0);
}

// An empty flag counts as off, so its first toggle gives T.
TEST(UserRightFieldsFlags, ToggleTurnsOnlyTIntoF)
{
    EXPECT_EQ(TUserRightFieldsForm::ToggledFlag(QStringLiteral("T")), u"F");
    EXPECT_EQ(TUserRightFieldsForm::ToggledFlag(QStringLiteral("F")), u"T");
    EXPECT_EQ(TUserRightFieldsForm::ToggledFlag(QString()), u"T");
}

class UserRightFieldsFormTest : public DataModTest
{
};

// Works on page 1, the suppliers with job id 30001, and toggles one flag there and back, reading
// the table after each double click without saving the form.
TEST_F(UserRightFieldsFormTest, DoubleClickStoresTheFlagAtOnce)
{
    // Answers every question with Yes, so no dialog stops the test.
    MessageAnswerer answerer([](const MessageRequest &) { return int(mrYes); });
    auto *form = new TUserRightFieldsForm;
    // The test deletes the form itself; with deletion on close left on, a close would destroy it a
    // second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    ASSERT_EQ(form->FieldSets.size(), 4);
    TFIBDataSet &suppliers = *form->FieldSets[1];
    ASSERT_EQ(suppliers.RecordCount(), 46);
    // Moves to the second row, whose URF_ID is 202, so the queries below also show that the
    // current row is the one changed.
    suppliers.First();
    suppliers.Next();
    EXPECT_EQ(suppliers.FieldByName(QStringLiteral("URF_NAME")).AsString(), u"Επωνυμία");

    // Column 2 stands for group 2 and so for URF_ENABLED2. The second double click needs no new
    // click, because the column stays remembered.
    form->GridCellClick(1, 2);
    form->GridDblClick(1);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT URF_ENABLED2 FROM USERRIGHTFIELDS WHERE URF_ID = 202")).toString(),
              u"T");
    form->GridDblClick(1);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT URF_ENABLED2 FROM USERRIGHTFIELDS WHERE URF_ID = 202")).toString(),
              u"F");
    delete form;
}

} // namespace

namespace {

// The users' window over a private database with one user of group 1.
class UserFormTest : public DataModTest
{
protected:
    // The user has a non-empty key, so StorePassword lets the cursor leave him without a typed
    // password. He is inactive and has no computers. The insert is committed before a form opens
    // its datasets.
    void SetUp() override
    {
        DataModTest::SetUp();
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, "
                                       "USER_SALT) VALUES (7, '7', 'Μαρία', 1, 'F', 'K', 'S')"));
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // A column name cannot be a bound parameter, so it is put into the text, while the code is
    // bound.
    QVariant userValue(const QString &code, const char *column)
    {
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT %1 FROM USERS WHERE USER_CODE = :CODE").arg(QLatin1String(column)),
                               {{QStringLiteral("CODE"), code}});
    }

    QStringList messages;
    // Agrees to every question that offers Yes and confirms the others with OK, keeping each text
    // for the test to check.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return request.buttons.contains(int(mrYes)) ? int(mrYes) : int(mrOk);
    }};
};

// Adds a user through the window's datasets: first the defaults, then the typed values, then the
// stored row.
TEST_F(UserFormTest, NewUserIsSavedWithSaltedKeyAndDefaults)
{
    auto *form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    ASSERT_EQ(form->UserFDS->RecordCount(), 1) << "the supervisor is never listed";
    EXPECT_EQ(form->UserFDS->FieldByName(QStringLiteral("USER_NAME")).AsString(), u"Μαρία");

    form->GoInsert();
    TDataSet &users = *form->UserFDS;
    EXPECT_EQ(users.FieldByName(QStringLiteral("USER_ACTIVE")).AsString(), u"T");
    EXPECT_EQ(users.FieldByName(QStringLiteral("USER_NO")).AsInteger(), 1);
    EXPECT_EQ(users.FieldByName(QStringLiteral("UG_ID")).AsInteger(), 1);
    users.FieldByName(QStringLiteral("USER_CODE")).SetAsString(QStringLiteral("N1"));
    users.FieldByName(QStringLiteral("USER_NAME")).SetAsString(QStringLiteral("Νέος"));
    // Setting the field runs the form's validator, which warns about the 3 characters. The value
    // stays, and the confirmed password is saved below.
    users.FieldByName(QStringLiteral("PASSWORD")).SetAsString(QStringLiteral("abc"));
    users.FieldByName(QStringLiteral("PASSWORD2")).SetAsString(QStringLiteral("abc"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. ")));
    form->BtnOKClick();

    const QString salt = userValue(QStringLiteral("N1"), "USER_SALT").toString();
    ASSERT_EQ(salt.size(), 16);
    EXPECT_EQ(DecodeUserKey(userValue(QStringLiteral("N1"), "USER_KEY").toString()),
              OperatorPasswordHash(QStringLiteral("abc"), salt));
    EXPECT_EQ(userValue(QStringLiteral("N1"), "UG_ID").toInt(), 1);
    EXPECT_EQ(userValue(QStringLiteral("N1"), "USER_ACTIVE").toString(), u"T");
    delete form;
}

// Covers the whole way of a new user, from typing his data to logging in with the same code and
// password on this computer.
TEST_F(UserFormTest, UserCreatedInTheWindowLogsInOnThisComputer)
{
    auto *form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    ASSERT_EQ(form->ActiveCBox->count(), 2) << "the active flag offers both answers";
    EXPECT_EQ(form->ActiveCBox->itemText(0), u"Όχι");
    EXPECT_EQ(form->ActiveCBox->itemText(1), u"Ναι");

    // The insert alone adds the computer row, before anything is typed.
    form->GoInsert();
    EXPECT_EQ(form->ActiveCBox->currentText(), u"Ναι");
    ASSERT_EQ(form->UserPCFDS->RecordCount(), 1) << "a new user may log in on the computer that created him";
    EXPECT_EQ(form->UserPCFDS->FieldByName(QStringLiteral("UPC_NAME")).AsString(), GetPCName());
    // Text is typed key by key and ended with Return, so it passes through the controls and not
    // straight into the fields. "tam1" has exactly the 4 characters needed.
    for (const auto &[edit, text] : {std::pair{form->CodeEdt, QStringLiteral("N2")},
                                     std::pair{form->NameEdt, QStringLiteral("Ελένη")},
                                     std::pair{form->PasswordEdt, QStringLiteral("tam1")},
                                     std::pair{form->Password2Edt, QStringLiteral("tam1")}}) {
        edit->setFocus();
        TypeText(edit, text);
        PressKey(edit, Qt::Key_Return);
    }
    form->BtnOKClick();
    // The question about saving is the only message, so neither password check warned along the
    // way.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Να καταχωρηθεί η εγγραφή;")});
    EXPECT_EQ(userValue(QStringLiteral("N2"), "USER_ACTIVE").toString(), u"T");
    delete form;

    TSelectUserForm login;
    login.show();
    login.EditCode->setText(QStringLiteral("N2"));
    EXPECT_EQ(login.ComboName->currentText(), u"Ελένη");
    login.EditPassword->setText(QStringLiteral("tam1"));
    login.BtnOkClick();
    EXPECT_TRUE(login.PasswordAccepted);
    EXPECT_EQ(login.AcceptedUserName, u"Ελένη");
}

// Presses Down four times: in the empty grid, twice on a new row already filled in, and once on an
// untouched one. The first three add a row, the last does not.
TEST_F(UserFormTest, DownOnTheLastComputerAddsOne)
{
    auto *form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    // The form asks the application which widget has the focus, and there is none unless its
    // window is active, so the activation is let through first.
    form->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(form->UserFDS->FieldByName(QStringLiteral("USER_CODE")).AsString(), u"7");
    // This user was inserted by SQL and not through the form, so no computer was added for him.
    ASSERT_TRUE(form->UserPCFDS->IsEmpty());
    for (const char *computer : {"KASSA-1", "KASSA-2"}) {
        form->PCGrid->setFocus();
        PressKey(form->PCGrid, Qt::Key_Down);
        ASSERT_EQ(form->UserPCFDS->State(), dsInsert) << computer;
        form->UserPCFDS->FieldByName(QStringLiteral("UPC_NAME")).SetAsString(QString::fromLatin1(computer));
    }
    PressKey(form->PCGrid, Qt::Key_Down);
    // Two filled rows and one new empty row.
    EXPECT_EQ(form->UserPCFDS->RecordCount(), 3);
    PressKey(form->PCGrid, Qt::Key_Down);
    EXPECT_EQ(form->UserPCFDS->RecordCount(), 3) << "an untouched new row stays the only new one";
    // The focus leaves the grid before the save, with the third row still untouched; the form then
    // cancels that row, so two are stored.
    form->Password2Edt->setFocus();
    form->BtnOKClick();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT LIST(UPC_NAME, ',') FROM (SELECT UPC_NAME FROM USERPC "
                                             "WHERE USER_ID = 7 ORDER BY UPC_ID)"))
                  .toString(),
              u"KASSA-1,KASSA-2");
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM USERPC WHERE USER_ID = 7"))
                  .toInt(),
              2)
        << "the untouched new row is not saved";
    delete form;
}

} // namespace

namespace {

class GroupRightsFormTest : public UserFormTest
{
};

// Takes one right away from group 2 by unchecking its box, and follows it from the node's icon to
// the USERRIGHT row.
TEST_F(GroupRightsFormTest, UncheckedBoxIsSavedAsTheGroupsRightRow)
{
    QMenu items(QStringLiteral("Είδη"));
    AddCommand(&items, QStringLiteral("Καρτέλα Ειδών"), 10001);
    auto *form = new TUserGroupRights;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Set before the window is shown, so the tree is built from this small menu and not from the
    // main window's.
    form->MenuActions = [&items] { return QList<QAction *>{items.menuAction()}; };
    form->show();
    ASSERT_EQ(form->UserGroupFDS->RecordCount(), 3) << "group 0 is never listed";
    EXPECT_FALSE(form->ToolNew->isVisibleTo(form));
    // The node is looked up after the move to group 2, because the tree belongs to the current
    // group and is rebuilt for another.
    form->UserGroupFDS->Locate(QStringLiteral("UG_ID"), 2);
    QTreeWidgetItem *node = form->Rights().FindNode(10001);
    ASSERT_NE(node, nullptr);
    form->TreeView->setCurrentItem(node);
    EXPECT_TRUE(form->ChkEdit->isVisibleTo(form));
    EXPECT_TRUE(form->ChkEdit->isChecked());

    // setChecked does not emit clicked, so the handler is called by hand, after the box has its
    // new state as with a real click.
    form->ChkEdit->setChecked(false);
    form->ChkBoxClick(form->ChkEdit);
    EXPECT_EQ(TRightsTree::NodeIcon(node), 2);
    form->BtnOKClick();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE UG_ID = 2 AND JOB_ID = 10001")).toInt(),
              RIGHT_NO_EDIT);
    delete form;
}

} // namespace

namespace {

// The windows that grant rights and set passwords: the rights tree shows them
// denied to a group that has no grant, grants them by a row the supervisor
// keeps, and never grants the supervisor's own commands.
TEST_F(GroupRightsFormTest, TheSupervisorsWindowsAreGrantedByARowAndHisOwnNever)
{
    QMenu users(QStringLiteral("Χρήστες"));
    AddCommand(&users, QStringLiteral("Χρήστες"), 994001);
    AddCommand(&users, QStringLiteral("Διαχειριστής"), 994002);
    auto *form = new TUserGroupRights;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->MenuActions = [&users] { return QList<QAction *>{users.menuAction()}; };
    form->show();
    form->UserGroupFDS->Locate(QStringLiteral("UG_ID"), 2);
    QTreeWidgetItem *usersNode = form->Rights().FindNode(994001);
    QTreeWidgetItem *supervisor = form->Rights().FindNode(994002);
    ASSERT_TRUE(usersNode && supervisor);
    // No right row exists for the command, and yet it starts out hidden, unlike the ordinary
    // command 10001 in the test above.
    EXPECT_EQ(TRightsTree::NodeIcon(usersNode), 1) << "without a grant the window is hidden from the group";
    form->TreeView->setCurrentItem(supervisor);
    EXPECT_FALSE(form->ChkEnable->isEnabled());
    EXPECT_FALSE(form->ChkEnable->isChecked());
    // The menu command must not get around the disabled box: all five bits stay set, 1 + 2 + 4 + 8
    // + 16 = 31.
    form->MenuEnableNodeClick();
    EXPECT_EQ(TRightsTree::NodeData(supervisor).UR_DATA, 31);

    form->TreeView->setCurrentItem(usersNode);
    ASSERT_TRUE(form->ChkEnable->isEnabled());
    // Each checked box clears one of the five bits, so UR_DATA goes from 31 down to 0.
    for (QCheckBox *box : {form->ChkEnable, form->ChkInsert, form->ChkEdit, form->ChkDelete, form->ChkView}) {
        box->setChecked(true);
        form->ChkBoxClick(box);
    }
    form->BtnOKClick();
    const auto stored = [](int job) {
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE UG_ID = 2 AND JOB_ID = %1").arg(job));
    };
    // For an ordinary command 0 means that no row is kept. Here the row with 0 is the grant
    // itself; without it the command would be hidden again.
    EXPECT_EQ(stored(994001), QVariant(0)) << "the grant is a row the group keeps";
    EXPECT_FALSE(stored(994002).isValid());
    delete form;
}

// Operator 7 tries to move himself from group 1 to 3 and is refused; then he makes the same change
// for operator 8 and it is stored.
TEST_F(UserFormTest, AnOperatorWhoIsNoSupervisorDoesNotMoveHimselfToAnotherGroup)
{
    TLoginSession &session = CurrentLoginSession();
    // Keeps the session's state and restores it at the end, so the login below does not reach
    // later tests.
    const TScopedHook<TLoginSession> kept{session};
    TOperatorRecord operatorSeven;
    operatorSeven.UserId = 7;
    operatorSeven.GroupId = 1;
    operatorSeven.Code = QStringLiteral("7");
    session.Accept(operatorSeven);

    auto *form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    ASSERT_EQ(form->UserFDS->FieldByName(QStringLiteral("USER_ID")).AsInteger(), 7);
    form->UserFDS->Edit();
    form->UserFDS->FieldByName(QStringLiteral("UG_ID")).SetAsInteger(3);
    form->UserFDS->FieldByName(QStringLiteral("PASSWORD")).SetAsString(QStringLiteral("abcd"));
    form->UserFDS->FieldByName(QStringLiteral("PASSWORD2")).SetAsString(QStringLiteral("abcd"));
    // Drops the messages so far, so the list below holds what the save itself shows.
    messages.clear();
    // Refused with the warning; the save ends quietly, the record still in edit.
    EXPECT_FALSE(form->BtnOKClick());
    EXPECT_EQ(form->UserFDS->State(), dsEdit);
    EXPECT_TRUE(messages.contains(QStringLiteral("Τα δικαιώματα της δικής σας ομάδας χρηστών δεν μεταβάλλονται.")))
        << messages.join(u'|').toStdString();
    // The table still has group 1: the refusal came before the post.
    EXPECT_EQ(userValue(QStringLiteral("7"), "UG_ID").toInt(), 1);

    // Another operator's group he changes, once the supervisor granted him the window.
    form->UserFDS->Cancel();
    delete form;
    // The second user also has a key, so his group can be changed without typing a password.
    fb::Query other(&DataMod->IBTransaction,
                    QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, "
                                   "USER_SALT) VALUES (8, '8', 'Νίκος', 1, 'T', 'K', 'S')"));
    other.execute();
    DataMod->IBTransaction.commitRetaining();
    form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    // Success matters here: if the cursor stayed on operator 7, the edit would again be his own
    // group and be refused.
    ASSERT_TRUE(form->UserFDS->Locate(QStringLiteral("USER_ID"), 8));
    form->UserFDS->Edit();
    form->UserFDS->FieldByName(QStringLiteral("UG_ID")).SetAsInteger(3);
    form->BtnOKClick();
    EXPECT_EQ(userValue(QStringLiteral("8"), "UG_ID").toInt(), 3);
    delete form;
}

// The supervisor already has the code "1". SQL compares text without regard to trailing blanks, so
// "1 " is the same code and the save must add no user.
TEST_F(UserFormTest, ACodeThatDiffersOnlyByTrailingBlanksIsNoNewCode)
{
    auto *form = new TUserDForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    form->GoInsert();
    TDataSet &users = *form->UserFDS;
    users.FieldByName(QStringLiteral("USER_CODE")).SetAsString(QStringLiteral("1 "));
    users.FieldByName(QStringLiteral("USER_NAME")).SetAsString(QStringLiteral("Διπλός"));
    users.FieldByName(QStringLiteral("PASSWORD")).SetAsString(QStringLiteral("abcd"));
    users.FieldByName(QStringLiteral("PASSWORD2")).SetAsString(QStringLiteral("abcd"));
    form->BtnOKClick();
    // For the same reason the query would count a row stored as "1 " too, so 1 means that the
    // supervisor's row is alone.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE USER_CODE = '1'"))
                  .toInt(),
              1)
        << "the supervisor's code stays his alone";
    delete form;
}

} // namespace
