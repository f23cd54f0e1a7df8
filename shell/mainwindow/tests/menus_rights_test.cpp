/*
 * Checks the rights rules on their own and then their effect on the built menus, without a
 * database or a main window. TMenuRights gets its rows straight from a table of right id to
 * UR_DATA, and TMainMenus::ApplyRights() carries the verdicts over to menus, tool bars and the
 * module bar. The environment handed to TMainMenus replaces the main window: it holds the current
 * module and the back office kind, and records each child window asked for instead of opening it.
 * Names registered with FormRegistry() are shared by the process and are removed after each test.
 */
#include "../MainFrm.h"
#include "../MainMenus.h"
#include "../MenuRights.h"
#include "../ModuleBar.h"

#include <framework/recordforms/ProjClss.h>

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

struct RightCase
{
    const char *Name;
    // Right id to UR_DATA. Bit zero denies: 1 and 3 hide the entry, while 0, 2 and 4 leave it
    // allowed.
    QHash<int, int> Rows;
    // Group 0 is the supervisors' group, which passes the rules that are closed to other groups.
    int Group;
    int BackOfficeKind;
    // May carry DeniedMark, which is taken off before the lookup, so the answer depends on the
    // rows and not on the mark.
    int RightId;
    bool Allowed;
};

class MenuRightsAllowed : public ::testing::TestWithParam<RightCase>
{
};

TEST_P(MenuRightsAllowed, FollowsBitZeroAndTheFixedRules)
{
    const RightCase &c = GetParam();
    TMenuRights rights(c.Group, c.BackOfficeKind);
    rights.SetRows(c.Rows);
    EXPECT_EQ(rights.IsAllowed(c.RightId), c.Allowed);
}

// An id without a row is normally allowed. The ids reserved for supervisors work the other way
// round: for group 1, 994001 is refused without a row, allowed by a row with 0 and refused again
// by a row with 1. For 994002 even a row with 0 does not help. The id 993007 depends on the back
// office kind, so group 0 is refused with kind 0 and allowed with kind 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRightsAllowed,
    ::testing::Values(RightCase{"NoRow", {}, 1, 0, 10001, true},
                      RightCase{"DataTwoKeeps", {{10001, 2}}, 1, 0, 10001, true},
                      RightCase{"DataThreeHides", {{10001, 3}}, 1, 0, 10001, false},
                      RightCase{"DataOneHides", {{10001, 1}}, 1, 0, 10001, false},
                      RightCase{"OtherRowIgnored", {{10002, 1}}, 1, 0, 10001, true},
                      RightCase{"Negative", {}, 0, 0, -1, false},
                      RightCase{"MarkRemoved", {{10001, 1}}, 1, 0, 10001 | DeniedMark, false},
                      RightCase{"MarkRemovedAllowed", {}, 1, 0, 10001 | DeniedMark, true},
                      RightCase{"SupervisorForOtherGroup", {}, 1, 0, 994002, false},
                      RightCase{"SupervisorForGroupZero", {}, 0, 0, 994002, true},
                      RightCase{"GdprForOtherGroup", {}, 2, 0, 994003, false},
                      RightCase{"RightsForOtherGroup", {}, 2, 0, 999999, false},
                      RightCase{"RightsForGroupZero", {}, 0, 0, 999999, true},
                      RightCase{"UsersForOtherGroup", {}, 1, 0, 994001, false},
                      RightCase{"UsersGrantedToTheGroup", {{994001, 0}}, 1, 0, 994001, true},
                      RightCase{"UsersGrantHidden", {{994001, 1}}, 1, 0, 994001, false},
                      RightCase{"UsersForGroupZero", {}, 0, 0, 994001, true},
                      RightCase{"PosRightsForOtherGroup", {}, 2, 0, 739905, false},
                      RightCase{"PosRightsGranted", {{739905, 4}}, 2, 0, 739905, true},
                      RightCase{"HandheldRightsForOtherGroup", {}, 4, 0, 994005, false},
                      RightCase{"PasswordNeverGranted", {{994002, 0}}, 1, 0, 994002, false},
                      RightCase{"PartnerImportOtherKind", {}, 0, 0, 993007, false},
                      RightCase{"PartnerImportKindFour", {}, 0, 4, 993007, true}),
    [](const ::testing::TestParamInfo<RightCase> &info) { return std::string(info.param.Name); });

