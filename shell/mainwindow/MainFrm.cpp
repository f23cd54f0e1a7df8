/*
 * Drives the main window from construction to close. The constructor builds the panels and menus,
 * reads the command line and lends the window to the form registry and the maintenance hooks, but
 * leaves it disabled. ActivateOnce then runs FirstActivation, which opens the database, upgrades
 * it, calls StartUp, enables the window and claims a station slot; a failure stops the event loop.
 * From then on ShowChildForm places the MDI children, and the closing path saves the settings,
 * frees the slot and asks ContinueClose before the children are closed. StationSlot, Activated and
 * m_closing carry the state between these phases.
 */
#include "MainFrm.h"

#include "DatabaseSearch.h"
#include "LogoForm.h"
#include "StatusPanels.h"
#include "TerminationSignals.h"

#include <framework/recordforms/ProjClss.h>

#include <core/appfolder.h>
#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/DbServices.h>
#include <core/forms/About.h>
#include <core/forms/BForm.h>
#include <core/forms/ActiveUserFrm.h>
#include <core/forms/FormOptions.h>
#include <core/forms/GlobFrm.h>
#include <core/forms/NumLock.h>
#include <core/ui/CursorGuard.h>
#include <core/forms/SystemDateForm.h>
#include <core/forms/SystemInformation.h>
#include <core/forms/SystemParamForm.h>
#include <core/maintenance/MaintHooks.h>
#include <core/schema/TConvForm.h>
#include <core/forms/SchemaUpgradeForm.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

