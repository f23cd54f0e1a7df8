/*
 * Builds the main window's central area from nested box layouts and keeps its panels in step with
 * the PanelSwitches held in MainState(). buildPanels() needs m_mdiArea to exist and must run
 * before the methods that touch the panels. The SetShow... setters store their switch first and
 * then set visibility, going through rebuildFrame() where several panels depend on the same
 * switch. collapseToolPanel() reads the switches back when the tool panel opens again. The other
 * methods act on the child windows of m_mdiArea.
 */
#include "MainFrm.h"

#include "WindowListDialog.h"

#include <core/settings/MainState.h>

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ToolPanelWidth = 250;
constexpr int CollapsedToolPanelWidth = 40;

// A width or height of 0 leaves that direction to the layout: the horizontal edges pass width 0,
// the vertical ones height 0. The fill has to be switched on, as a plain child widget does not
// paint its palette's Window colour by itself.
QWidget *framePanel(QWidget *parent, const char *name, int width, int height)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x60, 0x90));
    panel->setPalette(palette);
    if (width > 0)
        panel->setFixedWidth(width);
    if (height > 0)
        panel->setFixedHeight(height);
    return panel;
}

} // namespace

// The column holds the tool bar panel, the top edge, the middle row and the bottom edge; the
// middle row holds the left edge, the splitter, the tool panel and the right edge. Stretch 1 on
// the middle row and on the splitter sends spare space to the work area.
void T_MainForm::buildPanels()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientPanel"));
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelTool = new QWidget(client);
    PanelTool->setObjectName(QStringLiteral("PanelTool"));
    // This row and the column of PanelUnit stay empty here. InstallMainMenus() fetches both
    // through layout() and casts them to QBoxLayout, so another kind of layout would leave the
    // tool bars and the module bar without a place.
    auto *toolRow = new QHBoxLayout(PanelTool);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(0);
    PanelTop = framePanel(client, "PanelTop", 0, 6);
    PanelBotm = framePanel(client, "PanelBotm", 0, 6);

    auto *middle = new QWidget(client);
    auto *row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    PanelLeft = framePanel(middle, "PanelLeft", 5, 0);
    PanelRight = framePanel(middle, "PanelRight", 5, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, middle);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    PanelUnit = new QWidget(Splitter1);
    PanelUnit->setObjectName(QStringLiteral("PanelUnit"));
    auto *unitColumn = new QVBoxLayout(PanelUnit);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    auto *work = new QWidget(Splitter1);
    auto *workRow = new QHBoxLayout(work);
    workRow->setContentsMargins(0, 0, 0, 0);
    workRow->setSpacing(0);
    PanelWnd = framePanel(work, "PanelWnd", 3, 0);
    m_mdiArea->setParent(work);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    workRow->addWidget(PanelWnd);
    workRow->addWidget(m_mdiArea, 1);
    // This order gives PanelUnit index 0 and the work area index 1, the indexes that the stretch
    // factors below refer to.
    Splitter1->addWidget(PanelUnit);
    Splitter1->addWidget(work);
    // The module bar keeps its own width; the MDI area takes the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    ToolUnitPnl = new QWidget(middle);
    ToolUnitPnl->setObjectName(QStringLiteral("ToolUnitPnl"));
    ToolUnitPnl->setFixedWidth(ToolPanelWidth);
    auto *toolColumn = new QVBoxLayout(ToolUnitPnl);
    toolColumn->setContentsMargins(0, 0, 0, 0);
    auto *captionRow = new QHBoxLayout();
    LeftToolImg = new QToolButton(ToolUnitPnl);
    LeftToolImg->setObjectName(QStringLiteral("LeftToolImg"));
    LeftToolImg->setArrowType(Qt::LeftArrow);
    // The panel starts expanded, so just the collapsing arrow is visible; collapseToolPanel()
    // swaps the two.
    LeftToolImg->hide();
    RightToolImg = new QToolButton(ToolUnitPnl);
    RightToolImg->setObjectName(QStringLiteral("RightToolImg"));
    RightToolImg->setArrowType(Qt::RightArrow);
    ToolUnitCaption = new QLabel(tr(" Εργαλεία Εφαρμογής"), ToolUnitPnl);
    captionRow->addWidget(LeftToolImg);
    captionRow->addWidget(RightToolImg);
    captionRow->addWidget(ToolUnitCaption, 1);
    toolColumn->addLayout(captionRow);
    connect(RightToolImg, &QToolButton::clicked, this, [this] { collapseToolPanel(true); });
    connect(LeftToolImg, &QToolButton::clicked, this, [this] { collapseToolPanel(false); });

    PanelShortcut = new QWidget(ToolUnitPnl);
    PanelShortcut->setObjectName(QStringLiteral("PanelShortcut"));
    auto *shortcutColumn = new QVBoxLayout(PanelShortcut);
    shortcutColumn->setContentsMargins(0, 0, 0, 0);
    shortcutColumn->addWidget(new QLabel(tr("       Συντομεύσεις εφαρμογής"), PanelShortcut));
    ListView = new QListWidget(PanelShortcut);
    ListView->setObjectName(QStringLiteral("ListView"));
    shortcutColumn->addWidget(ListView, 1);
    PanelCalendar = new QWidget(ToolUnitPnl);
    PanelCalendar->setObjectName(QStringLiteral("PanelCalendar"));
    auto *calendarColumn = new QVBoxLayout(PanelCalendar);
    calendarColumn->setContentsMargins(0, 0, 0, 0);
    calendarColumn->addWidget(new QLabel(tr("       Ημερολόγιο"), PanelCalendar));
    MonthCalendar1 = new QCalendarWidget(PanelCalendar);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    calendarColumn->addWidget(MonthCalendar1);
    // The shortcut list takes the spare height, while the calendar keeps its own.
    toolColumn->addWidget(PanelShortcut, 1);
    toolColumn->addWidget(PanelCalendar);

    row->addWidget(PanelLeft);
    row->addWidget(Splitter1, 1);
    row->addWidget(ToolUnitPnl);
    row->addWidget(PanelRight);

    column->addWidget(PanelTool);
    column->addWidget(PanelTop);
    column->addWidget(middle, 1);
    column->addWidget(PanelBotm);
    setCentralWidget(client);
}

