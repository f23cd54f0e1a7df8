/*
 * Opens the server settings and the handheld rights windows on a test database, works them through
 * their controls and checks the rows they leave. A test writes its rows first and then calls
 * Show(), since the windows read their data when they open. Answers replies to the questions the
 * windows ask and keeps their texts for checking. TearDown removes the window before the base
 * fixture ends.
 */
#include "storefixture.h"

#include <core/appfolder.h>
#include <exchange/storeforms/StoreServerParamForm.h>
#include <exchange/storeforms/StoreUserRightsParamForm.h>

#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <framework/login/LoginSession.h>
#include <framework/users/RightsTree.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class StoreParamsTest : public StoreFormsTest
{
protected:
    void TearDown() override
    {
        // The window goes while the base fixture is still set up, as its datasets work on that
        // database. If the window is already gone the pointer is null, and deleting null does
        // nothing.
        delete Window.data();
        StoreFormsTest::TearDown();
    }

    // Holds one window per test: a second call would replace the pointer, and TearDown would then
    // delete only the later window. The events are processed so that the window is really shown
    // before its controls are checked.
    template <typename Form> Form *Show()
    {
        auto *form = new Form;
        Window = form;
        form->show();
        QApplication::processEvents();
        return form;
    }

    // Reads the table itself rather than the program's settings functions, so it sees what was
    // stored.
    static QVariant AppInfoInt(const char *key)
    {
        return value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = '%1'").arg(QLatin1String(key)));
    }

    TScriptedAnswers Answers{mrYes};
    QPointer<QWidget> Window;
};

TEST_F(StoreParamsTest, OpeningStoresTheDefaultsAndOkStoresTheStation)
{
    auto *form = Show<TStoreServerParamForm>();
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("storeserverparamform.png")));
    // Nothing was pressed yet: opening the window is enough to store -1 for these four settings.
    for (const char *key : {"STORE_SERVER_FORM", "STORE_SERVER_PRINTER", "STORE_GL_CODE", "STORE_STOCK_ID"})
        EXPECT_EQ(AppInfoInt(key).toInt(), -1) << key;
    // A missing row would give back the fallback "?", so the empty text shows that the setting was
    // stored.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("STORE_PCNAME"), QStringLiteral("?")), QString());
    EXPECT_FALSE(form->CbCurrentPc->isChecked());

    form->CbCurrentPc->click();
    // The click only has to reach the window's record; the stored setting is checked after
    // ParamOKClick.
    EXPECT_EQ(form->PrmFDS->FieldByName(QStringLiteral("STORE_PCNAME")).AsString(), GetPCName());
    form->ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("STORE_PCNAME"), QString()), GetPCName());
}

TEST_F(StoreParamsTest, ResettingTheCounterStartsTheHandheldNumbersAgain)
{
    exec(QStringLiteral("SET GENERATOR STORE_TERMINAL_DOC_SEQ TO 41"));
    auto *form = Show<TStoreServerParamForm>();
    EXPECT_EQ(form->LblDocNo->text(), QStringLiteral("41"));
    form->BtnResetDocNo->click();
    EXPECT_EQ(form->LblDocNo->text(), QStringLiteral("0"));
    // GEN_ID adds 1 before it answers, so the first number after a reset to 0 is 1. The query
    // itself uses that number up.
    EXPECT_EQ(value(QStringLiteral("SELECT GEN_ID(STORE_TERMINAL_DOC_SEQ, 1) FROM DUAL")).toInt(), 1);
}

