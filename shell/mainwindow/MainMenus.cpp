/*
 * Builds the module menus, tool bars and module bar from static tables and decides which commands
 * can be seen and run. Build() tags each action with its right id and binds commands to their
 * table rows; ApplyRights() then marks what the user lacks and fills the module bar. Two questions
 * stay apart: isAvailable() asks whether the needed form is registered, reachable() whether the
 * rights leave a way to the command, and RunCommand() requires both. A right id divided by 10000
 * gives its module, which MenuUnitClick() uses to show one module at a time. InstallMainMenus()
 * connects all this to the main window through callbacks.
 */
#include "MainMenus.h"

#include "BusinessCommands.h"
#include "MenuRights.h"
#include "ModuleBar.h"
#include "ParentForm.h"
#include "Shortcuts.h"
#include "UtilityCommands.h"

#include <core/data/DataMod.h>
#include <framework/login/LoginSession.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortcutParam.h>

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>

namespace {

// The context must be the one given to QT_TRANSLATE_NOOP in the tables; with another one the
// lookup fails and the source text is shown.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainMenus", text);
}

// Strips the denied mark, so an item taken away by the rights pass can still be matched by its
// right id. Negative tags are returned unchanged, since clearing bits in them would yield a
// meaningless number.
int plainTag(const QObject *object)
{
    const int tag = MenuTag(object);
    return tag < 0 ? tag : (tag & ~DeniedMark);
}

// A tool button: its bar, its command and, for a pop-up button, the object name
// of the menu it shows.
struct TToolButtonDef
{
    const char *Bar;
    const char *Name;
    TMenuCommandDef Command;
    const char *PopupMenu = nullptr;
};

// A bar with right id 0 belongs to no module and stays visible in each of them; 40000 ties a bar
// to module 4.
struct TToolBarDef
{
    const char *Name;
    int RightId;
};

const TToolBarDef ToolBarDefs[] = {
    {"ToolBar1", 0},         {"UtilBar", 990000},     {"StockBar", 10000},    {"SalesBar", 40000},
    {"CashBar", 60000},      {"SupplierBar", 30000},  {"CustomerBar", 20000}, {"PurchaseBar", 50000},
    {"BranchBar", 70000},    {"AccountBar", 80000},   {"WaiterBar", 760000},  {"ToolBar2", 110000},
};

constexpr TCommandKind Child = TCommandKind::Child;
constexpr TCommandKind Modal = TCommandKind::Modal;
constexpr TCommandKind Popup = TCommandKind::Submenu;

