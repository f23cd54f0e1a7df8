/*
 * Builds a base dialog with a client area above a row of result buttons and joins it to the shared
 * keyboard, font and touch handling. The constructor makes the frame; the first show event runs
 * FormCreate, when a derived class has added its controls, and each show event runs FormShow. Keys
 * arrive from the application filter through CMChildKey and then FormKeyDown, double-clicks
 * through eventFilter.
 */
#include "ModlFrm.h"

#include "FormControls.h"
#include "FormOptions.h"
#include "GlobFrm.h"

#include <core/ui/GridColumns.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// addButton uses PanButton as parent, and PanButton needs PanBottom. Members are initialised in
// the order of their declaration, so the class must declare them in this order.
T_ModalForm::T_ModalForm(QWidget *parent)
    : QDialog(parent)
    , PanClient(new QWidget(this))
    , TopBevel(new QFrame(this))
    , PanBottom(new QWidget(this))
    , PanButton(new QWidget(PanBottom))
    , BtnOk(addButton("BtnOk", tr("Αποδοχή"), mrOk))
    , BtnNo(addButton("BtnNo", tr("&Οχι"), mrNo))
    , BtnCancel(addButton("BtnCancel", tr("Ακύρωση"), mrCancel))
    , BtnYes(addButton("BtnYes", tr("&Ναι"), mrYes))
{
    InstallFormKeyFilter();
    CopyGlobalFont(this);
    PanClient->setObjectName(QStringLiteral("PanClient"));
    TopBevel->setObjectName(QStringLiteral("TopBevel"));
    TopBevel->setFrameShape(QFrame::HLine);
    TopBevel->setFrameShadow(QFrame::Sunken);
    TopBevel->hide();
    PanBottom->setObjectName(QStringLiteral("PanBottom"));
    PanButton->setObjectName(QStringLiteral("PanButton"));

    auto *buttons = new QHBoxLayout(PanButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {BtnOk, BtnNo, BtnCancel, BtnYes})
        buttons->addWidget(button);
    auto *bottom = new QHBoxLayout(PanBottom);
    bottom->addStretch(1);
    bottom->addWidget(PanButton);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(TopBevel);
    // The stretch gives all extra height to the client area.
    form->addWidget(PanClient, 1);
    form->addWidget(PanBottom);

    BtnOk->setDefault(true);
    BtnNo->hide();
    BtnYes->hide();
}

T_ModalForm::~T_ModalForm() = default;

QPushButton *T_ModalForm::addButton(const char *name, const QString &caption, int modalResult)
{
    auto *button = new QPushButton(caption, PanButton);
    button->setObjectName(QLatin1String(name));
    // Inside a dialog push buttons are auto-default, which would let the default move from BtnOk
    // to whichever button has the focus.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
    return button;
}

void T_ModalForm::FormCreate()
{
    CopyGlobalFont(this);
    const QList<QWidget *> rowControls = PanButton->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : rowControls) {
        // Enabled relative to PanButton, so a button is hidden for its own disabled state, not
        // because the whole dialog is disabled.
        if (!control->isEnabledTo(PanButton))
            control->hide();
    }
    // The dialog is its own double-click filter; see eventFilter.
    PrepareFormControls(this, this);
}

void T_ModalForm::FormShow()
{
    if (QWidget *main = ApplicationMainForm(); main && main != this)
        CenterOnRect(main->frameGeometry());
}

void T_ModalForm::FormActivate()
{
    // A flag left over from another window would make the first Tab or Enter here skip the rules.
    KeyResent = false;
}

void T_ModalForm::CenterOnRect(const QRect &rect)
{
    CenterWindowOnRect(this, rect);
}

void T_ModalForm::ResizeToShowColumns(const QTableView *grid, int leastWidth, int height)
{
    // The dialog's hint less the grid's is the width around the grid. With hints of 500 and 256
    // and columns of 600, 844 is needed; room for 800 cuts it to 800. leastWidth wins even over
    // the room.
    const int needed = sizeHint().width() - grid->sizeHint().width() + ShownColumnsWidth(grid);
    resize(std::max(leastWidth, std::min(needed, RoomToWiden())), height);
}

int T_ModalForm::RoomToWiden() const
{
    if (const QWidget *main = ApplicationMainForm(); main && main != this)
        return main->width();
    if (const QScreen *screen = this->screen())
        return screen->availableGeometry().width();
    return QWIDGETSIZE_MAX;
}

void T_ModalForm::DoEscape()
{
    if (!EscapeMovesFocus(focusWidget()))
        reject();
}

void T_ModalForm::reject()
{
    // Closing the window also comes here, so it gives mrCancel like BtnCancel instead of QDialog's
    // own rejected result.
    done(mrCancel);
}

bool T_ModalForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    return HandleChildKey(TKeyRules::Modal, event, focused);
}

bool T_ModalForm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    DoEscape();
    return true;
}

void T_ModalForm::showEvent(QShowEvent *event)
{
    // Waiting for the first show lets derived constructors finish, so PrepareFormControls finds
    // their controls too.
    if (!m_created) {
        m_created = true;
        FormCreate();
    }
    FormShow();
    QDialog::showEvent(event);
}

bool T_ModalForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool T_ModalForm::eventFilter(QObject *watched, QEvent *event)
{
    if (TouchKeyboardDoubleClick(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

QWidget *ApplicationMainForm()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

void CenterWindowOnRect(QWidget *window, const QRect &rect)
{
    // The frame's size includes the title bar. For a rect at 100 with width 800 and a window 300
    // wide, the left edge is 100 + 250 = 350.
    window->move(rect.left() + (rect.width() - window->frameGeometry().width()) / 2,
                 rect.top() + (rect.height() - window->frameGeometry().height()) / 2);
}