// A dialog that remembers the right id it was given and closes at once.
class RecordingDialog final : public QDialog
{
public:
    // The dialog only borrows seenTag, so the int must outlive it.
    explicit RecordingDialog(int *seenTag)
        : m_seenTag(seenTag)
    {
    }

protected:
    // Reads the property at the moment of showing, so the id is recorded only if the opener set it
    // before that.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        *m_seenTag = property("Tag").toInt();
        // Left to the event loop, so the show is finished before the dialog closes.
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    int *m_seenTag;
};

// Every menu item (at any depth) whose Tag is rightId.
QList<QAction *> commandsWithTag(const QList<QAction *> &items, int rightId)
{
    QList<QAction *> found;
    for (QAction *item : items) {
        // An item with a submenu is searched but never returned itself, even if its own tag equals
        // rightId.
        if (item->menu())
            found += commandsWithTag(item->menu()->actions(), rightId);
        else if (MenuTag(item) == rightId)
            found.append(item);
    }
    return found;
}

// Holds a complete set of menus on plain host widgets. Nothing is applied in SetUp(), so a test
// calls apply() with the rows and group it needs.
class MainMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMenuEnvironment environment;
        // The menus write the chosen module through this pointer, which lets the tests read it
        // back.
        environment.CurrentModule = &currentModule;
        // Asked for through a call, so a test can change backOfficeKind after the menus are built.
        environment.BackOfficeKind = [this] { return backOfficeKind; };
        // Stands in for the main window: it notes the class and the sender's right id, and returns
        // no window.
        environment.OpenChildForm = [this](const QString &className, QObject *sender) {
            opened.append({className, SenderRightId(sender)});
            return nullptr;
        };
        menus = std::make_unique<TMainMenus>(std::move(environment));
        // The layouts belong to the host widgets they are created on.
        menus->Build(&menuBar, nullptr, new QHBoxLayout(&toolHost), new QVBoxLayout(&unitHost));
    }

    void TearDown() override
    {
        for (const QString &name : std::as_const(registered))
            FormRegistry().Unregister(name);
    }

    void registerDummy(const QString &className)
    {
        FormRegistry().Register(className, [] { return new QWidget; });
        registered.append(className);
    }

    // Can be called repeatedly in one test. Each call starts from a fresh TMenuRights, so earlier
    // denials must vanish from the menus.
    void apply(const QHash<int, int> &rows, int group = 1)
    {
        TMenuRights rights(group, backOfficeKind);
        rights.SetRows(rows);
        menus->ApplyRights(rights);
    }

    QAction *topLevel(const QString &name) const
    {
        for (QAction *item : menuBar.actions()) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }

    QToolBar *toolBar(const QString &name) const
    {
        for (QToolBar *bar : menus->ToolBars()) {
            if (bar->objectName() == name)
                return bar;
        }
        return nullptr;
    }

    QStringList moduleBarTexts() const
    {
        QStringList texts;
        for (int i = 0; i < menus->UnitBar()->ItemCount(); ++i)
            texts.append(menus->UnitBar()->ItemText(i));
        return texts;
    }

    // Finds a module's entry in either state, since a denied one has DeniedMark added to its tag.
    // Returns null if there is none.
    QAction *fileItem(int tag) const
    {
        for (QAction *item : menus->MenuFile()->actions()) {
            if (MenuTag(item) == tag || MenuTag(item) == (tag | DeniedMark))
                return item;
        }
        return nullptr;
    }

    // The menu bar, the hosts and the two numbers are declared before menus, so they are destroyed
    // after it and its pointers stay valid.
    QMenuBar menuBar;
    QWidget toolHost;
    QWidget unitHost;
    int currentModule = 0;
    int backOfficeKind = 0;
    std::unique_ptr<TMainMenus> menus;
    // Class name and right id of each window asked for, in order.
    QList<QPair<QString, int>> opened;
    QStringList registered;
};

struct CommandRightCase
{
    const char *Name;
    // Stored for right id 40001; only bit zero counts, so 2 shows the command and 3 hides it.
    int UrData;
    bool Visible;
};

