#include "Dlg1Frm.h"

#include <core/ModalResult.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int PanelWidth = 259;
constexpr int PanelHeight = 41;
constexpr int ButtonTop = 8;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr char ModalResultProperty[] = "modalResult";

// The control that has the focus as a box comes up, and the containers it lies in, nearest first.
QList<QPointer<QWidget>> focusChain()
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        chain.append(widget);
        if (widget->isWindow())
            break;
    }
    return chain;
}

// When the box closes the focus goes back to the control that had it, so the user's next keys go
// on where he was typing. The window behind does not always see to that itself (a grid that had
// the focus itself, its cell shut by the command that asked, was left with none), and the control
// may be gone meanwhile (a new row the command dropped took its cell's editor along): then the
// nearest container still there that takes the focus gets it, a grid, which opens its cursor's cell.
void giveFocusBack(const QList<QPointer<QWidget>> &chain)
{
    for (const QPointer<QWidget> &widget : chain) {
        if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (QApplication::focusWidget() != widget) {
            widget->activateWindow();
            widget->setFocus(Qt::ActiveWindowFocusReason);
        }
        return;
    }
}
} // namespace

T_Dialog1Form::T_Dialog1Form(QWidget *parent)
    : T_MessageBaseForm(parent)
    , PanYesNoCan(new QWidget(this))
    , BtnYes(addButton(PanYesNoCan, "BtnYes", tr("&Ναι"), mrYes, 12))
    , BtnNo(addButton(PanYesNoCan, "BtnNo", tr("&Οχι"), mrNo, 92))
    , BtnCancel(addButton(PanYesNoCan, "BtnCancel", tr("&Ακυρο"), mrCancel, 172))
    , PanOK(new QWidget(this))
    , BtnOK(addButton(PanOK, "BtnOK", tr("O&K"), mrOk, 92))
    , m_panel(PanYesNoCan)
    , m_cancelButton(BtnCancel)
{
    PanYesNoCan->setObjectName(QStringLiteral("PanYesNoCan"));
    PanOK->setObjectName(QStringLiteral("PanOK"));
    for (QWidget *panel : {PanYesNoCan, PanOK}) {
        panel->resize(PanelWidth, PanelHeight);
        panel->hide();
    }
    QFont okFont(QStringLiteral("Verdana"), 8);
    PanOK->setFont(okFont);
    BtnYes->setDefault(true);
    BtnOK->setDefault(true);
}

QPushButton *T_Dialog1Form::addButton(QWidget *panel, const char *name, const QString &caption, int modalResult, int left)
{
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
    button->setProperty(ModalResultProperty, modalResult);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
    return button;
}

void T_Dialog1Form::chooseButtonPanel(ButtonPanel panel)
{
    m_panel = panel == ButtonPanel::Ok ? PanOK : PanYesNoCan;
}

void T_Dialog1Form::setCancelButton(QPushButton *button)
{
    m_cancelButton = button;
}

void T_Dialog1Form::layoutLabel(const QString &text)
{
    layoutLabelFixedWidth(text);
}

int T_Dialog1Form::ButtonResult(const QObject *button)
{
    return button->property(ModalResultProperty).toInt();
}

int T_Dialog1Form::Execute(const QString &text, int defaultResult)
{
    const QList<QPointer<QWidget>> behind = focusChain();
    layoutLabel(text);
    fitMessagePanel();

    m_panel->show();
    m_panel->move((width() - m_panel->width()) / 2, messagePanelBottom());
    setFixedHeight(m_panel->y() + m_panel->height());

    const QList<QPushButton *> buttons = m_panel->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    QPushButton *focused = buttons.isEmpty() ? nullptr : buttons.first();
    for (QPushButton *button : buttons) {
        if (ButtonResult(button) == defaultResult)
            focused = button;
    }
    if (focused)
        focused->setFocus();

    centreOverMainWindow();
    const int result = exec();
    m_panel->hide();
    giveFocusBack(behind);
    return result;
}

bool T_Dialog1Form::eventFilter(QObject *watched, QEvent *event)
{
    // Tab on a button answers with that button instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && ButtonResult(watched) != mrNone) {
            done(ButtonResult(watched));
            return true;
        }
    }
    return T_MessageBaseForm::eventFilter(watched, event);
}

void T_Dialog1Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancelButton && m_cancelButton->parentWidget() == m_panel)
            m_cancelButton->click();
        return;
    }
    T_MessageBaseForm::keyPressEvent(event);
}

void T_Dialog1Form::reject()
{
    done(mrCancel);
}
