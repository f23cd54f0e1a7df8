/*
 * Builds the common frame of the program's child windows and governs their creation order, size
 * and position. The constructor only assembles widgets; the first show runs EnsureCreated, notes
 * the design size, scales it through FormShow, then fits and restores the placement in
 * placeAtFirstShow. m_shown turns true only after that, which is how the steps tell the first show
 * from later ones. Sizes are applied to the widget SizingWindow picks, as the form may be filled
 * into a sub-window or dialog. Once shown, resizes through SetClientSize and returns from the
 * maximised state pass through FitToWorkArea again.
 */
#include "BForm.h"

#include "FormControls.h"
#include "FormOptions.h"
#include "GlobFrm.h"

#include <core/data/fibdataset.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window that gives the form its size: the MDI sub-window, the dialog frame a
// window run modally sits alone in (the frame's layout would undo a size given to
// the form itself), or the form.
QWidget *SizingWindow(QWidget *form, QWidget *placement)
{
    // PlacementWindow returns something other than the form only for an MDI sub-window, so that
    // case is settled first.
    if (placement != form)
        return placement;
    // The count is tested before itemAt(0) is read, so an empty layout never gives a null item. A
    // dialog that holds anything besides the form keeps its own size, and the form is sized
    // instead.
    auto *frame = qobject_cast<QDialog *>(form->parentWidget());
    if (!frame || !frame->layout() || frame->layout()->count() != 1 || frame->layout()->itemAt(0)->widget() != form)
        return form;
    return frame;
}

constexpr int DesignPixelsPerInch = 96;

// Runs the cut, copy or paste slot of the focused edit or memo.
void onFocusedEdit(const char *slot)
{
    // With no focus the pointer is null, the casts give null and nothing happens. The slot is
    // called by name, so it must be one that all three classes have, as cut, copy and paste are.
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused))
        QMetaObject::invokeMethod(focused, slot);
}

// The scroll area around a window's controls. Its size hint is that of the
// controls and its minimum theirs up to Limit, so that a window smaller than its
// controls need scrolls them instead of squeezing them.
class TPageScrollArea final : public QScrollArea
{
public:
    explicit TPageScrollArea(QWidget *parent) : QScrollArea(parent) {}

    // Starts without a bound; FitToWorkArea sets it from the area the window has to fit into.
    QSize Limit{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};

    QSize sizeHint() const override { return withFrame(content(false)); }
    // The bound applies after the frame is added, so Limit is the outer size of the scroll area,
    // not that of the page.
    QSize minimumSizeHint() const override { return withFrame(content(true)).boundedTo(Limit); }

private:
    QSize content(bool minimum) const
    {
        const QWidget *page = widget();
        if (!page)
            return {};
        // Without a layout the page has no useful size hint, so the extent of its children counts,
        // measured from the page's origin. QRect::right() is the last pixel inside: a child at x
        // 10 that is 100 wide has right 109, and the page needs 110.
        if (!page->layout()) {
            const QRect children = page->childrenRect();
            return QSize(children.right() + 1, children.bottom() + 1).expandedTo(QSize(0, 0));
        }
        // An invalid hint is -1 by -1; raising it to zero keeps negative sizes out of the sums in
        // FitToWorkArea.
        return (minimum ? page->minimumSizeHint() : page->sizeHint()).expandedTo(QSize(0, 0));
    }
    QSize withFrame(const QSize &size) const { return size + QSize(2 * frameWidth(), 2 * frameWidth()); }
};

} // namespace