class MainMenusCommandRight : public MainMenusTest, public ::testing::WithParamInterface<CommandRightCase>
{
};

TEST_P(MainMenusCommandRight, UrDataDecidesVisibility)
{
    const CommandRightCase &c = GetParam();
    apply({{40001, c.UrData}});
    QAction *salesDocs = menus->FindCommand(40001);
    ASSERT_NE(salesDocs, nullptr);
    EXPECT_EQ(salesDocs->isVisible(), c.Visible);
    // The denied mark must agree with the visibility, because a command can also be hidden merely
    // by its parent menu.
    EXPECT_EQ(IsDenied(salesDocs), !c.Visible);
    // The tool button of the same right id follows the same rule.
    QAction *button = toolBar(QStringLiteral("SalesBar"))->findChild<QAction *>(QStringLiteral("ToolButton2"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(IsDenied(button), !c.Visible);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainMenusCommandRight,
                         ::testing::Values(CommandRightCase{"NoBit", 0, true}, CommandRightCase{"DataTwo", 2, true},
                                           CommandRightCase{"DataThree", 3, false},
                                           CommandRightCase{"DataOne", 1, false}),
                         [](const ::testing::TestParamInfo<CommandRightCase> &info) {
                             return std::string(info.param.Name);
                         });

// With no rows, the current module moves from 0 to 1, and only that module's menus and tool bar
// are shown beside the common ones.
TEST_F(MainMenusTest, GroupWithoutRowsSeesEveryModuleAndStartsOnTheFirst)
{
    apply({});
    EXPECT_EQ(menus->UnitBar()->ItemCount(), int(ModuleTable().size()));
    EXPECT_EQ(moduleBarTexts().first(), QStringLiteral("Αποθήκη"));
    EXPECT_EQ(currentModule, 1);
    EXPECT_TRUE(topLevel(QStringLiteral("MenuStock"))->isVisible());
    EXPECT_TRUE(topLevel(QStringLiteral("MenuStockJobs"))->isVisible());
    EXPECT_FALSE(topLevel(QStringLiteral("MenuSales"))->isVisible());
    EXPECT_TRUE(topLevel(QStringLiteral("MenuFile"))->isVisible());
    EXPECT_FALSE(toolBar(QStringLiteral("StockBar"))->isHidden());
    EXPECT_FALSE(toolBar(QStringLiteral("ToolBar1"))->isHidden());
    EXPECT_TRUE(toolBar(QStringLiteral("SalesBar"))->isHidden());
    EXPECT_TRUE(menus->ReportButton()->isVisible());
    // Never-shown rows and the fixed list stay hidden.
    EXPECT_FALSE(menus->FindCommand(-22005)->isVisible());
    EXPECT_FALSE(menus->FindCommand(11003)->isVisible());
    EXPECT_FALSE(menus->FindCommand(71003)->isVisible());
}

TEST_F(MainMenusTest, DenyingSalesRemovesTheModule)
{
    apply({{40000, 1}});
    EXPECT_FALSE(moduleBarTexts().contains(QStringLiteral("Πωλήσεις")));
    EXPECT_EQ(menus->UnitBar()->ItemCount(), int(ModuleTable().size()) - 1);
    EXPECT_FALSE(fileItem(40000)->isVisible());
    // Choosing module 4 by hand still shows neither its menu nor its bar.
    menus->MenuUnitClick(fileItem(40000));
    EXPECT_EQ(currentModule, 4);
    EXPECT_FALSE(topLevel(QStringLiteral("MenuSales"))->isVisible());
    EXPECT_TRUE(toolBar(QStringLiteral("SalesBar"))->isHidden());
    // The jobs menu has a right id of its own, 41000, so denying 40000 does not hide it.
    EXPECT_TRUE(topLevel(QStringLiteral("MenuSalesJobs"))->isVisible());
}

TEST_F(MainMenusTest, DeniedJobsMenuHidesItsAllowedItems)
{
    apply({{41000, 1}});
    menus->MenuUnitClick(fileItem(40000));
    EXPECT_FALSE(topLevel(QStringLiteral("MenuSalesJobs"))->isVisible());
    QAction *monitor = menus->FindCommand(41002);
    // The command is hidden along with its menu but is not marked, as no row denies 41002 itself.
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(IsDenied(monitor));
    EXPECT_TRUE(topLevel(QStringLiteral("MenuSales"))->isVisible());
}

TEST_F(MainMenusTest, SupervisorItemsOnlyForGroupZero)
{
    apply({}, 3);
    EXPECT_FALSE(menus->FindCommand(994002)->isVisible());
    EXPECT_FALSE(menus->FindCommand(999999)->isVisible());
    EXPECT_FALSE(menus->FindCommand(994003)->isVisible());
    // The users' window is the supervisors' unless granted to the group.
    EXPECT_FALSE(menus->FindCommand(994001)->isVisible());
    // A row with UR_DATA 0 is a grant here: the same group 3 now sees the users' window.
    apply({{994001, 0}}, 3);
    EXPECT_TRUE(menus->FindCommand(994001)->isVisible());
    apply({}, 0);
    EXPECT_TRUE(menus->FindCommand(994002)->isVisible());
    EXPECT_TRUE(menus->FindCommand(999999)->isVisible());
}

TEST_F(MainMenusTest, OkMarketsMenuShownOutsideModules21And99)
{
    apply({});
    QAction *okMenu = topLevel(QStringLiteral("OK1"));
    // The entry tagged 40000 leads to module 4, and the one tagged 990000 to module 99.
    menus->MenuUnitClick(fileItem(40000));
    EXPECT_TRUE(okMenu->isVisible());
    menus->MenuUnitClick(fileItem(990000));
    EXPECT_FALSE(okMenu->isVisible());
    EXPECT_TRUE(topLevel(QStringLiteral("MenuUtil"))->isVisible());
    EXPECT_FALSE(topLevel(QStringLiteral("MenuStock"))->isVisible());
}

TEST_F(MainMenusTest, SecondClickOnTheModuleOpensItsFirstCommand)
{
    registerDummy(QStringLiteral("TItemForm"));
    apply({});
    ASSERT_EQ(currentModule, 1);
    // Index 0 is the stock module, which is already current, so the click opens its first command
    // instead of switching.
    menus->UnitBar()->SetSelectedIndex(0);
    menus->UnitBarItemClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, QStringLiteral("TItemForm"));
    EXPECT_EQ(opened.first().second, 10001);
}

TEST_F(MainMenusTest, UnregisteredCommandIsDisabledUntilRegistered)
{
    apply({});
    QAction *items = menus->FindCommand(10001);
    // The state is read again after each change to the registry, without another apply().
    EXPECT_FALSE(items->isEnabled());
    items->trigger();
    EXPECT_TRUE(opened.isEmpty());

    registerDummy(QStringLiteral("TItemForm"));
    EXPECT_TRUE(items->isEnabled());
    items->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().second, 10001);

    FormRegistry().Unregister(QStringLiteral("TItemForm"));
    EXPECT_FALSE(items->isEnabled());
}