TEST_F(StoreParamsTest, ApprovalAsksTheOperatorNamingTheDeviceAndItsAddress)
{
    struct Case
    {
        int answer;
        std::optional<QString> name;
        bool approved;
        QString deviceName;
    };
    // After Yes, a missing name (nullopt) still approves, under the default name, while an empty
    // name refuses. After No or Cancel the name "x" must not come through.
    const QList<Case> cases{{mrYes, QStringLiteral("Shelf 1"), true, QStringLiteral("Shelf 1")},
                            {mrYes, std::nullopt, true, QStringLiteral("Τερματικό")},
                            {mrYes, QString(), false, QString()},
                            {mrNo, QStringLiteral("x"), false, QString()},
                            {mrCancel, QStringLiteral("x"), false, QString()}};
    auto *form = Show<TStoreServerParamForm>();
    for (const Case &c : cases) {
        Answers = {c.answer};
        // Takes the place of the name question. It refers to the current case, so it may be called
        // only within this pass of the loop.
        form->AskDeviceName = [&c](QWidget *) { return c.name; };
        const TStoreDeviceApproval answer = form->ApproveDevice(QStringLiteral("dev"), QStringLiteral("10.1.2.3"));
        EXPECT_EQ(answer.Approved, c.approved) << c.deviceName.toStdString();
        EXPECT_EQ(answer.DeviceName, c.deviceName);
        EXPECT_EQ(answer.DeviceType, 0);
    }
    // The question names the device and the address it asked from, so that the
    // operator can tell the handheld in hand from others asking.
    EXPECT_EQ(Answers.Texts().value(0),
              QStringLiteral("Να προστεθεί το τερματικό;\n\nΚωδικός τερματικού: dev\nΔιεύθυνση: 10.1.2.3"));
}

