#include "../MainMenus.h"
#include "../MenuRights.h"
#include "../ModuleBar.h"
#include "../ParentForm.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <framework/login/LoginSession.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortcutParam.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scopedusersettings.h>

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A window the menus can open by name.
class TInstallItemsForm final : public QWidget
{
};

class MenusInstallTest : public DataModTest
{
protected:
    // The database comes first, then the form, then the menus that are installed into it. Rights
    // are not applied here, so a test can call deny() before its own ApplyRights().
    void SetUp() override
    {
        DataModTest::SetUp();
        form = std::make_unique<TParentForm>();
        InstallMainMenus(*form);
    }
    void TearDown() override
    {
        // The form goes while the data module it was built on is still up. TItemForm is
        // unregistered for every test, whether or not it registered the name, so a failed
        // assertion cannot leave the name behind.
        form.reset();
        FormRegistry().Unregister(QStringLiteral("TItemForm"));
        DataModTest::TearDown();
    }

    // Hides one right id from group 1, the group that m_group sets. UR_DATA 1 has bit zero set,
    // which is the bit that denies. The row is left uncommitted in the shared transaction, and the
    // tests call this before ApplyRights().
    void deny(int jobId)
    {
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION) "
                                        "VALUES (GEN_ID(USERRIGHT_SEQ, 1), 1, :JOB_ID, 'T', 1, 0)"));
        insert.setParam(QStringLiteral("JOB_ID"), jobId);
        insert.execute();
    }

    TModuleBar *unitBar() const { return form->findChild<TModuleBar *>(); }

    // Members are built in this order before SetUp() runs, so the settings path is in place before
    // the form exists.
    ScopedUserSettings settings;
    // The menus run for operator group 1 and fill the shortcut adder.
    const TScopedHook<int> m_group{CurrentLoginSession().UserGroupId, 1};
    // Takes hold of the global adder before InstallMainMenus() fills it, and lets go only after
    // TearDown() has destroyed the form.
    const TScopedHook<TShortcutAdder> m_shortcutAdder{ShortcutAdder()};
    std::unique_ptr<TParentForm> form;
};

TEST_F(MenusInstallTest, MenusGoBeforeTheWindowMenuAndFollowTheRights)
{
    deny(40000);
    form->ApplyRights();
    const QList<QAction *> top = form->menuBar()->actions();
    // Guards the index size - 2 used below.
    ASSERT_GE(top.size(), 4);
    EXPECT_EQ(top.first()->objectName(), QStringLiteral("MenuFile"));
    // Second from the end: the installed menus went in ahead of the window menu, and one menu
    // still follows it.
    EXPECT_EQ(top.at(top.size() - 2), form->MenuWin->menuAction());
    ASSERT_NE(unitBar(), nullptr);
    EXPECT_EQ(unitBar()->parentWidget(), form->PanelUnit);
    QStringList modules;
    for (int i = 0; i < unitBar()->ItemCount(); ++i)
        modules.append(unitBar()->ItemText(i));
    // Denying 40000 takes the sales module off the bar, while the stock module stays and becomes
    // the current one, number 1.
    EXPECT_FALSE(modules.contains(QStringLiteral("Πωλήσεις")));
    EXPECT_TRUE(modules.contains(QStringLiteral("Αποθήκη")));
    EXPECT_EQ(form->CurrentModule, 1);
    EXPECT_TRUE(form->MenuWin->menuAction()->isVisible());
    EXPECT_TRUE(form->findChild<QToolBar *>(QStringLiteral("SalesBar"))->isHidden());
}

TEST_F(MenusInstallTest, CommandOpensNumberedChildWithItsRightId)
{
    form->ApplyRights();
    // Registering after ApplyRights() is enough, because a command's enabled state follows the
    // registry.
    FormRegistry().Register(QStringLiteral("TItemForm"), [] { return new TInstallItemsForm; });
    QAction *items = nullptr;
    for (QAction *item : form->findChild<QMenu *>(QStringLiteral("MenuStock"))->actions()) {
        if (MenuTag(item) == 10001)
            items = item;
    }
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->isEnabled());
    items->trigger();
    items->trigger();
    const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList();
    // Each trigger makes a new child instead of raising the first, so the second one carries the
    // suffix " [2]".
    ASSERT_EQ(windows.size(), 2);
    // The opener stores the command's right id on the window as the "Tag" property.
    EXPECT_EQ(windows.last()->widget()->property("Tag").toInt(), 10001);
    EXPECT_TRUE(windows.last()->widget()->windowTitle().endsWith(QStringLiteral(" [2]")));
}