// MenuEdit must be initialised before the first addEditAction call, because that function adds to
// it; the order of declaration in the class decides this. The other actions start as null and are
// made in the body, so that the separators fall between the groups.
T_BForm::T_BForm(QWidget *parent)
    : QWidget(parent)
    , PanClient(new QWidget(this))
    , StatusBar(new QStatusBar(PanClient))
    , PanelTool(new QWidget(PanClient))
    , ToolBar(new QToolBar(PanelTool))
    , PanMain(new QWidget(PanClient))
    , PageScroll(new TPageScrollArea(PanClient))
    , PanButton(new QWidget(PanClient))
    , PanButton2(new QWidget(PanButton))
    , BtnOK(new QPushButton(tr("Αποδοχή"), PanButton2))
    , BtnCancel(new QPushButton(tr("&Ακύρωση"), PanButton2))
    , MenuEdit(new QMenu(tr("&Επεξεργασία"), this))
    , MenuEditUndo(addEditAction("MenuEditUndo", tr("&Αναίρεση")))
    , MenuEditRepeat(addEditAction("MenuEditRepeat", tr("&Επανάληψη")))
    , MenuEditCut(nullptr)
    , MenuEditCopy(nullptr)
    , MenuEditPaste(nullptr)
    , MenuEditPasteSpecial(nullptr)
    , MenuEditFind(nullptr)
    , MenuEditReplace(nullptr)
    , MenuEditGoTo(nullptr)
    , MenuEditLinks(nullptr)
    , MenuEditObject(nullptr)
{
    InstallFormKeyFilter();
    // The form must be created with new, and pointers to it must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    CopyGlobalFont(this);

    PanClient->setObjectName(QStringLiteral("PanClient"));
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->hide();
    PanelTool->setObjectName(QStringLiteral("PanelTool"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    PanMain->setObjectName(QStringLiteral("PanMain"));
    PageScroll->setObjectName(QStringLiteral("PageScroll"));
    PageScroll->setFrameShape(QFrame::NoFrame);
    // The page follows the size of the scroll area, but not below its own minimum; from there on
    // scroll bars appear.
    PageScroll->setWidgetResizable(true);
    PageScroll->setWidget(PanMain);
    PanButton->setObjectName(QStringLiteral("PanButton"));
    PanButton2->setObjectName(QStringLiteral("PanButton2"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnCancel, &QPushButton::clicked, this, &T_BForm::BtnCancelClick);

    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuEdit->addSeparator();
    MenuEditCut = addEditAction("MenuEditCut", tr("Απο&κοπή"));
    MenuEditCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    MenuEditCopy = addEditAction("MenuEditCopy", tr("Αντι&γραφή"));
    MenuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    MenuEditPaste = addEditAction("MenuEditPaste", tr("&Επικόλληση"));
    MenuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    MenuEditPasteSpecial = addEditAction("MenuEditPasteSpecial", tr("Ειδική επικόλληση"));
    MenuEdit->addSeparator();
    MenuEditFind = addEditAction("MenuEditFind", tr("&Εύρεση"));
    MenuEditReplace = addEditAction("MenuEditReplace", tr("&Αντικατάσταση"));
    MenuEditGoTo = addEditAction("MenuEditGoTo", tr("&Μετάβαση"));
    MenuEdit->addSeparator();
    MenuEditLinks = addEditAction("MenuEditLinks", tr("&Σύνδεσμοι"));
    MenuEditObject = addEditAction("MenuEditObject", tr("&Αντικείμενο"));
    for (QAction *hidden : {MenuEditUndo, MenuEditRepeat, MenuEditPasteSpecial, MenuEditFind, MenuEditReplace,
                            MenuEditGoTo, MenuEditLinks, MenuEditObject})
        hidden->setVisible(false);
    MenuEdit->menuAction()->setVisible(false);
    MenuEdit->setEnabled(false);
    connect(MenuEditCut, &QAction::triggered, this, &T_BForm::MenuEditCutClick);
    connect(MenuEditCopy, &QAction::triggered, this, &T_BForm::MenuEditCopyClick);
    connect(MenuEditPaste, &QAction::triggered, this, &T_BForm::MenuEditPasteClick);

    auto *tools = new QHBoxLayout(PanelTool);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(ToolBar);
    auto *buttons = new QHBoxLayout(PanButton2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *bottom = new QHBoxLayout(PanButton);
    bottom->addStretch(1);
    bottom->addWidget(PanButton2);
    auto *client = new QVBoxLayout(PanClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(PanelTool);
    // The stretch gives all spare height to the page, while the tool, button and status rows keep
    // their own.
    client->addWidget(PageScroll, 1);
    client->addWidget(PanButton);
    client->addWidget(StatusBar);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(PanClient);
}

T_BForm::~T_BForm() = default;

QAction *T_BForm::addEditAction(const char *name, const QString &text)
{
    QAction *action = MenuEdit->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

void T_BForm::EnsureCreated()
{
    // The flag is set before FormCreate runs, so a call to EnsureCreated from inside FormCreate
    // returns at once.
    if (m_created)
        return;
    m_created = true;
    if (objectName().isEmpty()) {
        // The class name is that of the derived window only once its constructor has begun, one
        // reason this runs later than the base constructor. A name already set is kept. For the
        // base itself "T_BForm" becomes "_BForm", and FormCreate puts the T back for the settings
        // section.
        QString name = QLatin1String(metaObject()->className());
        if (name.startsWith(u'T'))
            name.remove(0, 1);
        setObjectName(name);
    }
    FormCreate();
}

void T_BForm::FormCreate()
{
    CopyGlobalFont(this);
    FormStorage.IniSection = QStringLiteral("T") + objectName();
    prepareDataSets();
    PrepareFormControls(this, this);
}

void T_BForm::prepareDataSets()
{
    // The search covers nested children but only those that exist now: a dataset created after
    // this call gets neither cached updates nor the session parameters.
    const QList<TFIBDataSet *> dataSets = findChildren<TFIBDataSet *>();
    for (TFIBDataSet *dataSet : dataSets) {
        if (dataSet->Tag() < 0)
            continue;
        // Closing first makes the next opening pass through the handler set below. That handler
        // replaces one assigned earlier, so a window that sets its own afterwards must call
        // FillSessionParams itself.
        dataSet->Close();
        dataSet->SetCachedUpdates(true);
        dataSet->BeforeOpen = [this](TDataSet &opening) { FillSessionParams(opening); };
    }
}

void T_BForm::FillSessionParams(TDataSet &dataSet)
{
    if (auto *fib = qobject_cast<TFIBDataSet *>(&dataSet))
        fib->FillSessionParams(MainState().ComId, GetPCName());
}

void T_BForm::FormShow()
{
    // m_shown is still false during the first show, since showEvent sets it after this call. The
    // scaling therefore happens once and is not repeated on a size the user has changed.
    if (m_shown)
        return;
    const int pixelsPerInch = logicalDpiX();
    if (pixelsPerInch != DesignPixelsPerInch) {
        // SetClientSize does not fit the window to its area yet, because m_shown is false;
        // placeAtFirstShow does that right afterwards with the scaled size.
        SetClientSize(QSize(ScaleForPixelsPerInch(DesignClientWidth, pixelsPerInch),
                            ScaleForPixelsPerInch(DesignClientHeight, pixelsPerInch)));
        update();
    }
}

void T_BForm::FormActivate()
{
    KeyResent = false;
}

void T_BForm::showEvent(QShowEvent *event)
{
    const bool mdiChild = qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
    if (!m_shown) {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
            connect(subWindow, &QMdiSubWindow::aboutToActivate, this, &T_BForm::FormActivate, Qt::UniqueConnection);
        // Creation comes before the size is read, so that a size given in FormCreate counts as the
        // design size when none was noted on entering the sub-window.
        EnsureCreated();
        const QSize designed = m_designedSize.isValid() ? m_designedSize : size();
        DesignClientWidth = designed.width();
        DesignClientHeight = designed.height();
        // The MDI area sizes a new sub-window to its size hint: the size the window was given goes back.
        if (mdiChild && m_designedSize.isValid())
            SetClientSize(designed);
    } else if (!mdiChild) {
        // Outside an MDI area a later show takes the current size as the design size, and
        // CapBtnClick then goes back to that one.
        DesignClientWidth = width();
        DesignClientHeight = height();
    }
    FormShow();
    if (!m_shown)
        placeAtFirstShow();
    m_shown = true;
    QWidget::showEvent(event);
}

void T_BForm::placeAtFirstShow()
{
    // The filter lets eventFilter follow the moves, resizes and state changes of the sub-window,
    // which the form itself does not receive.
    QWidget *window = PlacementWindow();
    if (window != this)
        window->installEventFilter(this);
    // The first fit may grow the window to its size hint. The second, after a stored placement is
    // restored, must not: a smaller size that was stored is kept, and only what exceeds the area
    // is corrected.
    FitToWorkArea(true);
    if (FormStorage.Active && FormStorage.RestorePlacement(window, WorkArea()))
        FitToWorkArea(false);
    if (!window->isMaximized() && !window->isMinimized())
        m_normalGeometry = window->geometry();
}

QRect T_BForm::WorkArea()
{
    QWidget *window = SizingWindow(this, PlacementWindow());
    const bool frame = window != this && window->isWindow();
    // The parent of a dialog frame is its owner, not the area that holds it, so a frame goes on to
    // the screen. A sub-window is measured against its parent.
    if (QWidget *area = frame ? nullptr : window->parentWidget())
        return area->rect();
    if (const QScreen *screen = window->screen()) {
        if (!frame)
            return screen->availableGeometry();
        // The frame's geometry is its inside: its title bar and borders take their part of the screen.
        const QRect inside = window->geometry();
        const QRect outside = window->frameGeometry();
        // With an available area of 1920 by 1040 at the origin, a title bar of 30 and borders of
        // 8, the inside may take 1904 by 1002, starting at 8, 30.
        return screen->availableGeometry().marginsRemoved(
            QMargins(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                     outside.bottom() - inside.bottom()));
    }
    return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void T_BForm::FitToWorkArea(bool grow)
{
    QWidget *window = SizingWindow(this, PlacementWindow());
    const QRect area = WorkArea();
    auto *scroll = static_cast<TPageScrollArea *>(PageScroll);
    // What the sub-window's frame, the tool row and the button row take around the page.
    const QSize frame = window == this ? QSize(0, 0) : window->size() - size();
    // The old limit is lifted before measuring; otherwise the page's minimum would still be cut to
    // the previous area.
    scroll->Limit = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PageScroll->updateGeometry();
    // If the form needs 500 by 700, the page 480 by 600 and the sub-window adds 16 by 40, then 36
    // by 140 lies around the page. In an area of 1000 by 600 the page's minimum is limited to 964
    // by 460, and the whole comes to exactly 600 high.
    const QSize around = frame + (minimumSizeHint() - PageScroll->minimumSizeHint()).expandedTo(QSize(0, 0));
    scroll->Limit = (area.size() - around).expandedTo(QSize(0, 0));
    PageScroll->updateGeometry();
    // The layout is recomputed now, so that the minimum read next already reflects the new limit.
    if (QLayout *own = layout())
        own->activate();
    const QSize minimum = (minimumSizeHint() + frame).boundedTo(area.size());
    window->setMinimumSize(minimum);
    // A minimised window keeps its geometry; for a sub-window, eventFilter runs the fit again when
    // its state changes.
    if (window->isMinimized())
        return;
    if (window->isMaximized()) {
        if (window != this)
            window->setGeometry(area);
        return;
    }
    QSize target = window->size();
    if (grow)
        target = target.expandedTo(sizeHint() + frame);
    // The area is applied last and so wins over the minimum and the size hint.
    target = target.expandedTo(minimum).boundedTo(area.size());
    // In an area 1000 wide starting at 0, a window 400 wide may have x from 0 to 600, so one at
    // 800 moves to 600. The target never exceeds the area, which keeps the upper bound of
    // std::clamp from falling below the lower one.
    const QPoint position(std::clamp(window->x(), area.left(), area.left() + area.width() - target.width()),
                          std::clamp(window->y(), area.top(), area.top() + area.height() - target.height()));
    window->setGeometry(QRect(position, target));
}

void T_BForm::closeEvent(QCloseEvent *event)
{
    if (FormStorage.Active)
        FormStorage.SavePlacement(PlacementWindow(), m_normalGeometry);
    QWidget::closeEvent(event);
}

// Qt sends ParentChange after the new parent is set, so parentWidget() is already the sub-window.
// WA_Resized tells a size given explicitly from a default one.
bool T_BForm::event(QEvent *event)
{
    // The size given before the window is handed to the MDI area is the one it opens at.
    if (event->type() == QEvent::ParentChange && !m_shown && testAttribute(Qt::WA_Resized)
        && qobject_cast<QMdiSubWindow *>(parentWidget()))
        m_designedSize = size();
    // A form in a sub-window can also be told through aboutToActivate, so an override of
    // FormActivate must bear being called more than once.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

bool T_BForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PlacementWindow() && watched != this
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // The placement a maximised window goes back to, stored with it.
        QWidget *window = PlacementWindow();
        if (!window->isMaximized() && !window->isMinimized())
            m_normalGeometry = window->geometry();
        return false;
    }
    // The fit is queued to run after the state change has been handled, and it is dropped if the
    // form is destroyed first.
    if (watched == PlacementWindow() && watched != this && event->type() == QEvent::WindowStateChange) {
        // Back from maximised or minimised into an area that may have shrunk meanwhile.
        QMetaObject::invokeMethod(this, [this] { FitToWorkArea(false); }, Qt::QueuedConnection);
        return false;
    }
    if (TouchKeyboardDoubleClick(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

QWidget *T_BForm::PlacementWindow()
{
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return subWindow;
    return this;
}

void T_BForm::SetClientSize(const QSize &size)
{
    QWidget *window = SizingWindow(this, PlacementWindow());
    // The difference between the two sizes is kept: a sub-window of 416 by 340 around a form of
    // 400 by 300 becomes 516 by 390 for a client of 500 by 350.
    if (window == this)
        resize(size);
    else
        window->resize(window->size() - this->size() + size);
    if (m_shown)
        FitToWorkArea(false);
}

void T_BForm::CloseWindow()
{
    PlacementWindow()->close();
}

void T_BForm::CapBtnClick()
{
    // The normal state comes first, because FitToWorkArea leaves without applying a size while the
    // window is maximised or minimised.
    QWidget *window = PlacementWindow();
    if (window->isMaximized() || window->isMinimized())
        window->showNormal();
    SetClientSize(DesignClientSize());
    FormStorage.ErasePlacement();
    window->move(0, 0);
}

void T_BForm::MenuDefaultSettingsClick()
{
    CapBtnClick();
}

void T_BForm::DoEscape()
{
    if (!EscapeMovesFocus(QApplication::focusWidget()))
        CloseWindow();
}

void T_BForm::SetUserValue(qint32 value)
{
    m_userValue = value;
}

void T_BForm::BtnCancelClick()
{
    CloseWindow();
}

void T_BForm::MenuEditCutClick()
{
    onFocusedEdit("cut");
}

void T_BForm::MenuEditCopyClick()
{
    onFocusedEdit("copy");
}

void T_BForm::MenuEditPasteClick()
{
    onFocusedEdit("paste");
}

bool T_BForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    return HandleChildKey(TKeyRules::Mdi, event, focused);
}

bool T_BForm::FormKeyDown(QKeyEvent *event)
{
    // Escape together with a modifier is left to others; true reports the key as handled, whether
    // the focus moved or the window closed.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    DoEscape();
    return true;
}

int ScaleForPixelsPerInch(int size, int pixelsPerInch)
{
    // The product is taken in floating point and the fraction cut off: 101 at 120 pixels per inch
    // gives 126.25, so 126.
    return static_cast<int>(static_cast<double>(pixelsPerInch) * size / DesignPixelsPerInch);
}