namespace {

// The slots are the AppInfo entries US1 to US10, 1 while a station holds one and 0 while it is
// free.
constexpr int SlotCount = 10;


// Adds a command with its object name and a Tag of 0, so SenderRightId reads 0 for it until
// another value is set.
QAction *windowAction(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setProperty("Tag", 0);
    return action;
}

// The first three numbers of a dotted version, each 0 when not a number.
QString shortVersion(const QString &version)
{
    const QStringList parts = version.split(u'.');
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        numbers[i] = parts.at(i).toInt();
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

} // namespace

int SenderRightId(const QObject *sender)
{
    if (!qobject_cast<const QAction *>(sender) && !qobject_cast<const QAbstractButton *>(sender))
        return 0;
    const int tag = sender->property("Tag").toInt();
    // A denied command with right id 5 carries 0x40000005 and still yields 5. A negative tag such
    // as the -1 of MenuExit has bit 30 set as part of its value, so masking would change it; it is
    // returned whole.
    return tag < 0 ? tag : (tag & ~DeniedMark);
}

T_MainForm::T_MainForm(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
    , m_status(new TStatusPanels(statusBar()))
{
    setObjectName(QStringLiteral("ParentForm"));
    FormStorage.Active = true;
    FormStorage.IniSection = QStringLiteral("T") + objectName();
    StationSlot = 0;
    SlotPending = true;
    // Created without a parent, so the destructor or CloseSplash has to delete it.
    Splash = new TLogoForm();
    setWindowTitle(QApplication::applicationDisplayName());
    buildPanels();
    buildWindowMenu();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &T_MainForm::UpdateWindowMenu);
    m_mdiArea->viewport()->installEventFilter(this);
    // Comes after buildWindowMenu, since it disables MenuSystemFonts until formShow provides a
    // handler.
    SetFontHandler({});
    MainState().ComId = 1;
    FormatSettings format = ProgramFormatSettings();
    format.decimalSeparator = u',';
    format.thousandSeparator = u'.';
    ProgramFormatSettings() = format;
    CommandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
    DebugMode = CommandLine.Debug;
    SetDebugSwitch(CommandLine.Debug);
    SetProviderLogSwitch(CommandLine.ProviderLog);
    DbaseArgument = CommandLine.DbaseArgument;
    NoSplash = CommandLine.NoLogo;

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(5000);
    Timer->start();

    // The callbacks from here down hold this window; the destructor empties each of them, so none
    // can be called after it is gone.
    FormRegistry().SetChildOpener([this](const QString &className, int rightId) {
        return OpenChildFormWithRight(className, rightId);
    });
    FormRegistry().SetChildShower([this](QWidget *form, int rightId) { return ShowChildForm(form, rightId); });
    MainState().ApplyPanelSwitches = [this](const TPanelSwitches &switches) {
        SetShowBorder(switches.ShowBorder);
        SetShowToolBar(switches.ShowToolBar);
        SetShowUnitToolBar(switches.ShowUnitToolBar);
        SetShowShortcut(switches.ShowShortcut);
        SetShowCalendar(switches.ShowCalendar);
        SetShowUnitBar(switches.ShowUnitBar);
    };
    MaintHooks().HasOpenChildWindows = [this] { return !m_mdiArea->subWindowList().isEmpty(); };
    MaintHooks().CheckDatabaseVersion = [this] { return CheckDatabaseUpgrade(); };
    // Disabled until FirstActivation gets through; closeEvent reads this state as a start-up that
    // has not finished and closes without a question.
    setEnabled(false);
}

T_MainForm::~T_MainForm()
{
    FormRegistry().SetChildOpener({});
    FormRegistry().SetChildShower({});
    MainState().ApplyPanelSwitches = {};
    MaintHooks().HasOpenChildWindows = {};
    MaintHooks().CheckDatabaseVersion = {};
    delete Splash;
}

void T_MainForm::buildWindowMenu()
{
    MenuWin = menuBar()->addMenu(tr("&Παράθυρα"));
    MenuWin->setObjectName(QStringLiteral("MenuWin"));
    MenuWin->menuAction()->setProperty("Tag", 0);
    MenuWinCascade = windowAction(MenuWin, "MenuWinCascade", tr("Κλιμακωτή Παράθεση"));
    MenuWinTile = windowAction(MenuWin, "MenuWinTile", tr("Διαδοχική Παράθεση"));
    MenuWinMinimize = windowAction(MenuWin, "MenuWinMinimize", tr("Ελαχιστοποίηση Όλων"));
    MenuWinMaximize = windowAction(MenuWin, "MenuWinMaximize", tr("Μεγιστοποίηση Όλων"));
    MenuWinArrange = windowAction(MenuWin, "MenuWinArrange", tr("Ευθυγράμμιση (Ελαχισ/μένων)"));
    MenuWinCloseAll = windowAction(MenuWin, "MenuWinCloseAll", tr("Κλείσιμο Όλων"));
    MenuWinList = windowAction(MenuWin, "MenuWinList", tr("Ενεργά Παράθυρα"));
    connect(MenuWinCascade, &QAction::triggered, this, &T_MainForm::CascadeChildren);
    connect(MenuWinTile, &QAction::triggered, this, &T_MainForm::TileChildren);
    connect(MenuWinMinimize, &QAction::triggered, this, &T_MainForm::MinimizeAllChildren);
    connect(MenuWinMaximize, &QAction::triggered, this, &T_MainForm::RestoreAllChildren);
    connect(MenuWinArrange, &QAction::triggered, this, &T_MainForm::ArrangeChildIcons);
    connect(MenuWinCloseAll, &QAction::triggered, this, &T_MainForm::CloseAllChildren);
    connect(MenuWinList, &QAction::triggered, this, &T_MainForm::showWindowList);

    MenuHelp = menuBar()->addMenu(tr("&Βοήθεια"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    MenuHelp->menuAction()->setProperty("Tag", 0);
    MenuHelpAbout = windowAction(MenuHelp, "MenuHelpAbout", tr("&Ταυτότητα Εφαρμογής"));
    MenuHelpSysInfo = windowAction(MenuHelp, "MenuHelpSysInfo", tr("Πληροφορίες Συστήματος"));
    MenuHelpUsers = windowAction(MenuHelp, "MenuHelpUsers", tr("Πληροφορίες  Χρηστών"));
    MenuSystemOptions = windowAction(MenuHelp, "MenuSystemOptions", tr("Επιλογές"));
    MenuSystemFonts = windowAction(MenuHelp, "MenuSystemFonts", tr("&Γραμματοσειρά"));
    MenuExit = windowAction(MenuHelp, "MenuExit", tr("&Έξοδος"));
    MenuExit->setProperty("Tag", -1);
    MenuExit->setVisible(false);
    connect(MenuHelpAbout, &QAction::triggered, this, [this] {
        T_AboutBox box(this);
        box.CenterOnRect(frameGeometry());
        box.exec();
    });
    connect(MenuHelpSysInfo, &QAction::triggered, this, [this] {
        TSystemInformation dialog(this);
        dialog.exec();
    });
    connect(MenuHelpUsers, &QAction::triggered, this, [this] {
        TActiveUserFrm dialog(this);
        dialog.LblUsers->setText(dialog.LblUsers->text() + u' ' + QString::number(StationSlot));
        dialog.exec();
    });
    connect(MenuSystemOptions, &QAction::triggered, this,
            [this] { ShowChildForm(new T_SystemParamForm(), SenderRightId(MenuSystemOptions)); });
    connect(MenuSystemFonts, &QAction::triggered, this, [this] {
        if (m_fontHandler)
            m_fontHandler();
    });
    connect(MenuExit, &QAction::triggered, this, &QWidget::close);
    connect(menuBar(), &QMenuBar::triggered, this, [this] { CloseSplash(); });
    UpdateWindowMenu();
}

// Empty in the base; FirstActivation calls it once the window is enabled, and SaveSettings calls
// its counterpart last.
void T_MainForm::LoadShortcuts() {}

void T_MainForm::SaveShortcuts() {}

void T_MainForm::LoadSettings()
{
    const auto settings = UserSettings();
    TPanelSwitches &panels = MainState().PanelSwitches;
    settings->beginGroup(QStringLiteral("Settings"));
    panels.ShowBorder = settings->value(QStringLiteral("ShowBorder"), true).toBool();
    panels.ShowToolBar = settings->value(QStringLiteral("ShowToolBar"), true).toBool();
    panels.ShowUnitToolBar = settings->value(QStringLiteral("ShowUnitToolBar"), true).toBool();
    panels.ShowShortcut = settings->value(QStringLiteral("ShowShortcut"), true).toBool();
    panels.ShowCalendar = settings->value(QStringLiteral("ShowCalendar"), true).toBool();
    panels.ShowUnitBar = settings->value(QStringLiteral("ShowUnitBar"), true).toBool();
    Branch = settings->value(QStringLiteral("Branch"), 1).toInt();
    KeyboardMap = settings->value(QStringLiteral("KeyboardMap"), true).toBool();
    NumSeperator = settings->value(QStringLiteral("NumSeperator"), true).toBool();
    settings->endGroup();
    RegistryDbaseFile = settings->value(QStringLiteral("dbase/FileName")).toString();
    MainState().ApplyPanelSwitches(panels);
}

void T_MainForm::SaveSettings()
{
    {
        const auto settings = UserSettings();
        const TPanelSwitches &panels = MainState().PanelSwitches;
        settings->beginGroup(QStringLiteral("Settings"));
        settings->setValue(QStringLiteral("ShowBorder"), panels.ShowBorder);
        settings->setValue(QStringLiteral("ShowToolBar"), panels.ShowToolBar);
        settings->setValue(QStringLiteral("ShowUnitToolBar"), panels.ShowUnitToolBar);
        settings->setValue(QStringLiteral("ShowShortcut"), panels.ShowShortcut);
        settings->setValue(QStringLiteral("ShowCalendar"), panels.ShowCalendar);
        settings->setValue(QStringLiteral("ShowUnitBar"), panels.ShowUnitBar);
        settings->setValue(QStringLiteral("Branch"), Branch);
        settings->setValue(QStringLiteral("KeyboardMap"), KeyboardMap);
        settings->setValue(QStringLiteral("NumSeperator"), NumSeperator);
        settings->endGroup();
        // An empty path is not written, so the one stored earlier stays for the next start.
        if (DataMod && !DataMod->DatabasePath.isEmpty())
            settings->setValue(QStringLiteral("dbase/FileName"), DataMod->DatabasePath);
    }
    FormStorage.SavePlacement(this);
    // Zeroing StationSlot after the release matters because a refused close can bring SaveSettings
    // here again: by then US3, say, may belong to another station and must not be cleared.
    if (StationSlot > 0 && DataMod && DataMod->GetConnected()) {
        SetAppInfoInt(QStringLiteral("US") + QString::number(StationSlot), 0);
        StationSlot = 0;
    }
    SaveShortcuts();
}

bool T_MainForm::StartUp()
{
    return false;
}

bool T_MainForm::AskWorkingDate()
{
    if (DataMod)
        DataMod->ServerNow();
    T_SystemDateForm dialog(this);
    if (dialog.exec() == QDialog::Accepted && SetWorkingDate(dialog.SelectedDate()))
        return true;
    // The message that the program ends belongs to start-up only; when the date is asked from the
    // menu, a cancel is silent.
    if (!AskingDateFromMenu)
        ShowMessageKind(tr("Η εφαρμογή διακόπτεται"), QString(), MessageIcon::Warning);
    return false;
}

QDateTime T_MainForm::GetWorkingDate() const
{
    // The :: is needed: without it the method would call itself without end.
    return ::GetWorkingDate();
}

void T_MainForm::ShowStatusText(const QString &text)
{
    m_status->SetText(7, text);
    // Any waiting event can run in here, so callers must expect other handlers to run before the
    // call returns.
    QCoreApplication::processEvents();
}

void T_MainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again when the window is hidden and shown; fonts, status text and splash
    // position are set only on the first.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void T_MainForm::ActivateOnce()
{
    // A signal that came meanwhile ends the program (TTerminationSignals) before
    // it opens the database.
    if (Activated || TerminationRequested())
        return;
    if (!FirstActivation()) {
        QCoreApplication::processEvents();
        // exit works only on a running event loop, so ActivateOnce must be called from inside it.
        QCoreApplication::exit(1);
    }
}

void T_MainForm::formShow()
{
    if (GlobalForm) {
        GlobalForm->ApplyFont(this);
        DialogFont() = GlobalForm->Font;
        SetFontHandler([this] { GlobalForm->ChooseFont(this); });
    }
    m_status->SetText(0, QStringLiteral("Ver: ") + shortVersion(QApplication::applicationVersion()));
    SetNumLockOn();
    const int pixelsPerInch = screen() ? static_cast<int>(screen()->logicalDotsPerInch()) : 96;
    if (Splash) {
        Splash->setPalette(palette());
        // Integer division scales in whole steps: 96 and 144 dpi both give 120, 192 gives 240. In
        // a window 1,000 pixels high the 319-pixel splash starts at 581.
        Splash->move(120 * (pixelsPerInch / 96), height() - Splash->height() - 100);
    }
}

bool T_MainForm::FirstActivation()
{
    if (Activated)
        return true;
    if (!NoSplash && Splash)
        Splash->show();
    // Set before the work begins, because OpenDatabase can run waiting events through
    // ShowStatusText and an activation among them would start the chain a second time.
    // ActivateOnce therefore does not retry after a failure either.
    Activated = true;
    setEnabled(false);
    if (!OpenDatabase())
        return false;
    MainState().SiteNumber = GetAppInfoInt(QStringLiteral("SERIALID"), 0);
    m_status->SetText(1, QStringLiteral("S/N: ") + QString::number(MainState().SiteNumber));
    if (!CheckDatabaseUpgrade())
        return false;
    if (!StartUp())
        return false;
    // Only from here on may the splash fall behind; during StartUp it still hides for the dialogs
    // that open and comes back after them.
    if (Splash)
        Splash->StartCloseTimer();
    // Read after StartUp, so that a working date chosen there is the one displayed.
    m_status->SetText(3, FormatDateTime(QStringLiteral("dddd, dd-mm-yyyy"), GetWorkingDate()));
    setEnabled(true);
    activateWindow();
    LoadShortcuts();
    if (SlotPending)
        claimStationSlot();
    StartUpDone();
    return true;
}

void T_MainForm::claimStationSlot()
{
    // A single attached user must be this program, which is connected by now, so marks still set
    // come from stations that ended without clearing theirs. With US1 and US2 left at 1, all ten
    // go back to 0 and this station takes slot 1.
    if (AttachedUserCount() == 1) {
        for (int slot = 1; slot <= SlotCount; ++slot)
            SetAppInfoInt(QStringLiteral("US") + QString::number(slot), 0);
    }
    // Takes the lowest free slot: with US1 and US2 in use it claims 3. When all ten are taken
    // StationSlot stays 0 and SaveSettings has nothing to release.
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const QString key = QStringLiteral("US") + QString::number(slot);
        if (GetAppInfoInt(key, 0) == 0) {
            StationSlot = slot;
            SetAppInfoInt(key, 1);
            break;
        }
    }
    SlotPending = false;
}

bool T_MainForm::OpenDatabase()
{
    // Hands the progress texts of the search on to the status bar of this window.
    class Search final : public TDataModSearch
    {
    public:
        explicit Search(T_MainForm &form) : m_form(form) {}

    protected:
        void ShowStatusText(const QString &text) override { m_form.ShowStatusText(text); }

    private:
        T_MainForm &m_form;
    };

    DataMod->SetConnected(false);
    DataMod->SetDatabaseName(QString());
    Search search(*this);
    if (!search.Run(DbaseArgument, QDir(ProgramFolder()).filePath(DefaultDbaseFile), RegistryDbaseFile))
        return false;
    if (!DataMod->ServerOk()) {
        ShowMessageKind(tr("Μη υποστηριζόμενη έκδοση Firebird.\r\nΗ εφαρμογή διακόπτεται."), QString(), MessageIcon::Error);
        return false;
    }
    if (!DataMod->DatabaseFileOk()) {
        ShowMessageKind(tr("Μη υποστηριζόμενη έκδοση αρχείου βάσης.\r\nΗ εφαρμογή διακόπτεται."), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

bool T_MainForm::CheckDatabaseUpgrade()
{
    // Also installed as the CheckDatabaseVersion hook, so it can run again after start-up.
    TConvForm conversion;
    return RunSchemaUpgrade(conversion);
}

QWidget *T_MainForm::OpenChildForm(const QString &className, QObject *sender)
{
    return OpenChildFormWithRight(className, SenderRightId(sender));
}

QWidget *T_MainForm::OpenChildFormWithRight(const QString &className, int rightId)
{
    QWidget *form = nullptr;
    {
        // The block ends the hourglass of the creation before ShowChildForm sets its own; a null
        // form goes back to the caller as null.
        const TCursorGuard hourglass;
        form = FormRegistry().Create(className);
    }
    return form ? ShowChildForm(form, rightId) : nullptr;
}

QWidget *T_MainForm::ShowChildForm(QWidget *form, int rightId)
{
    TCursorGuard hourglass;
    QMdiSubWindow *window = m_mdiArea->addSubWindow(form);
    // Closing the child deletes the subwindow and the form in it, so the returned pointer is valid
    // only while the child is open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    int count = 0;
    for (const QMdiSubWindow *child : children) {
        // The new form is already in the list and counts itself, as do forms of derived classes.
        // The first of its class keeps its plain title, a second gets " [2]" after it.
        if (child->widget() && child->widget()->metaObject()->inherits(form->metaObject()))
            ++count;
    }
    if (count != 1)
        form->setWindowTitle(QStringLiteral("%1 [%2]").arg(form->windowTitle()).arg(count));
    // The cascade restarts when this is the only child: the first stands at 0,0, the next at 10,20
    // and the third at 20,40.
    if (children.size() == 1) {
        ChildLeft = 0;
        ChildTop = 0;
    }
    window->move(ChildLeft, ChildTop);
    form->setProperty("Tag", rightId);
    form->setProperty("HelpContext", rightId);
    ChildTop += 20;
    ChildLeft += 10;
    connect(window, &QObject::destroyed, this, [this] { UpdateWindowMenu(); });
    window->show();
    hourglass.Restore();
    UpdateWindowMenu();
    return form;
}

void T_MainForm::ShowPlaced()
{
    const QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect bounds = display ? display->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (FormStorage.RestorePlacement(this, bounds))
        show();
    else {
        // A till may run without a window manager, which would leave a maximise request
        // unanswered: the window covers the screen by itself as well.
        if (display)
            setGeometry(bounds);
        showMaximized();
    }
}

void T_MainForm::SetFontHandler(std::function<void()> handler)
{
    m_fontHandler = std::move(handler);
    MenuSystemFonts->setEnabled(static_cast<bool>(m_fontHandler));
}

void T_MainForm::CloseSplash()
{
    if (!Splash)
        return;
    Splash->close();
    delete Splash;
    // Marks the splash as gone: later calls return early and the destructor deletes a null
    // pointer, which does nothing.
    Splash = nullptr;
}

void T_MainForm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Escape) {
        // Tab only removes the splash; Escape goes on below.
        CloseSplash();
        if (key != Qt::Key_Escape)
            return;
        // With a window open Escape belongs to that window: it gets the focus back,
        // and the program is not offered to end behind it.
        const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!children.isEmpty()) {
            // QMdiArea may have no current child; the last in activation order is then the one
            // used most recently.
            QMdiSubWindow *child = m_mdiArea->currentSubWindow() ? m_mdiArea->currentSubWindow() : children.last();
            m_mdiArea->setActiveSubWindow(child);
            if (QWidget *form = child->widget())
                form->setFocus();
            return;
        }
        // Queued, so that the question asked by closeEvent opens after this key press has been
        // handled.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool T_MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize) {
        const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
        for (QMdiSubWindow *child : children) {
            // Hidden children and those that are no T_BForm keep their size.
            if (auto *form = qobject_cast<T_BForm *>(child->widget()); form && child->isVisible())
                form->FitToWorkArea(false);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void T_MainForm::closeEvent(QCloseEvent *event)
{
    // The first test passes a close that was already agreed to; the second lets a start-up that
    // has not finished end at once, with neither question nor saving.
    if (m_closing || !isEnabled()) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (AskQuestion(tr("Τερματισμός εφαρμογής"), QString(), mrYes) != mrYes) {
        event->ignore();
        return;
    }
    // Runs before ContinueClose, so the settings are written even when that refuses.
    SaveSettings();
    if (!ContinueClose()) {
        event->ignore();
        return;
    }
    // Set before the children close, so a further close event does not ask or save again.
    m_closing = true;
    m_mdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(event);
}

bool T_MainForm::ContinueClose()
{
    return true;
}
