#pragma once

#include "CommandLine.h"

#include <core/forms/FormStorage.h>

#include <QMainWindow>

#include <functional>

class QAction;
class QCalendarWidget;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class TLogoForm;
class TStatusPanels;

// The base of the program's main window: a maximised MDI frame with its frame
// panels, the module-bar host, the right-hand tool panel (shortcut list and
// calendar), the status bar, the window and help menus and the 5,000 ms status
// timer. It reads the command line and the per-user settings, fixes the number
// format, shows the splash window and, on its first activation, opens the site
// database, upgrades it and hands over to StartUp; any failed step ends the
// program. Every menu command opens its window through OpenChildForm.
class T_MainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit T_MainForm(QWidget *parent = nullptr);
    ~T_MainForm() override;

    virtual void LoadShortcuts();
    virtual void SaveShortcuts();
    // Reads the panel and keyboard switches and the database path of the user's settings.
    virtual void LoadSettings();
    // The start-up chain of the descendant; the base has none and ends the program.
    virtual bool StartUp();
    // The working-date dialog; true with a new DateOffset.
    virtual bool AskWorkingDate();
    // The program-wide today: the server's date and time plus DateOffset days.
    virtual QDateTime GetWorkingDate() const;
    // Status panel 7; pending messages run so that it is painted at once.
    virtual void ShowStatusText(const QString &text);
    // Writes the settings, frees the station slot and stores the shortcuts.
    virtual void SaveSettings();

    // The first activation: database, site number, upgrade, StartUp; false ends the program.
    bool FirstActivation();
    // Runs the first activation when it has not run; a failure ends the event loop.
    void ActivateOnce();
    // The database search order; false after its message (or a cancelled dialog).
    bool OpenDatabase();
    bool CheckDatabaseUpgrade();

    // Opens a registered window class as a new, cascaded MDI child; the right
    // id is the Tag of the sender when it is a menu item or a tool button.
    QWidget *OpenChildForm(const QString &className, QObject *sender = nullptr);
    // The same with a right id given by the caller.
    QWidget *OpenChildFormWithRight(const QString &className, int rightId);
    // Makes an already created window a numbered, cascaded MDI child with the
    // right id and shows it.
    QWidget *ShowChildForm(QWidget *form, int rightId);

    void SetShowBorder(bool value);
    void SetShowToolBar(bool value);
    void SetShowUnitToolBar(bool value);
    void SetShowShortcut(bool value);
    void SetShowCalendar(bool value);
    void SetShowUnitBar(bool value);
    // The menu item "&Γραμματοσειρά" runs handler; enabled only while one is set.
    void SetFontHandler(std::function<void()> handler);

    // Cascade, tile, minimise all, restore all, arrange icons, close all.
    void CascadeChildren();
    void TileChildren();
    void MinimizeAllChildren();
    void RestoreAllChildren();
    void ArrangeChildIcons();
    void CloseAllChildren();
    // Closes and frees the splash window when it is still there.
    void CloseSplash();
    // Shows the main window where the user left it, maximised the first time.
    void ShowPlaced();

    QMdiArea *MdiArea() const { return m_mdiArea; }
    TStatusPanels &Status() const { return *m_status; }
    // The state of the station slot claimed after start-up.
    int StationSlot = 0;
    bool SlotPending = true;
    bool Activated = false;
    bool AskingDateFromMenu = false;
    bool DebugMode = false;
    bool NoSplash = false;
    // "/DBASE:" path, blanks removed; empty without the switch.
    QString DbaseArgument;
    // Tried in the program folder; "HESTOVA.FDB" in the program's main window.
    QString DefaultDbaseFile;
    // "dbase/FileName" of the user's settings, read at creation.
    QString RegistryDbaseFile;
    // "Settings/Branch", default 1; written back at close.
    int Branch = 1;
    // Position of the next MDI child.
    int ChildLeft = 0;
    int ChildTop = 0;
    TCommandLine CommandLine;
    TLogoForm *Splash = nullptr;
    // The main window's own placement in the user's settings.
    TFormStorage FormStorage;

    // Frame panels and the right-hand tool panel.
    QWidget *PanelTool;  // the tool bars go in its layout (a QHBoxLayout)
    QWidget *PanelTop;
    QWidget *PanelLeft;
    QWidget *PanelRight;
    QWidget *PanelBotm;
    QWidget *PanelUnit;  // hosts the module bar (a QVBoxLayout)
    QSplitter *Splitter1;
    QWidget *PanelWnd;
    QWidget *ToolUnitPnl;
    QLabel *ToolUnitCaption;
    QToolButton *LeftToolImg;
    QToolButton *RightToolImg;
    QWidget *PanelShortcut;
    // The shortcut list (Part of the menus' shortcuts).
    QListWidget *ListView;
    QWidget *PanelCalendar;
    QCalendarWidget *MonthCalendar1;
    // The 5,000 ms status timer; the descendant gives it its handler.
    QTimer *Timer;

    // The window menu "&Παράθυρα" and the help menu "&Βοήθεια"; the module
    // menus go before them in the menu bar.
    QMenu *MenuWin;
    QAction *MenuWinCascade;
    QAction *MenuWinTile;
    QAction *MenuWinMinimize;
    QAction *MenuWinMaximize;
    QAction *MenuWinArrange;
    QAction *MenuWinCloseAll;
    QAction *MenuWinList;
    QMenu *MenuHelp;
    QAction *MenuHelpAbout;
    QAction *MenuHelpSysInfo;
    QAction *MenuHelpUsers;
    QAction *MenuSystemOptions;
    QAction *MenuSystemFonts;
    QAction *MenuExit;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A resized MDI area fits its children again.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs after the base has asked "Τερματισμός εφαρμογής" and saved the
    // settings; false refuses the close.
    virtual bool ContinueClose();
    // Runs once at the end of the first successful activation.
    virtual void StartUpDone() {}
    // The active MDI child changed: the window-menu items follow.
    void UpdateWindowMenu();

private:
    void buildPanels();
    void buildWindowMenu();
    void rebuildFrame();
    void formShow();
    void claimStationSlot();
    void showWindowList();
    void collapseToolPanel(bool collapse);

    QMdiArea *m_mdiArea;
    TStatusPanels *m_status;
    std::function<void()> m_fontHandler;
    bool m_shown = false;
    bool m_closing = false;
};

// The Tag (right id) of a menu item or tool button, read from its property
// "Tag" with the denied mark removed; 0 for any other sender or none.
int SenderRightId(const QObject *sender);

// The mark the rights pass sets on the Tag of a denied command (bit 30).
inline constexpr int DeniedMark = 0x40000000;