TEST_F(StoreParamsTest, DeletingATerminalAsksAndRefreshesTheList)
{
    exec(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (1, 'A', 'g1', 0)"));
    exec(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (2, 'B', 'g2', 0)"));
    // Type 1 is not listed: the window shows two of the three terminals.
    exec(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (3, 'C', 'g3', 1)"));
    auto *form = Show<TStoreServerParamForm>();
    EXPECT_EQ(form->TerminalsFDS->RecordCount(), 2);
    // The first deletion is answered No and leaves both rows. The second is answered Yes and
    // removes the current one, A, so B remains.
    Answers = {mrNo, mrYes};
    form->DeleteTerminalClick();
    EXPECT_EQ(form->TerminalsFDS->RecordCount(), 2);
    form->DeleteTerminalClick();
    EXPECT_EQ(form->TerminalsFDS->RecordCount(), 1);
    EXPECT_EQ(form->TerminalsFDS->FieldByName(QStringLiteral("ST_NAME")).AsString(), QStringLiteral("B"));
    EXPECT_EQ(Answers.Texts().first(), QStringLiteral("Να το τερματικό από τη λίστα;"));

    // Inserted past the window, so its list learns of the row only through DeviceAdded.
    exec(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (4, 'D', 'g4', 0)"));
    form->DeviceAdded();
    EXPECT_EQ(form->TerminalsFDS->RecordCount(), 2);
    // An empty line leaves an empty log empty, but after "one" it adds a line break.
    form->AppendLogLine(QString());
    EXPECT_TRUE(form->LogMemo->toPlainText().isEmpty());
    form->AppendLogLine(QStringLiteral("one"));
    form->AppendLogLine(QString());
    EXPECT_EQ(form->LogMemo->toPlainText(), QStringLiteral("one\n"));
    form->BtnClearLog->click();
    EXPECT_TRUE(form->LogMemo->toPlainText().isEmpty());
}

// Nobody changes the handheld rights of his own group, nor deletes it: an
// operator the supervisor granted the window changes the other groups' only.
TEST_F(StoreParamsTest, TheOperatorsOwnGroupsHandheldRightsStayAsTheyAre)
{
    // The window opens on group 1, as asserted below, so this makes it the operator's own group.
    const TScopedHook<int> group{CurrentLoginSession().UserGroupId, 1};
    auto *form = Show<TStoreUserRightsParamForm>();
    ASSERT_EQ(form->UserGroupFDS->FieldByName(QStringLiteral("UG_ID")).AsInteger(), 1);
    QTreeWidgetItem *receipt = form->TreeView->topLevelItem(0)->child(0);
    form->TreeView->setCurrentItem(receipt);
    form->ChkInsert->click();
    EXPECT_TRUE(form->ChkInsert->isChecked()) << "the box shows the right as it stays";
    EXPECT_EQ(TRightsTree::NodeData(receipt).UR_DATA, 0);
    EXPECT_TRUE(Answers.Texts().contains(QStringLiteral("Τα δικαιώματα της δικής σας ομάδας χρηστών δεν μεταβάλλονται.")));
    // Deleting the own group is stopped by an exception, not by a silent refusal.
    EXPECT_ANY_THROW(form->UserGroupFDS->Delete());

    // Moving to group 2 keeps the tree's nodes and changes the rights they carry, so the receipt
    // pointer is used again.
    ASSERT_TRUE(form->UserGroupFDS->Locate(QStringLiteral("UG_ID"), 2));
    form->TreeView->setCurrentItem(receipt);
    form->ChkInsert->click();
    // Clearing the box sets the insert bit, so the value goes from 0 to 2.
    EXPECT_EQ(TRightsTree::NodeData(receipt).UR_DATA, 2) << "another group's right changes";
}

TEST_F(StoreParamsTest, RightsShowEachFunctionsBitsAndKeepTheGroupsRows)
{
    // Both starting states are made before the window opens: 201 has a row with bit 1 set, and 202
    // has no row at all.
    exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 1 WHERE UG_ID = 1 AND JOB_ID = 201"));
    exec(QStringLiteral("DELETE FROM USERRIGHT WHERE UG_ID = 1 AND JOB_ID = 202"));
    auto *form = Show<TStoreUserRightsParamForm>();
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("storeuserrightsparamform.png")));
    ASSERT_EQ(form->UserGroupFDS->FieldByName(QStringLiteral("UG_ID")).AsInteger(), 1);
    QTreeWidgetItem *root = form->TreeView->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 8);
    QTreeWidgetItem *receipt = root->child(0);
    QTreeWidgetItem *order = root->child(1);
    EXPECT_EQ(receipt->text(0), QStringLiteral("Παραλαβή"));
    // Icon 1 is the receipt with its active bit set, and 2 the root above functions that differ.
    // Further down, 2 is also a node with only printing denied, and 0 one with nothing denied.
    EXPECT_EQ(TRightsTree::NodeIcon(receipt), 1);
    EXPECT_EQ(TRightsTree::NodeIcon(root), 2);

    form->TreeView->setCurrentItem(receipt);
    EXPECT_TRUE(form->ChkActive->isVisible());
    // UR_DATA is 1: the active bit is set, so its box is clear, while the print bit is not, so
    // that box is ticked.
    EXPECT_FALSE(form->ChkActive->isChecked());
    EXPECT_TRUE(form->ChkPrint->isChecked());

    // A node without a row: clearing and ticking a box again stores no row.
    form->TreeView->setCurrentItem(order);
    form->ChkPrint->click();
    EXPECT_EQ(TRightsTree::NodeIcon(order), 2);
    form->ChkPrint->click();
    EXPECT_EQ(TRightsTree::NodeIcon(order), 0);
    // The group's other function denied to view: its row is kept (3: node 203).
    form->TreeView->setCurrentItem(root->child(2));
    form->ChkSelect->click();
    // The receipt's row is allowed again: it stays, with 0.
    form->TreeView->setCurrentItem(receipt);
    form->ChkActive->click();
    EXPECT_EQ(TRightsTree::NodeIcon(receipt), 0);
    ASSERT_TRUE(form->SaveRecord());
    // Both 202 and 201 end with nothing denied. 202 had no row and gets none; 201 had one and
    // keeps it with 0.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM USERRIGHT WHERE UG_ID = 1 AND JOB_ID = 202")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE UG_ID = 1 AND JOB_ID = 201")).toInt(), 0);
    // Clearing the select box set its bit, 16, and the other bits stayed clear.
    EXPECT_EQ(committed(QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE UG_ID = 1 AND JOB_ID = 203")).toInt(), 16);
}

} // namespace
