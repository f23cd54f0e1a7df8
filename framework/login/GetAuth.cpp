/*
 * Turns the log-in dialog into an approval prompt that takes over the shared retail key hooks for
 * as long as it lives. Sales-keyboard events come in through HandleRetailKey and ordinary key
 * presses through CMChildKey; both can lead to the base's BtnOkClick or to done, which sets the
 * result that ShowAndWait is looping for.
 */
#include "GetAuth.h"

#include <core/ModalResult.h>
#include <core/text/WindowsKeys.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TGetAuthForm::TGetAuthForm(QWidget *parent)
    : TSelectUserForm(parent, true)
{
    setWindowTitle(tr("Έγκριση"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SpeedButton1->setVisible(false);

    TRetailKeyHooks &hooks = RetailKeyHooks();
    m_saved = hooks;
    hooks.FrontWindow = this;
    hooks.TypeKeys = [this](const QString &text) { return TypeKeys(text); };
    hooks.KeyEvent = [this](const QString &text, int kind) { return HandleRetailKey(text, kind); };
}

TGetAuthForm::~TGetAuthForm()
{
    TRetailKeyHooks &hooks = RetailKeyHooks();
    // The installed lambdas capture this, so they must go before the object does. Only the three
    // replaced members are put back; ExecuteKeyMacro was left alone.
    hooks.FrontWindow = m_saved.FrontWindow;
    hooks.TypeKeys = m_saved.TypeKeys;
    hooks.KeyEvent = m_saved.KeyEvent;
}

void TGetAuthForm::FormShow()
{
    TSelectUserForm::FormShow();
    // The approver names himself: the code of the last log-in is not his.
    EditCode->clear();
    EditPassword->clear();
    EditCode->setFocus();
}

int TGetAuthForm::ShowAndWait()
{
    // A result left from an earlier run would end the loop before it starts.
    setResult(mrNone);
    show();
    // Hiding the dialog without a result also ends the wait, and mrNone is then returned.
    while (result() == mrNone && isVisible())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result();
}

int TGetAuthForm::HandleRetailKey(const QString &text, int kind)
{
    switch (kind) {
    case 0:
    case 1:
        // Moving on from EditPassword makes it lose focus, and the base's event filter then checks
        // the password.
        if (focusWidget() == BtnOk)
            BtnOkClick();
        else
            focusNextChild();
        break;
    case 2:
    case 26:
        done(mrCancel);
        break;
    case 4:
        TypeKeys(QStringLiteral("\b"));
        break;
    default: {
        QString passed = text;
        // fill keeps the length, so "1234" is passed on as "****".
        if (kind == 21 && focusWidget() == EditPassword)
            passed.fill(u'*');
        if (m_saved.KeyEvent)
            m_saved.KeyEvent(passed, kind);
        break;
    }
    }
    return 0;
}

bool TGetAuthForm::TypeKeys(const QString &text)
{
    if (!isActiveWindow())
        activateWindow();
    auto *edit = qobject_cast<QLineEdit *>(focusWidget());
    if (!edit)
        return true;
    // Typed one by one so that a backspace acts in its place: "12\b3" in an empty field leaves
    // "13".
    for (const QChar c : text) {
        if (c == u'\b')
            edit->backspace();
        else
            edit->insert(QString(c));
    }
    return true;
}

void TGetAuthForm::ForwardKey(int key)
{
    // A macro that leads back here does not start another one.
    if (m_forwarding)
        return;
    m_forwarding = true;
    if (RetailKeyHooks().ExecuteKeyMacro)
        RetailKeyHooks().ExecuteKeyMacro(key, QString(), true);
    m_forwarding = false;
}

bool TGetAuthForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    const int key = event->key();
    // The approver types his code and password into the dialog itself: the sales
    // engine is waiting for this very answer and takes no key meanwhile.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focused == EditPassword || focused == BtnOk)
            BtnOkClick();
        else if (focused == EditCode || focused == ComboName)
            EditPassword->setFocus();
        else
            focusNextChild();
        return true;
    }
    if (key == Qt::Key_Escape) {
        done(mrCancel);
        return true;
    }
    const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left
                         || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
    if (editing || (!event->text().isEmpty() && event->text().at(0).isPrint()))
        return false;
    // Any other key (a programmed key of a POS keyboard) runs its macro.
    const int code = WindowsKeyCode(*event);
    // Queued so that the macro runs after this key event is finished; only the code is captured,
    // because the event may be gone by then.
    if (code != 0)
        QMetaObject::invokeMethod(this, [this, code] { ForwardKey(code); }, Qt::QueuedConnection);
    return true;
}