// An operator of group 1 denied the purchases module and the report button: a
// shortcut to the purchase documents is not offered and opens nothing, the
// report button is hidden and its command runs by no road; what he may open opens.
TEST_F(MenusInstallTest, AShortcutOrTheReportButtonOpensOnlyWhatTheMenusWould)
{
    deny(50000);
    deny(991113);
    const QStringList windows{QStringLiteral("TItemForm"), QStringLiteral("TPurchaseDocForm"),
                              QStringLiteral("TReportListForm")};
    for (const QString &name : windows)
        FormRegistry().Register(name, [] { return new TInstallItemsForm; });
    // Runs on early returns from a failed ASSERT too. TearDown() removes only TItemForm, so the
    // other two names depend on this guard.
    const auto unregister = qScopeGuard([&windows] {
        for (const QString &name : windows)
            FormRegistry().Unregister(name);
    });
    form->ApplyRights();
    // Both shortcuts are added after the rights were applied, so the denied one has to be hidden
    // as it is added. It still takes a row, which is why the count below is 2.
    ShortcutAdder()({QStringLiteral("Αγορές"), 43, 2, QString()});
    ShortcutAdder()({QStringLiteral("Είδη"), 1, 1, QString()});
    ASSERT_EQ(form->ListView->count(), 2);
    EXPECT_TRUE(form->ListView->item(0)->isHidden());
    EXPECT_FALSE(form->ListView->item(1)->isHidden());
    for (int row : {0, 1}) {
        form->ListView->setCurrentRow(row);
        // The signal is emitted by hand because a hidden row cannot be double-clicked. This shows
        // that opening checks the rights itself and does not rely on the row being hidden.
        Q_EMIT form->ListView->itemDoubleClicked(form->ListView->item(row));
        // Checked between the two rows, so the single window counted afterwards can only come from
        // row 1.
        if (row == 0) {
            EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
        }
    }
    ASSERT_EQ(form->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->MdiArea()->subWindowList().first()->widget()->property("Tag").toInt(), 10001);

    QAction *reports = form->findChild<QToolBar *>(QStringLiteral("ToolBar1"))->findChild<QAction *>(QStringLiteral("ReportButton"));
    ASSERT_NE(reports, nullptr);
    EXPECT_FALSE(reports->isVisible());
    reports->trigger();
    // The one window is still the item window from the shortcut, so triggering the hidden button
    // added nothing.
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), 1);
}

TEST_F(MenusInstallTest, ShortcutListIsStoredAndLoadedThroughTheHooks)
{
    ASSERT_TRUE(ShortcutAdder());
    // The comma in the title is deliberate test data: the text must come back whole and as a
    // single entry.
    ShortcutAdder()({QStringLiteral("Είδη, όλα"), 1, 1, QStringLiteral("5")});
    ASSERT_EQ(form->ListView->count(), 1);
    form->MenuHooks.SaveShortcuts();
    form->ListView->clear();
    // Ends the transaction that saved the list, so that loading works in a fresh one. The list
    // widget was cleared before, so the entry found below was really loaded.
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
    form->MenuHooks.LoadShortcuts();
    ASSERT_EQ(form->ListView->count(), 1);
    EXPECT_EQ(form->ListView->item(0)->text(), QStringLiteral("Είδη, όλα"));
}

TEST_F(MenusInstallTest, DisplayCommandsLiveInTheUtilitiesMenuOnly)
{
    const QList<QAction *> help = form->MenuHelp->actions();
    EXPECT_FALSE(help.contains(form->MenuSystemOptions));
    EXPECT_FALSE(help.contains(form->MenuSystemFonts));
    auto *menus = form->findChild<TMainMenus *>();
    ASSERT_NE(menus, nullptr);
    ASSERT_NE(menus->FindCommand(995001), nullptr);
    QAction *font = menus->FindCommand(995002);
    ASSERT_NE(font, nullptr);
    int chosen = 0;
    // The font command is enabled only while a handler is set: setting one enables it, and the
    // empty handler further down disables it again at once.
    form->SetFontHandler([&chosen] { ++chosen; });
    ASSERT_TRUE(font->isEnabled());
    font->trigger();
    EXPECT_EQ(chosen, 1);
    form->SetFontHandler({});
    EXPECT_FALSE(font->isEnabled());
}

TEST_F(MenusInstallTest, TellsWhetherANamedCommandCanRun)
{
    ASSERT_TRUE(form->MenuHooks.CommandAvailable);
    // A command of the tables that waits for its subsystem, one whose window is there, and no command.
    EXPECT_FALSE(form->MenuHooks.CommandAvailable("Επανενημέρωση ΦΠΑ κινήσεων"));
    EXPECT_FALSE(form->MenuHooks.CommandAvailable("Είδη"));
    // Only the registration changes between the two checks of the same caption, so it alone turns
    // the answer from false to true.
    FormRegistry().Register(QStringLiteral("TItemForm"), [] { return new TInstallItemsForm; });
    EXPECT_TRUE(form->MenuHooks.CommandAvailable("Είδη"));
    EXPECT_FALSE(form->MenuHooks.CommandAvailable("Καμία τέτοια εντολή"));
}

