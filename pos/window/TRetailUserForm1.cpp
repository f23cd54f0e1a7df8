/*
 * Runs the operator log-in as a dialog that sits between the engine and the sales window. Ask
 * builds the dialog and spins a local event loop until a result is set. Keys typed in it go
 * through ProcessKey to the engine, and the engine answers through EngineOverlay with requests for
 * HandleRequest and text for SendKeys. The engine's input mode, 10 for the user code and 11 for
 * the password, decides which edit is current, so focus changes and mode changes have to be kept
 * in step. StatePopped ends the log-in: the overlay is withdrawn first, then the dialog closes
 * with OK.
 */
#include "TRetailUserForm1.h"

#include "RetailKeyboard.h"

#include <pos/engine/RetailCodes.h>
#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailHost.h>
#include <pos/engine/T_Retail.h>

#include <core/ModalResult.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr quint8 UserMode = 10;
constexpr quint8 PasswordMode = 11;

// The log-in dialog open now: the engine asks for its operator prompt again
// while the dialog runs, and that must not open a second one.
QPointer<TRetailUserForm1> &OpenDialog()
{
    // The pointer empties itself when the dialog is destroyed, so Ask needs no clean-up to allow
    // the next log-in.
    static QPointer<TRetailUserForm1> open;
    return open;
}

} // namespace

// The dialog's requests, typed keys and password text stand in front of the
// sales window's while it lives.
class TRetailUserForm1::EngineOverlay final : public TRetailHostOverlay
{
public:
    EngineOverlay(T_Retail *engine, TRetailUserForm1 &form)
        : TRetailHostOverlay(engine)
        , m_form(form)
    {
    }
    bool Answers(RetailHostCall call) const override
    {
        // Calls outside these three are answered as the base overlay decides.
        return call == RetailHostCall::Command || call == RetailHostCall::SendKeys
               || call == RetailHostCall::PasswordText || TRetailHostOverlay::Answers(call);
    }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        return m_form.HandleRequest(text, code, line);
    }
    bool SendKeys(const QString &keys) override { return m_form.SendKeys(keys); }
    QString PasswordText() override { return m_form.EditPassword->text(); }

private:
    TRetailUserForm1 &m_form;
};

// Goes to the host below the overlay and not to the overlay itself, which would lead straight back
// into HandleRequest. Without an engine there is no overlay and the answer is 0.
qint32 TRetailUserForm1::PassOn(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    return m_overlay ? m_overlay->Below().Command(text, code, line) : 0;
}

TRetailUserForm1::TRetailUserForm1(T_Retail *engine, QWidget *parent)
    : TSelectUserForm(parent)
    , m_engine(engine)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    EditCode->installEventFilter(this);
    ComboName->installEventFilter(this);
    // Click connections from the base class to this object are dropped, because OkClicked calls
    // BtnOkClick itself and has to decide what follows it.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TRetailUserForm1::OkClicked);
    connect(ComboName, &QComboBox::activated, this, &TRetailUserForm1::UserChosen);
    if (m_engine) {
        m_overlay = std::make_unique<EngineOverlay>(m_engine, *this);
        m_saved = true;
        // The password's letters are typed into the edit as they are; the engine's
        // input follows as key codes, for its masked echo and its steps.
        connect(EditPassword, &QLineEdit::textChanged, this, [this](const QString &text) {
            // m_saved falls once the log-in is done, so later changes to the edit no longer touch
            // the engine's input.
            if (m_engine->CurrentInputMode() == PasswordMode && m_saved)
                m_engine->SetInputText(TextToKeyCodes(text));
        });
    }
    OpenDialog() = this;
}

TRetailUserForm1::~TRetailUserForm1()
{
    RestoreEngine();
}

// Runs from StatePopped and again from the destructor; m_saved makes the second call do nothing,
// and also covers a dialog built without an engine.
void TRetailUserForm1::RestoreEngine()
{
    if (!m_saved)
        return;
    m_saved = false;
    m_overlay->Withdraw();
}

