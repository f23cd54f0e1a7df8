#include "../MainMenus.h"
#include "../MenuRights.h"
#include "../ModuleBar.h"
#include "../ParentForm.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortcutParam.h>
#include <framework/login/LoginSession.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scopedusersettings.h>

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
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
    void SetUp() override
    {
        DataModTest::SetUp();
        form = std::make_unique<TParentForm>();
        InstallMainMenus(*form);
    }
    void TearDown() override
    {
        form.reset();
        FormRegistry().Unregister(QStringLiteral("TItemForm"));
        DataModTest::TearDown();
    }

    void deny(int jobId)
    {
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION) "
                                        "VALUES (GEN_ID(USERRIGHT_SEQ, 1), 1, :JOB_ID, 'T', 1, 0)"));
        insert.setParam(QStringLiteral("JOB_ID"), jobId);
        insert.execute();
    }

    TModuleBar *unitBar() const { return form->findChild<TModuleBar *>(); }

    ScopedUserSettings settings;
    // The menus run for operator group 1 and fill the shortcut adder.
    const TScopedHook<int> m_group{CurrentLoginSession().UserGroupId, 1};
    const TScopedHook<TShortcutAdder> m_shortcutAdder{ShortcutAdder()};
    std::unique_ptr<TParentForm> form;
};

TEST_F(MenusInstallTest, MenusGoBeforeTheWindowMenuAndFollowTheRights)
{
    deny(40000);
    form->ApplyRights();
    const QList<QAction *> top = form->menuBar()->actions();
    ASSERT_GE(top.size(), 4);
    EXPECT_EQ(top.first()->objectName(), QStringLiteral("MenuFile"));
    EXPECT_EQ(top.at(top.size() - 2), form->MenuWin->menuAction());
    ASSERT_NE(unitBar(), nullptr);
    EXPECT_EQ(unitBar()->parentWidget(), form->PanelUnit);
    QStringList modules;
    for (int i = 0; i < unitBar()->ItemCount(); ++i)
        modules.append(unitBar()->ItemText(i));
    EXPECT_FALSE(modules.contains(QStringLiteral("Πωλήσεις")));
    EXPECT_TRUE(modules.contains(QStringLiteral("Αποθήκη")));
    EXPECT_EQ(form->CurrentModule, 1);
    EXPECT_TRUE(form->MenuWin->menuAction()->isVisible());
    EXPECT_TRUE(form->findChild<QToolBar *>(QStringLiteral("SalesBar"))->isHidden());
}

TEST_F(MenusInstallTest, CommandOpensNumberedChildWithItsRightId)
{
    form->ApplyRights();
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
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows.last()->widget()->property("Tag").toInt(), 10001);
    EXPECT_TRUE(windows.last()->widget()->windowTitle().endsWith(QStringLiteral(" [2]")));
}

TEST_F(MenusInstallTest, ShortcutListIsStoredAndLoadedThroughTheHooks)
{
    ASSERT_TRUE(ShortcutAdder());
    ShortcutAdder()({QStringLiteral("Είδη, όλα"), 1, 1, QStringLiteral("5")});
    ASSERT_EQ(form->ListView->count(), 1);
    form->MenuHooks.SaveShortcuts();
    form->ListView->clear();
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
    FormRegistry().Register(QStringLiteral("TItemForm"), [] { return new TInstallItemsForm; });
    EXPECT_TRUE(form->MenuHooks.CommandAvailable("Είδη"));
    EXPECT_FALSE(form->MenuHooks.CommandAvailable("Καμία τέτοια εντολή"));
}

} // namespace