TEST_F(MainMenusTest, PartnerCommandFollowsTheBackOfficeKind)
{
    registerDummy(QStringLiteral("TRefreshItem2Form"));
    apply({});
    QAction *refresh = menus->FindCommand(11001);
    // The form is registered, so the back office kind 0 is what keeps this command disabled.
    EXPECT_FALSE(refresh->isEnabled());
    backOfficeKind = 2;
    apply({});
    ASSERT_TRUE(refresh->isEnabled());
    refresh->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, QStringLiteral("TRefreshItem2Form"));
}

TEST_F(MainMenusTest, ModalCommandCarriesItsRightId)
{
    int seenTag = 0;
    // Registered by hand because registerDummy() makes a plain QWidget. The name is still added to
    // the list that TearDown() unregisters.
    FormRegistry().Register(QStringLiteral("TOkImportItemForm"), [&seenTag] { return new RecordingDialog(&seenTag); });
    registered.append(QStringLiteral("TOkImportItemForm"));
    apply({});
    QAction *import = menus->FindCommand(11014);
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    EXPECT_EQ(seenTag, 11014);
    // A modal command shows its dialog itself and does not go through OpenChildForm.
    EXPECT_TRUE(opened.isEmpty());
}

// A shortcut opens a window only as its menu command would: the command, the
// menus above it and its module must all be allowed.
struct ReachCase
{
    const char *Name;
    QHash<int, int> Rows;
    int RightId;
    bool Allowed;
};