// mrNone stands for "still running". The loop also ends when the window is hidden without a
// result, and the caller then gets mrNone, which Ask reports as -1. Waiting for events keeps the
// loop from spinning.
int TRetailUserForm1::ShowAndWait()
{
    setResult(mrNone);
    m_shown = true;
    show();
    while (result() == mrNone && isVisible())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result();
}

qint32 TRetailUserForm1::Ask(T_Retail *engine, QWidget *parent, const QString &userCode)
{
    // 0 tells a refused second prompt apart from the 1 and -1 of a finished one.
    if (OpenDialog())
        return 0;
    TRetailUserForm1 form(engine, parent);
    // The code and the focus are set while m_shown is still false, so the event filter does not
    // take this preparation for the operator leaving the code edit.
    form.EditCode->setText(userCode);
    if (engine && engine->CurrentInputMode() == UserMode)
        form.EditCode->setFocus();
    else
        form.EditPassword->setFocus();
    return form.ShowAndWait() == mrOk ? 1 : -1;
}

// PassOn's result is dropped on purpose of the constant answer: each path ends in 0, whether the
// dialog handled the request or the sales window did.
qint32 TRetailUserForm1::HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    using R = RetailRequest;
    switch (code) {
    case R::Enter:
    case R::Tab:
        FocusInput();
        break;
    case R::Cancel:
        done(mrCancel);
        break;
    case R::Clear:
        if (m_engine && m_engine->CurrentInputMode() == PasswordMode) {
            EditPassword->clear();
            EditPassword->setFocus();
            m_engine->SetInputText(QString());
            m_engine->ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
        } else {
            EditCode->clear();
            EditCode->setFocus();
            if (m_engine) {
                m_engine->SetInputText(QString());
                m_engine->ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
            }
        }
        break;
    case R::Backspace:
        SendKeys(QString(QChar(RetailKey::Backspace)));
        break;
    case R::UnlockPassword:
        // An empty text means the request is not for the password edit, and the sales window gets
        // it.
        if (!text.isEmpty()) {
            if (m_engine)
                m_engine->SetInputMode(PasswordMode);
            EditPassword->setFocus();
            m_shown = true;
            show();
        } else {
            PassOn(text, code, line);
        }
        break;
    case R::StatePopped:
        // A message or question shown inside the dialog ends, not the log-in.
        if (m_engine && m_engine->State() == RetailState::External) {
            PassOn(text, code, line);
            break;
        }
        // The overlay goes before the result is set. ShowAndWait returns only when its loop comes
        // round, and requests the engine makes until then must already reach the sales window.
        RestoreEngine();
        done(mrOk);
        break;
    default:
        PassOn(text, code, line);
        break;
    }
    return 0;
}

// Backspace travels inside the key string, so the text before it is inserted first and then
// shortened. For A, B, Backspace, C the edit gets the text of A and B, loses its last character
// and then gets the text of C. Keys that arrive while no line edit has the focus are dropped,
// still with true.
bool TRetailUserForm1::SendKeys(const QString &text)
{
    if (!isActiveWindow())
        activateWindow();
    auto *edit = qobject_cast<QLineEdit *>(focusWidget());
    if (!edit)
        return true;
    QString keys;
    for (const QChar c : text) {
        if (c.unicode() == RetailKey::Backspace) {
            edit->insert(KeyCodesToText(keys));
            keys.clear();
            edit->backspace();
        } else {
            keys.append(c);
        }
    }
    edit->insert(KeyCodesToText(keys));
    return true;
}

void TRetailUserForm1::FocusInput()
{
    if (!m_engine)
        return;
    if (m_engine->CurrentInputMode() == UserMode)
        EditCode->setFocus();
    else if (m_engine->CurrentInputMode() == PasswordMode)
        EditPassword->setFocus();
}

