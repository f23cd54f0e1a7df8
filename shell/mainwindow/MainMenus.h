#pragma once

#include "MenuCommand.h"
#include "MenuRights.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QBoxLayout;
class QMenu;
class QMenuBar;
class QToolBar;
class TModuleBar;
class TParentForm;

// What the main menus need from the main window; InstallMainMenus fills it from
// TParentForm, tests fill it directly.
struct TMenuEnvironment
{
    QWidget *MainWindow = nullptr;
    // The module shown; 0 until the first switch.
    int *CurrentModule = nullptr;
    std::function<int()> BackOfficeKind;
    // OpenChildForm of the main window: the right id is the sender's Tag.
    std::function<QWidget *(const QString &className, QObject *sender)> OpenChildForm;
    std::function<int()> FiscalYearId;
    std::function<bool()> BranchUpdateRunning;
    // The logged-in operator's USER_ID, whom the sales window opens for.
    std::function<int()> UserId;
    // The station's retail font size, kept by the main window.
    std::function<void(int)> SetRetailFontSize;
    std::function<void()> ChangeUser;
    std::function<void()> ChangeWorkingDate;
    std::function<void()> CloseMainWindow;
    // The font command, when one is set.
    QAction *FontAction = nullptr;
};

// The main window's menus of every module, the menu "Ενότητες", the module tool
// bars and the module bar: built from the command tables, filtered by the
// rights pass and switched module by module. Commands open their windows by
// class name through the registry of windows; a command whose window is not
// registered is disabled until its subsystem registers it.
class TMainMenus final : public QObject
{
    Q_OBJECT
public:
    TMainMenus(TMenuEnvironment environment, QObject *parent = nullptr);
    ~TMainMenus() override;

    // Builds the menus into menuBar before `before` (the window menu; appended
    // when null), the tool bars into toolLayout and the module bar into unitLayout.
    void Build(QMenuBar *menuBar, QAction *before, QBoxLayout *toolLayout, QBoxLayout *unitLayout);

    // The rights pass: menus, tool bars, module bar, then the module of the
    // bar's selected item.
    void ApplyRights(const TMenuRights &rights);
    // The module switch; a sender's Tag gives the module, none shows the current one again.
    void MenuUnitClick(QObject *sender);
    // The module bar's click: another module switches to it, the current one
    // runs its first command.
    void UnitBarItemClick();
    // Runs the command of a menu item or tool button.
    void RunCommand(QAction *action);

    QMenuBar *MenuBar() const { return m_menuBar; }
    QMenu *MenuFile() const { return m_menuFile; }
    TModuleBar *UnitBar() const { return m_unitBar; }
    const QList<QToolBar *> &ToolBars() const { return m_toolBars; }
    QAction *ReportButton() const { return m_reportButton; }
    QAction *RetailButton() const { return m_retailButton; }
    // Whether the menu command with this (Greek source) caption exists and can run
    // in this version; false when there is none.
    bool IsCommandAvailable(const char *caption) const;
    // The first menu item with a right id (with or without the denied mark); nullptr when none.
    QAction *FindCommand(int rightId) const;
    // Whether the operator reaches the window of this right id as a menu command
    // or tool button would open it: the command, every menu or bar above it and
    // its module allowed by the last rights pass. A right id no command carries
    // needs its own right and its module's.
    bool IsCommandAllowed(int rightId) const;

private:
    struct TCommandBinding
    {
        QAction *Action;
        const TMenuCommandDef *Def;
    };

    QMenu *buildMenu(QMenu *menu, std::span<const TMenuCommandDef> items);
    void buildMenuFile(QAction *before);
    void buildToolBars(QBoxLayout *toolLayout);
    QAction *addCommand(QMenu *menu, const TMenuCommandDef &def);
    void bind(QAction *action, const TMenuCommandDef &def);
    bool isAvailable(const TMenuCommandDef &def) const;
    void updateAvailability();
    void runModal(const QString &className, const TMenuCommandDef &def, TCommandKind kind);
    void runRetailSale();
    void runSpecial(const TMenuCommandDef &def, QAction *action);
    // The command, the menus or bar above it and its module are allowed.
    bool reachable(const QAction *action) const;
    bool moduleAllowed(int module) const;
    int backOfficeKind() const;
    int currentModule() const;
    void setCurrentModule(int module);

    TMenuEnvironment m_env;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_menuFile = nullptr;
    QList<QMenu *> m_topMenus;
    QList<QToolBar *> m_toolBars;
    TModuleBar *m_unitBar = nullptr;
    QAction *m_reportButton = nullptr;
    QAction *m_retailButton = nullptr;
    QList<TCommandBinding> m_bindings;
    int m_ownModule = 0;
    // The rights of the last pass (none before the first).
    std::optional<TMenuRights> m_rights;
};

// Installs the main menus, tool bars, module bar and shortcut list on the main
// window and fills its menu hooks; run once by the start-up chain after log-in.
void InstallMainMenus(TParentForm &form);