class MainMenusReach : public MainMenusTest, public ::testing::WithParamInterface<ReachCase>
{
};

// Asks IsCommandAllowed(), which looks beyond the command's own row. Command 42001 is refused by a
// row on itself, on its menu 42000 or on its module 40000, but not by one on its neighbour 42002.
TEST_P(MainMenusReach, ACommandIsReachedOnlyThroughAllowedMenusAndModule)
{
    const ReachCase &c = GetParam();
    apply(c.Rows);
    EXPECT_EQ(menus->IsCommandAllowed(c.RightId), c.Allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainMenusReach,
    ::testing::Values(ReachCase{"NothingDenied", {}, 50001, true}, ReachCase{"PurchasesModuleDenied", {{50000, 1}}, 50001, false},
                      ReachCase{"SalesReportsMenuDenied", {{42000, 1}}, 42001, false},
                      ReachCase{"SalesModuleDeniedHidesItsReports", {{40000, 1}}, 42001, false},
                      ReachCase{"TheCommandDenied", {{42001, 1}}, 42001, false},
                      ReachCase{"AnotherCommandDenied", {{42002, 1}}, 42001, true},
                      ReachCase{"UsersOfTheSupervisor", {}, 994001, false},
                      ReachCase{"ReportButtonDenied", {{991113, 1}}, 991113, false}),
    [](const ::testing::TestParamInfo<ReachCase> &info) { return std::string(info.param.Name); });

TEST_F(MainMenusTest, ADeniedCommandRunsByNoRoad)
{
    registerDummy(QStringLiteral("TItemForm"));
    registerDummy(QStringLiteral("TReportListForm"));
    // Denies first the command itself and then the stock module, and tries the menu command and
    // its tool button each time. Both windows are registered beforehand, so a missing class cannot
    // be the reason that nothing opens.
    for (const QHash<int, int> &rows : {QHash<int, int>{{10001, 1}}, QHash<int, int>{{10000, 1}}}) {
        apply(rows);
        menus->FindCommand(10001)->trigger();
        toolBar(QStringLiteral("StockBar"))->findChild<QAction *>(QStringLiteral("StockRecBtn"))->trigger();
    }
    apply({{991113, 1}});
    EXPECT_FALSE(menus->ReportButton()->isVisible());
    // Changing the module shows and hides tool bars again, and that must not bring the denied
    // button back.
    menus->MenuUnitClick(fileItem(40000));
    EXPECT_FALSE(menus->ReportButton()->isVisible());
    menus->ReportButton()->trigger();
    // Covers all attempts so far, as the list is never cleared.
    EXPECT_TRUE(opened.isEmpty());

    apply({});
    EXPECT_TRUE(menus->ReportButton()->isVisible());
    menus->ReportButton()->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, QStringLiteral("TReportListForm"));
}

TEST_F(MainMenusTest, OpenableFormsMatchTheirMenuCommands)
{
    // A form of the table of openable forms opened by a menu command under the
    // same right id is the window that command opens.
    QStringList mismatches;
    // Ids run from 1 to FormClassCount without gaps, and each record must carry the id it is found
    // by.
    for (int id = 1; id <= FormClassCount; ++id) {
        const TFormClassRec *rec = FindFormClassRec(id);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Id, id);
        const QList<QAction *> commands = commandsWithTag(menuBar.actions(), rec->RightId);
        // A form whose right id no menu command uses has nothing to compare with.
        if (commands.isEmpty())
            continue;
        registerDummy(QString::fromLatin1(rec->ClassName));
        // Several commands may share a right id, so one that is enabled is enough. Mismatches are
        // collected so that a failure lists them together.
        if (std::none_of(commands.begin(), commands.end(), [](const QAction *a) { return a->isEnabled(); }))
            mismatches.append(QString::number(rec->RightId) + u' ' + QString::fromLatin1(rec->ClassName));
        // Removed at once, so that this class cannot enable a command looked at in a later round.
        FormRegistry().Unregister(QString::fromLatin1(rec->ClassName));
    }
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u"; ").toStdString();
}

} // namespace