// m_insideKey stops a key run from starting another, and tells eventFilter that focus moved by the
// engine is not the operator's. The focus is set after the macro because Enter may have changed
// the input mode.
void TRetailUserForm1::ProcessKey(int windowsCode)
{
    if (m_insideKey || !m_engine)
        return;
    m_insideKey = true;
    m_engine->ExecuteKeyMacro(windowsCode, QString(), true);
    m_insideKey = false;
    if (windowsCode == RetailKey::Tab || windowsCode == RetailKey::Enter)
        FocusInput();
}

// False leaves the key to the password edit; true means it was taken here. Backspace in the
// password edit has no printable text, so it goes through the engine as a key code.
bool TRetailUserForm1::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // A password keeps its letters as typed: the sales keyboard's capitals are for codes.
    if (focused == EditPassword && !event->text().isEmpty() && event->text().at(0).isPrint())
        return false;
    int code = RetailKeyCode(*event);
    if (code == RetailKey::Tab || code == RetailKey::Enter)
        code = RetailKey::Enter;
    else if (code == RetailKey::Shift)
        m_shiftPressed = true;
    if (code != 0)
        QMetaObject::invokeMethod(this, [this, code] { ProcessKey(code); }, Qt::QueuedConnection);
    return true;
}

void TRetailUserForm1::AskPassword()
{
    // The engine is in password mode before the password edit takes the focus,
    // so that entering it is not taken as Enter.
    if (m_engine)
        m_engine->SetInputMode(PasswordMode);
    EditPassword->setFocus();
    if (!m_engine)
        return;
    m_engine->Request(RetailRequest::LoginByUserCode, EditCode->text());
    // The engine's input is emptied after the code is handed over, so the password starts from
    // nothing.
    m_engine->SetInputText(QString());
    m_engine->ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
}

void TRetailUserForm1::UserChosen()
{
    if (!m_engine)
        return;
    m_engine->Request(RetailRequest::LoginByUserCode, EditCode->text());
    // The Enter that follows must count as the end of the user step, even if the engine was
    // already waiting for a password.
    m_engine->SetInputMode(UserMode);
    ProcessKey(RetailKey::Enter);
    EditPassword->clear();
    EditPassword->setFocus();
}

void TRetailUserForm1::OkClicked()
{
    // The log-in dialog's own check first; the engine logs the operator in all the same.
    BtnOkClick();
    if (!m_engine)
        return;
    // In password mode the button acts as the Enter key of the sales keyboard; in other modes it
    // just returns the focus to the current edit.
    if (m_engine->CurrentInputMode() == PasswordMode)
        m_engine->ExecuteKeyMacro(0, QStringLiteral("[ENTER]"), true);
    else
        HandleRequest(QString(), RetailRequest::Enter);
}

// Turns mouse and focus moves into the steps the keyboard would make. Leaving a filled code edit
// asks for the password, but not when the focus left through a window switch or a popup, nor
// before the dialog is shown or after it has a result. Events still go on to the base filter.
bool TRetailUserForm1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && m_engine && (watched == EditCode || watched == EditPassword)) {
        QLineEdit *edit = watched == EditCode ? EditCode : EditPassword;
        const quint8 mode = watched == EditCode ? UserMode : PasswordMode;
        if (m_engine->CurrentInputMode() != mode && !m_insideKey) {
            // Entering the other edit is taken as Enter on the one the engine is on.
            QMetaObject::invokeMethod(
                this,
                [this, edit] {
                    ProcessKey(RetailKey::Enter);
                    edit->clear();
                    edit->setFocus();
                },
                Qt::QueuedConnection);
        }
    } else if (type == QEvent::FocusOut && watched == EditCode && !EditCode->text().isEmpty() && m_shown
               && result() == mrNone && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
               && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        AskPassword();
    } else if (type == QEvent::MouseButtonPress && watched == ComboName && m_shown && !EditCode->text().isEmpty()) {
        AskPassword();
    }
    return TSelectUserForm::eventFilter(watched, event);
}