// "Ενότητες" ends with "&Έξοδος" for every operator group, and it closes the main window
// the way its close button does: the question first, then the backup offer.
TEST_F(MenusInstallTest, ExitInTheModulesMenuClosesTheMainWindow)
{
    form->ApplyRights();
    QMenu *modules = form->menuBar()->findChild<QMenu *>(QStringLiteral("MenuFile"));
    ASSERT_NE(modules, nullptr);
    ASSERT_FALSE(modules->actions().isEmpty());
    QAction *exit = modules->actions().last();
    EXPECT_EQ(exit->text(), QStringLiteral("&Έξοδος"));
    EXPECT_TRUE(exit->isVisible());
    EXPECT_TRUE(exit->isEnabled());

    // The program as the start-up leaves it: shown and enabled.
    form->show();
    form->setEnabled(true);
    QStringList asked;
    // Captured by reference, so the one answerer says no in the first round and yes in the second.
    // Any other question, such as the backup offer, is answered no.
    int closeAnswer = mrNo;
    MessageAnswerer answerer([&](const MessageRequest &request) {
        asked.append(request.text);
        return request.text == u"Τερματισμός εφαρμογής" ? closeAnswer : static_cast<int>(mrNo);
    });
    // Refused: the program stays open.
    exit->trigger();
    // The exact list matters: after a refusal no second question may follow.
    EXPECT_EQ(asked, QStringList { QStringLiteral("Τερματισμός εφαρμογής") });
    EXPECT_TRUE(form->isVisible());
    // Agreed: the main window closes.
    asked.clear();
    closeAnswer = mrYes;
    exit->trigger();
    ASSERT_FALSE(asked.isEmpty());
    // Only the first question is compared, since further ones may follow once closing is agreed.
    EXPECT_EQ(asked.first(), QStringLiteral("Τερματισμός εφαρμογής"));
    EXPECT_FALSE(form->isVisible());
}

// The start-up warning of a database whose document lines lack their VAT rate names a menu
// path; once the command can run, every step of that path is a shown entry of the menus.
TEST_F(MenusInstallTest, TheVatWarningNamesAMenuPathThatIsThere)
{
    FormRegistry().Register(QStringLiteral("TReUpdateVatForm"), [] { return new TInstallItemsForm; });
    form->ApplyRights();
    // TearDown() does not know this name, so the guard removes it even when an ASSERT leaves the
    // test early.
    const auto unregister
        = qScopeGuard([] { FormRegistry().Unregister(QStringLiteral("TReUpdateVatForm")); });
    const QStringList lines = form->VatUpdateWarning().split(QStringLiteral("\r\n"));
    // The warning is two lines joined by "\r\n": the message, then the path with its three steps
    // separated by '/'.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ"));
    const QStringList path = lines.last().split(u'/');
    ASSERT_EQ(path.size(), 3) << lines.last().toStdString();

    // The path starts at the module, chosen as the user would, from "Ενότητες".
    QMenu *modules = form->menuBar()->findChild<QMenu *>(QStringLiteral("MenuFile"));
    ASSERT_NE(modules, nullptr);
    QAction *module = nullptr;
    for (QAction *candidate : modules->actions()) {
        if (candidate->text() == path.first() && candidate->isVisible())
            module = candidate;
    }
    ASSERT_NE(module, nullptr) << path.first().toStdString();
    // The top-level menus shown depend on the current module, so the module has to be chosen
    // before the path is walked on the menu bar.
    module->trigger();

    QList<QAction *> level = form->menuBar()->actions();
    QAction *entry = nullptr;
    // Walks down one level per step, starting again with the module's name as a top-level menu. An
    // entry without a submenu leaves an empty level, so a path that goes on past a command fails
    // at the next step.
    for (const QString &step : path) {
        entry = nullptr;
        for (QAction *candidate : level) {
            // Captions carry '&' for the access key, while the path in the warning is plain text.
            if (candidate->text().remove(u'&') == step && candidate->isVisible())
                entry = candidate;
        }
        ASSERT_NE(entry, nullptr) << "no shown entry " << step.toStdString();
        level = entry->menu() ? entry->menu()->actions() : QList<QAction *>();
    }
    // The last step must be a command that can run, not a menu.
    EXPECT_EQ(entry->menu(), nullptr);
    EXPECT_TRUE(entry->isEnabled());
}

} // namespace