void T_MainForm::UpdateWindowMenu()
{
    const bool any = !m_mdiArea->subWindowList().isEmpty();
    for (QAction *action : {MenuWinCascade, MenuWinTile, MenuWinMinimize, MenuWinMaximize, MenuWinArrange,
                            MenuWinCloseAll, MenuWinList})
        action->setEnabled(any);
}

void T_MainForm::CascadeChildren()
{
    m_mdiArea->cascadeSubWindows();
}

void T_MainForm::TileChildren()
{
    m_mdiArea->tileSubWindows();
}

// Walks the list from its end, so the child created last is minimized first.
void T_MainForm::MinimizeAllChildren()
{
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->showMinimized();
}

// showNormal() also brings maximized children back to their normal size, not just the minimized
// ones.
void T_MainForm::RestoreAllChildren()
{
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow *child : children)
        child->showNormal();
}

// Lines up the minimized children along the bottom edge, left to right. Two of them, 160 wide and
// 30 high in a viewport 600 high, go to (0, 570) and (160, 570); other children take up no slot.
void T_MainForm::ArrangeChildIcons()
{
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    int left = 0;
    for (QMdiSubWindow *child : children) {
        if (!child->isMinimized())
            continue;
        child->move(left, m_mdiArea->viewport()->height() - child->height());
        left += child->width();
    }
}

// Each child gets a close event and may refuse it, so windows can remain open afterwards.
void T_MainForm::CloseAllChildren()
{
    m_mdiArea->closeAllSubWindows();
}

void T_MainForm::showWindowList()
{
    TWindowListDialog dialog(m_mdiArea, this);
    dialog.exec();
}

void T_MainForm::SetShowToolBar(bool value)
{
    MainState().PanelSwitches.ShowToolBar = value;
    PanelTool->setVisible(value);
    // The top edge follows ShowBorder alone, whether or not the tool bars are shown.
    PanelTop->setVisible(MainState().PanelSwitches.ShowBorder);
}

void T_MainForm::SetShowBorder(bool value)
{
    MainState().PanelSwitches.ShowBorder = value;
    PanelTop->setVisible(value);
    PanelBotm->setVisible(value);
    // Must come after the switch is stored, because rebuildFrame() reads it from MainState().
    rebuildFrame();
}

// Derives the middle row from the switches. The edge beside the module bar needs both the border
// and the bar. The right edge gives way to the tool panel: with ShowBorder on, it appears when
// ShowUnitToolBar is off and disappears when it is on.
void T_MainForm::rebuildFrame()
{
    const TPanelSwitches &panels = MainState().PanelSwitches;
    PanelWnd->setVisible(panels.ShowBorder && panels.ShowUnitBar);
    PanelUnit->setVisible(panels.ShowUnitBar);
    PanelLeft->setVisible(panels.ShowBorder);
    PanelRight->setVisible(panels.ShowBorder && !panels.ShowUnitToolBar);
    ToolUnitPnl->setVisible(panels.ShowUnitToolBar);
}

void T_MainForm::SetShowUnitBar(bool value)
{
    MainState().PanelSwitches.ShowUnitBar = value;
    rebuildFrame();
}

void T_MainForm::SetShowUnitToolBar(bool value)
{
    MainState().PanelSwitches.ShowUnitToolBar = value;
    ToolUnitPnl->setVisible(value);
    // Same rule as in rebuildFrame(), applied just to the two panels that depend on this switch.
    PanelRight->setVisible(MainState().PanelSwitches.ShowBorder && !value);
}

void T_MainForm::SetShowShortcut(bool value)
{
    MainState().PanelSwitches.ShowShortcut = value;
    PanelShortcut->setVisible(value);
}

void T_MainForm::SetShowCalendar(bool value)
{
    MainState().PanelSwitches.ShowCalendar = value;
    PanelCalendar->setVisible(value);
}

// Switches between 250 and 40 pixels without changing any stored switch. On expanding, the
// calendar and the shortcuts return only if their own switch is on, so a calendar turned off by
// the user stays hidden.
void T_MainForm::collapseToolPanel(bool collapse)
{
    RightToolImg->setVisible(!collapse);
    LeftToolImg->setVisible(collapse);
    PanelCalendar->setVisible(!collapse && MainState().PanelSwitches.ShowCalendar);
    PanelShortcut->setVisible(!collapse && MainState().PanelSwitches.ShowShortcut);
    ToolUnitCaption->setVisible(!collapse);
    ToolUnitPnl->setFixedWidth(collapse ? CollapsedToolPanelWidth : ToolPanelWidth);
}