// The position of a row in this table is also its image number, see buildToolBars(). A row
// inserted in the middle shifts the pictures of the rows after it. Rows with a PopupMenu name open
// that menu instead of running a command.
const TToolButtonDef ToolButtonDefs[] = {
    {"ToolBar1", "ToolButton13", {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Υπολογιστής"), "TCalculatorDialog", Modal}},
    {"ToolBar1", "CalendarButton", {0, 0, QT_TRANSLATE_NOOP("MainMenus", "Ημερολόγιο"), "TCalendarForm", Modal}},
    {"ToolBar1", "ReportButton", {0, 991113, QT_TRANSLATE_NOOP("MainMenus", "Επιλογή εκτύπωσης"), "TReportListForm", Child}},
    {"UtilBar", "UtilsButton", {0, 990000, QT_TRANSLATE_NOOP("MainMenus", "Βοηθητικά"), nullptr, Popup}, "MenuUtil"},
    {"UtilBar", "ToolButton17", {0, 992000, QT_TRANSLATE_NOOP("MainMenus", "Περιφερειακά"), nullptr, Popup}, "MenuDevices"},
    {"UtilBar", "PosPrmButton", {0, 739900, QT_TRANSLATE_NOOP("MainMenus", "Παράμετροι Συστημάτων  POS"), nullptr, Popup},
     "MenuPointofSales"},
    {"StockBar", "StockRecBtn", {0, 10001, QT_TRANSLATE_NOOP("MainMenus", "Είδη Αποθήκης"), "TItemForm", Child}},
    {"StockBar", "ButtonScaleUpd", {0, 740001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Ζυγών"), "TScaleUpdForm", Child}},
    {"StockBar", "ToolButtonHandheld",
     {0, 750001, QT_TRANSLATE_NOOP("MainMenus", "Ενημέρωση Φορητών Τερματικών"), "TStoreUpdForm", Child}},
    {"StockBar", "StockPrintButton", {0, 12000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup}, "MenuStockPrint"},
    {"SalesBar", "ToolButton2", {0, 40001, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Πώλησης"), "TSalesDocForm", Child}},
    {"SalesBar", "ToolButtonRetail",
     {0, 730001, QT_TRANSLATE_NOOP("MainMenus", "Λιανική Πώληση"), nullptr, TCommandKind::Special, TSpecialCommand::RetailSale}},
    {"SalesBar", "ToolButton1",
     {0, 710002, QT_TRANSLATE_NOOP("MainMenus", "Εισαγωγή Πωλήσεων από Ταμειακές"), "TCashRegisterSalesUpdate", Child}},
    {"SalesBar", "SalesPrintButton", {0, 42000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup}, "MenuSalesPrint"},
    {"CashBar", "ToolButton4", {0, 60001, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), "TCashDeskForm", Child}},
    {"CashBar", "CashPrintButton", {0, 62000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup}, "MenuCashDeskPrint"},
    {"SupplierBar", "ToolButton9", {0, 30001, QT_TRANSLATE_NOOP("MainMenus", "Προμηθευτές"), "TSupplierForm", Child}},
    {"SupplierBar", "SupplierPrintButton", {0, 32000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup},
     "MenuSupplierPrint"},
    {"CustomerBar", "ToolButton12", {0, 20001, QT_TRANSLATE_NOOP("MainMenus", "Πελάτες"), "TCustomerForm", Child}},
    {"CustomerBar", "CustomerPrintButton", {0, 22000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup},
     "MenuCustomerPrint"},
    {"PurchaseBar", "ToolButton16", {0, 50001, QT_TRANSLATE_NOOP("MainMenus", "Παραστατικά Αγοράς"), "TPurchaseDocForm", Child}},
    {"PurchaseBar", "PurchasePrintButton", {0, 52000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup},
     "MenuPurchasePrint"},
    {"BranchBar", "ToolButton10", {0, 70001, QT_TRANSLATE_NOOP("MainMenus", "Καταστήματα"), "TBranches", Child}},
    {"BranchBar", "ToolButton21", {0, 72000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup}, "MenuBranchPrint"},
    {"AccountBar", "ToolButton19", {0, 80001, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί"), "TExpenseForm", Child}},
    {"AccountBar", "ToolButton20", {0, 82000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup}, "MenuAccountPrint"},
    {"WaiterBar", "TableButton", {0, 760001, QT_TRANSLATE_NOOP("MainMenus", "Κατάσταση τραπεζιών"), "TWTableStatuslFrm", Child}},
    {"WaiterBar", "MessageButton", {0, 761001, QT_TRANSLATE_NOOP("MainMenus", "Αποστολή Μηνύματος"), "TWaiterTermMsg", Child}},
    {"ToolBar2", "LoyaltyCardButton", {0, 110001, QT_TRANSLATE_NOOP("MainMenus", "Κάρτες Πιστότητας"), "TCardForm", Child}},
    {"ToolBar2", "LoyaltyPrintButton", {0, 112000, QT_TRANSLATE_NOOP("MainMenus", "Εκτυπώσεις"), nullptr, Popup},
     "MenuLoyaltyPrint"},
};

// The items of the menu "Ενότητες": the modules, then the change of user and date.
const TMenuCommandDef MenuFileItems[] = {
    {0, 10000, QT_TRANSLATE_NOOP("MainMenus", "Αποθήκη"), nullptr},
    {0, 40000, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις"), nullptr},
    {0, 110000, QT_TRANSLATE_NOOP("MainMenus", "Loyalty"), nullptr},
    {0, 50000, QT_TRANSLATE_NOOP("MainMenus", "Αγορές"), nullptr},
    {0, 20000, QT_TRANSLATE_NOOP("MainMenus", "Πελάτες"), nullptr},
    {0, 30000, QT_TRANSLATE_NOOP("MainMenus", "Προμηθευτές"), nullptr},
    {0, 80000, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί"), nullptr},
    {0, 60000, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), nullptr},
    {0, 760000, QT_TRANSLATE_NOOP("MainMenus", "Εστίαση"), nullptr},
    {0, 70000, QT_TRANSLATE_NOOP("MainMenus", "Καταστήματα"), nullptr},
    {0, 210000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), nullptr},
    {0, 270000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), nullptr},
    {0, 990000, QT_TRANSLATE_NOOP("MainMenus", "Βοηθητικά"), nullptr},
};

} // namespace

TMainMenus::TMainMenus(TMenuEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Forms can register after the menus are built, so the enabled states are worked out again on
    // each change of the registry.
    connect(&FormRegistry(), &TFormRegistry::RegistrationChanged, this, [this] { updateAvailability(); });
    // Reads m_env because the environment parameter has already been moved from. The font command
    // mirrors this action's enabled state and has to follow its changes.
    if (m_env.FontAction)
        connect(m_env.FontAction, &QAction::changed, this, [this] { updateAvailability(); });
}

TMainMenus::~TMainMenus() = default;

int TMainMenus::backOfficeKind() const
{
    return m_env.BackOfficeKind ? m_env.BackOfficeKind() : 0;
}

// When the environment supplies a pointer, the module number lives in the main window and is
// shared with it; m_ownModule serves just when there is none.
int TMainMenus::currentModule() const
{
    return m_env.CurrentModule ? *m_env.CurrentModule : m_ownModule;
}

void TMainMenus::setCurrentModule(int module)
{
    (m_env.CurrentModule ? *m_env.CurrentModule : m_ownModule) = module;
}

// Each menu is inserted in front of the action "before", so the menus end up to its left in the
// order they are built. The menus are bound ahead of the tool buttons, an order FindCommand() and
// IsCommandAvailable() depend on. The enabled states are set once at the end, when the bindings
// are complete.
void TMainMenus::Build(QMenuBar *menuBar, QAction *before, QBoxLayout *toolLayout, QBoxLayout *unitLayout)
{
    // Set first, because buildMenuFile() uses it as parent and the pop-up buttons search it when
    // clicked.
    m_menuBar = menuBar;
    buildMenuFile(before);
    auto addTop = [&](const TMenuDef &def) {
        auto *menu = new QMenu(translated(def.Caption), menuBar);
        // Tool buttons find their pop-up menu by this name on the QMenu, so renaming a menu also
        // means changing ToolButtonDefs.
        menu->setObjectName(QString::fromLatin1(def.ObjectName));
        menu->menuAction()->setObjectName(QString::fromLatin1(def.ObjectName));
        SetMenuTag(menu->menuAction(), def.RightId);
        buildMenu(menu, def.Items);
        menuBar->insertMenu(before, menu);
        m_topMenus.append(menu);
    };
    for (const TMenuDef &def : BusinessMenus())
        addTop(def);
    addTop(UtilityMenu());

    buildToolBars(toolLayout);
    m_unitBar = new TModuleBar(unitLayout ? unitLayout->parentWidget() : nullptr);
    if (unitLayout)
        unitLayout->addWidget(m_unitBar, 1);
    connect(m_unitBar, &TModuleBar::ItemClicked, this, &TMainMenus::UnitBarItemClick);
    updateAvailability();
}

// The entries here are connected directly and never enter m_bindings, so form registration has no
// influence on them. The module entries carry the right ids that moduleAllowed() and ApplyRights()
// look up later.
void TMainMenus::buildMenuFile(QAction *before)
{
    m_menuFile = new QMenu(translated(QT_TRANSLATE_NOOP("MainMenus", "Ενότητες")), m_menuBar);
    m_menuFile->setObjectName(QStringLiteral("MenuFile"));
    m_menuFile->menuAction()->setObjectName(QStringLiteral("MenuFile"));
    SetMenuTag(m_menuFile->menuAction(), 0);
    for (const TMenuCommandDef &def : MenuFileItems) {
        QAction *item = m_menuFile->addAction(translated(def.Caption));
        SetMenuTag(item, def.RightId);
        connect(item, &QAction::triggered, this, [this, item] { MenuUnitClick(item); });
    }
    QAction *changeUser = m_menuFile->addAction(translated(QT_TRANSLATE_NOOP("MainMenus", "Αλλαγή Χρήστη")));
    SetMenuTag(changeUser, 990001);
    connect(changeUser, &QAction::triggered, this, [this] {
        // A callback missing from the environment makes the entry do nothing.
        if (m_env.ChangeUser)
            m_env.ChangeUser();
    });
    QAction *changeDate = m_menuFile->addAction(translated(QT_TRANSLATE_NOOP("MainMenus", "Αλλαγή Ημερομηνίας")));
    SetMenuTag(changeDate, 990002);
    connect(changeDate, &QAction::triggered, this, [this] {
        if (m_env.ChangeWorkingDate)
            m_env.ChangeWorkingDate();
    });
    // Shown to everyone (right id 0): ending the program is no right to grant.
    QAction *exitItem = m_menuFile->addAction(translated(QT_TRANSLATE_NOOP("MainMenus", "&Έξοδος")));
    exitItem->setObjectName(QStringLiteral("MenuFileExit"));
    SetMenuTag(exitItem, 0);
    connect(exitItem, &QAction::triggered, this, [this] {
        if (m_env.CloseMainWindow)
            m_env.CloseMainWindow();
    });
    m_menuBar->insertMenu(before, m_menuFile);
}

QMenu *TMainMenus::buildMenu(QMenu *menu, std::span<const TMenuCommandDef> items)
{
    // The menu of each level while walking the rows; a submenu row opens the next level.
    QList<QMenu *> levels{menu};
    for (const TMenuCommandDef &def : items) {
        // Drops the levels deeper than this row. With the menu, submenu A and submenu B open, a
        // row of level 1 cuts the list to two and lands in A, while a row of level 0 lands in the
        // menu itself. A level deeper than what is open falls back to the deepest open menu.
        levels.resize(std::min<qsizetype>(levels.size(), def.Level + 1));
        QMenu *owner = levels.last();
        if (def.Kind == TCommandKind::Submenu) {
            QMenu *sub = owner->addMenu(translated(def.Caption));
            if (def.ObjectName)
                sub->setObjectName(QString::fromLatin1(def.ObjectName));
            SetMenuTag(sub->menuAction(), def.RightId);
            levels.append(sub);
        } else {
            addCommand(owner, def);
        }
    }
    return menu;
}

QAction *TMainMenus::addCommand(QMenu *menu, const TMenuCommandDef &def)
{
    QAction *action = menu->addAction(translated(def.Caption));
    if (def.ObjectName)
        action->setObjectName(QString::fromLatin1(def.ObjectName));
    SetMenuTag(action, def.RightId);
    bind(action, def);
    return action;
}

// Keeps a pointer to the table row, not a copy, so the row must outlive this object; rows with
// static storage meet that.
void TMainMenus::bind(QAction *action, const TMenuCommandDef &def)
{
    m_bindings.append({action, &def});
    connect(action, &QAction::triggered, this, [this, action] { RunCommand(action); });
}

void TMainMenus::buildToolBars(QBoxLayout *toolLayout)
{
    QWidget *host = toolLayout ? toolLayout->parentWidget() : nullptr;
    for (const TToolBarDef &barDef : ToolBarDefs) {
        auto *bar = new QToolBar(host);
        bar->setObjectName(QString::fromLatin1(barDef.Name));
        bar->setIconSize(QSize(32, 32));
        bar->setMovable(false);
        SetMenuTag(bar, barDef.RightId);
        // Goes through the whole button table for each bar, so the buttons of a bar need not stand
        // together, but their order in the table is their order on the bar.
        for (const TToolButtonDef &buttonDef : ToolButtonDefs) {
            if (qstrcmp(buttonDef.Bar, barDef.Name) != 0)
                continue;
            const QString hint = translated(buttonDef.Command.Caption);
            // The pointer difference is the row's index in ToolButtonDefs, not the button's place
            // on its bar.
            QAction *button = bar->addAction(ModuleImage(int(&buttonDef - ToolButtonDefs)), hint);
            button->setObjectName(QString::fromLatin1(buttonDef.Name));
            button->setToolTip(hint);
            SetMenuTag(button, buttonDef.Command.RightId);
            // Pop-up buttons are not bound, so updateAvailability() and RunCommand() pass them by.
            if (buttonDef.PopupMenu) {
                const QString menuName = QString::fromLatin1(buttonDef.PopupMenu);
                connect(button, &QAction::triggered, this, [this, menuName] {
                    // Looked up at the click, at any depth below the menu bar; with no menu of
                    // that name nothing happens.
                    if (QMenu *menu = m_menuBar->findChild<QMenu *>(menuName))
                        menu->popup(QCursor::pos());
                });
                continue;
            }
            bind(button, buttonDef.Command);
            if (buttonDef.Command.RightId == 991113)
                m_reportButton = button;
            if (buttonDef.Command.Special == TSpecialCommand::RetailSale)
                m_retailButton = button;
        }
        if (toolLayout)
            toolLayout->addWidget(bar);
        m_toolBars.append(bar);
    }
}

// Tells whether the program can carry out the command, regardless of the user's rights. For
// ordinary kinds this means that the form class is registered, and a row without a class name
// counts as unavailable.
bool TMainMenus::isAvailable(const TMenuCommandDef &def) const
{
    const TFormRegistry &registry = FormRegistry();
    const auto registered = [&registry](const char *name) {
        return name && registry.IsRegistered(QString::fromLatin1(name));
    };
    switch (def.Kind) {
    case TCommandKind::Submenu:
        return true;
    case TCommandKind::None:
        return false;
    case TCommandKind::Special:
        break;
    default:
        return registered(def.ClassName);
    }
    switch (def.Special) {
    case TSpecialCommand::RetailSale:
        return registered("TRetailGridForm") || registered("TRetailGridTouchForm");
    case TSpecialCommand::BackOfficeChoice: {
        // The window depends on the back office kind at the time of the call; an empty name means
        // there is none for this right id.
        const QString window = BackOfficeWindow(def.RightId, backOfficeKind());
        return !window.isEmpty() && registry.IsRegistered(window);
    }
    case TSpecialCommand::HeadOfficeItems:
        return registered("THestovaConnectionDM");
    case TSpecialCommand::HeadOfficePoints:
        // Without the module it says the job cannot run.
        return true;
    case TSpecialCommand::RemoteRemain:
        // Needs two registered classes: the form itself and the connection module.
        return registered(def.ClassName) && registered("THestovaConnectionDM");
    case TSpecialCommand::Supervisor:
        return true;
    case TSpecialCommand::Font:
        return m_env.FontAction && m_env.FontAction->isEnabled();
    default:
        return registered(def.ClassName);
    }
}

// Changes the enabled state and leaves visibility to ApplyRights() and MenuUnitClick().
void TMainMenus::updateAvailability()
{
    for (const TCommandBinding &binding : std::as_const(m_bindings))
        binding.Action->setEnabled(isAvailable(*binding.Def));
}

// Compares with the untranslated caption from the tables, so callers must pass the source text.
// The first binding with that caption decides, even if a later one shares it; an unknown caption
// gives false.
bool TMainMenus::IsCommandAvailable(const char *caption) const
{
    for (const TCommandBinding &binding : m_bindings) {
        if (qstrcmp(binding.Def->Caption, caption) == 0 && binding.Def->Kind != TCommandKind::Submenu)
            return isAvailable(*binding.Def);
    }
    return false;
}

// Matches the id in the table row rather than the action's tag, so a denied command is found as
// well. If a menu item and a tool button share the id, the menu item is returned, since menus are
// bound first. Returns null when no command has it.
QAction *TMainMenus::FindCommand(int rightId) const
{
    for (const TCommandBinding &binding : m_bindings) {
        if (binding.Def->RightId == rightId && binding.Def->Kind != TCommandKind::Submenu)
            return binding.Action;
    }
    return nullptr;
}

// Module 4 is looked up as the item tagged 40000 in m_menuFile. A module without an item there,
// such as 73, has nothing that could deny it and counts as allowed, as does module 0.
bool TMainMenus::moduleAllowed(int module) const
{
    if (module == 0 || !m_menuFile)
        return true;
    for (const QAction *item : m_menuFile->actions()) {
        if (plainTag(item) == module * 10000)
            return !IsDenied(item);
    }
    return true;
}

// Climbs from the action to whatever holds it: a menu leads on to that menu's own action, and a
// tool bar or the menu bar ends the climb with a check of the module. One open path is enough. The
// result does not depend on which module is selected now, because visibility is not consulted.
bool TMainMenus::reachable(const QAction *action) const
{
    if (MenuTag(action) < 0 || IsDenied(action))
        return false;
    const QObjectList holders = action->associatedObjects();
    // An action placed in no menu or bar is judged by its own tag alone.
    if (holders.isEmpty())
        return true;
    for (const QObject *holder : holders) {
        if (const auto *menu = qobject_cast<const QMenu *>(holder)) {
            if (reachable(menu->menuAction()))
                return true;
        } else if (const auto *bar = qobject_cast<const QToolBar *>(holder)) {
            if (MenuTag(bar) >= 0 && !IsDenied(bar) && moduleAllowed(plainTag(bar) / 10000))
                return true;
        } else if (qobject_cast<const QMenuBar *>(holder)) {
            // The OK Markets menu is shown in (nearly) every module, its own aside.
            if (plainTag(action) == 11014 || moduleAllowed(plainTag(action) / 10000))
                return true;
        }
    }
    return false;
}

// One right id can sit on several actions, say a menu item and a tool button, and a single
// reachable one is enough. If actions carry the id but none is reachable, the answer is no. An id
// that no action carries is judged by the loaded rights and its module, and is allowed before the
// first ApplyRights().
bool TMainMenus::IsCommandAllowed(int rightId) const
{
    bool carried = false;
    for (const TCommandBinding &binding : m_bindings) {
        if (binding.Def->Kind == TCommandKind::Submenu || plainTag(binding.Action) != rightId)
            continue;
        carried = true;
        if (reachable(binding.Action))
            return true;
    }
    if (carried)
        return false;
    return !m_rights || (m_rights->IsAllowed(rightId) && moduleAllowed(rightId / 10000));
}

void TMainMenus::RunCommand(QAction *action)
{
    const TCommandBinding *binding = nullptr;
    for (const TCommandBinding &candidate : std::as_const(m_bindings)) {
        if (candidate.Action == action)
            binding = &candidate;
    }
    // A command the rights pass took away runs by no road (a shortcut key, a
    // trigger from code), as it is shown by none.
    if (!binding || !isAvailable(*binding->Def) || !reachable(action))
        return;
    const TMenuCommandDef &def = *binding->Def;
    switch (def.Kind) {
    case TCommandKind::Child:
        if (m_env.OpenChildForm)
            m_env.OpenChildForm(QString::fromLatin1(def.ClassName), action);
        break;
    case TCommandKind::Modal:
    case TCommandKind::ModalNormal:
    case TCommandKind::ModalCentred:
        runModal(QString::fromLatin1(def.ClassName), def, def.Kind);
        break;
    case TCommandKind::Special:
        runSpecial(def, action);
        break;
    default:
        break;
    }
}

// The order matters: the rights pass sets the marks and visibility first, then the module bar is
// filled from the module items still visible, and finally a module is selected.
void TMainMenus::ApplyRights(const TMenuRights &rights)
{
    updateAvailability();
    // No module has number 0, so UnitBarItemClick() below sees a change and switches the menus. If
    // the old number stayed, it could take the call for a second click on the current module and
    // start that module's first command.
    setCurrentModule(0);
    rights.ApplyToMenu(m_menuBar->actions());
    rights.ApplyToToolBars(m_toolBars);
    m_unitBar->Clear();
    const QList<QAction *> moduleItems = m_menuFile->actions();
    // ModuleTable() sets the order of the bar, whatever the order in the menu. The raw tag is
    // compared, so an item with the denied mark does not match either.
    for (const TModuleDef &module : ModuleTable()) {
        for (const QAction *item : moduleItems) {
            if (MenuTag(item) == module.RightId && item->isVisible()) {
                m_unitBar->AddItem(translated(module.Text), module.Image, module.RightId);
                break;
            }
        }
    }
    m_rights = rights;
    UnitBarItemClick();
    // Repeated here because UnitBarItemClick() returns early when the bar is empty, and
    // MenuUnitClick() would then not have set this button.
    if (m_reportButton)
        m_reportButton->setVisible(reachable(m_reportButton));
}

// Shows the menus and bars of one module. A menu item passed as sender selects the module, 60000
// giving 6; null keeps the current one, which UnitBarItemClick() has set just before.
void TMainMenus::MenuUnitClick(QObject *sender)
{
    if (sender)
        setCurrentModule(plainTag(sender) / 10000);
    const int module = currentModule();
    // The denied test stands before the module test because the tag still contains the mark. Tags
    // below 10000 divide to 0 and are shown in each module.
    const auto shown = [module](const QObject *object) {
        const int tag = MenuTag(object);
        return tag >= 0 && !IsDenied(object) && (tag / 10000 == 0 || tag / 10000 == module);
    };
    const QList<QAction *> topLevel = m_menuBar->actions();
    for (QAction *item : topLevel)
        item->setVisible(shown(item));
    // 11014 divides to module 1, so the loop above hides this menu everywhere else; outside
    // modules 21 and 99 it is brought back. A denied menu stays hidden, as its marked tag differs
    // from 11014.
    if (module != 21 && module != 99) {
        for (QAction *item : topLevel) {
            if (MenuTag(item) != 11014)
                continue;
            item->setVisible(true);
            if (item->menu()) {
                if (QAction *accounting = item->menu()->findChild<QAction *>(QStringLiteral("N19")))
                    accounting->setVisible(true);
            }
        }
    }
    for (QToolBar *bar : std::as_const(m_toolBars)) {
        // The bar follows the module, whereas its buttons follow their own rights alone.
        bar->setVisible(shown(bar));
        for (QAction *button : bar->actions())
            button->setVisible(MenuTag(button) >= 0 && !IsDenied(button));
    }
    // Must follow the loop, which has just set this button without looking at the bar that holds
    // it.
    if (m_reportButton)
        m_reportButton->setVisible(reachable(m_reportButton));
}

// The first click on a module switches the menus to it; a click on the module already shown starts
// the first command of its menu.
void TMainMenus::UnitBarItemClick()
{
    if (!m_unitBar || m_unitBar->ItemCount() == 0)
        return;
    // With nothing selected the first module is taken, which is how ApplyRights() opens one.
    const int index = std::max(m_unitBar->SelectedIndex(), 0);
    const int module = m_unitBar->ItemTag(index) / 10000;
    if (module != currentModule()) {
        setCurrentModule(module);
        MenuUnitClick(nullptr);
        return;
    }
    // Tag 0 is left out, so entries shared by the modules are never started from here.
    const auto ofModule = [module](const QAction *item) {
        const int tag = plainTag(item);
        return item->isVisible() && tag > 0 && tag / 10000 == module;
    };
    for (QAction *top : m_menuBar->actions()) {
        if (!ofModule(top) || !top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (!ofModule(item))
                continue;
            // Only the first visible entry of the module is considered. If it is disabled or opens
            // a submenu, nothing starts, and the search does not go on to the next one.
            if (item->isEnabled() && !item->menu())
                item->trigger();
            return;
        }
        return;
    }
}

void InstallMainMenus(TParentForm &form)
{
    // The display options and the font command live in the utilities menu's
    // "&Εμφάνιση" submenu, which runs the same font command.
    form.MenuHelp->removeAction(form.MenuSystemOptions);
    // removeAction() takes the action out of the menu without deleting it, so it can still serve
    // as FontAction below.
    form.MenuHelp->removeAction(form.MenuSystemFonts);

    TMenuEnvironment environment;
    environment.MainWindow = &form;
    // A pointer rather than a callback, because the menus also write the module number.
    environment.CurrentModule = &form.CurrentModule;
    // The callbacks read the form when they are called, so a later change of kind, year or user is
    // seen without installing again.
    environment.BackOfficeKind = [&form] { return form.BackOfficeKind; };
    environment.OpenChildForm = [&form](const QString &className, QObject *sender) {
        return form.OpenChildForm(className, sender);
    };
    environment.FiscalYearId = [&form] { return int(form.CurrentFiscalYear.FY_ID); };
    environment.BranchUpdateRunning = [&form] { return form.BranchUpdateRunning; };
    environment.UserId = [] { return CurrentLoginSession().UserId; };
    environment.SetRetailFontSize = [&form](int size) { form.RetailFontSize = size; };
    environment.ChangeUser = [&form] { form.ChangeUser(); };
    environment.ChangeWorkingDate = [&form] { form.ChangeWorkingDate(); };
    environment.CloseMainWindow = [&form] { form.close(); };
    environment.FontAction = form.MenuSystemFonts;
    auto *menus = new TMainMenus(std::move(environment), &form);
    // The new menus go to the left of MenuWin. A failed cast gives null, which Build() accepts by
    // leaving the bars out of any layout.
    menus->Build(form.menuBar(), form.MenuWin->menuAction(), qobject_cast<QBoxLayout *>(form.PanelTool->layout()),
                 qobject_cast<QBoxLayout *>(form.PanelUnit->layout()));
    // The module bar arrives after the main window is shown (and is shown itself a moment later):
    // it gets its own width, the MDI area the rest.
    const TModuleBar *unitBar = form.PanelUnit->findChild<TModuleBar *>();
    const int unitWidth = unitBar ? unitBar->sizeHint().width() : form.PanelUnit->sizeHint().width();
    // With a splitter 1000 wide and a bar of 120 this gives 120 and 880. The lower limit of 1
    // keeps the second size from reaching 0, which would collapse the MDI area, or going negative
    // while the splitter is still narrow.
    form.Splitter1->setSizes({unitWidth, std::max(form.Splitter1->width() - unitWidth, 1)});

    TShortcutList::TEnvironment shortcutEnvironment;
    shortcutEnvironment.MainWindow = &form;
    shortcutEnvironment.ShowChildForm = [&form](QWidget *window, int rightId) {
        return form.ShowChildForm(window, rightId);
    };
    // Shortcuts are judged by the same rule as the menus, so one cannot lead to a command that the
    // menus withhold.
    shortcutEnvironment.IsRightAllowed = [menus](int rightId) { return menus->IsCommandAllowed(rightId); };
    auto *shortcuts = new TShortcutList(form.ListView, std::move(shortcutEnvironment), &form);

    // Creates the rights afresh for the group now logged in, so it can run again after a change of
    // user. The menus must be updated before the shortcuts, which ask IsCommandAllowed() and would
    // otherwise be filtered by the previous user's marks. Without DataMod the rights are applied
    // without being loaded.
    form.MenuHooks.ApplyRights = [&form, menus, shortcuts] {
        TMenuRights rights(CurrentLoginSession().UserGroupId, form.BackOfficeKind);
        if (DataMod)
            rights.Load(DataMod->IBTransaction);
        menus->ApplyRights(rights);
        shortcuts->ShowAllowedOnly();
    };
    form.MenuHooks.LoadShortcuts = [shortcuts] {
        if (DataMod)
            shortcuts->Load(DataMod->IBTransaction);
    };
    // Loading works within the shared transaction, while storing is handed the database itself;
    // without DataMod both do nothing.
    form.MenuHooks.SaveShortcuts = [shortcuts] {
        if (DataMod)
            shortcuts->Store(DataMod->IBase);
    };
    form.MenuHooks.CommandAvailable = [menus](const char *caption) { return menus->IsCommandAvailable(caption); };
    form.MenuHooks.OpenRetailSale = [menus] {
        // Triggering the button leads to RunCommand(), so the registration and rights checks apply
        // here too.
        if (QAction *retail = menus->RetailButton(); retail && retail->isEnabled())
            retail->trigger();
    };
    ShortcutAdder() = [shortcuts](const TShortcutEntry &entry) {
        shortcuts->Append({entry.Name, entry.ClassId, entry.ImageId, entry.Param, entry.Tag});
    };
}
