/*
 * Runs the modal dialogs of the till: questions and messages, text and password input, card entry,
 * list choice and the choice of a special function. While a dialog is open a takeover stands in
 * front of the engine's host, so the engine's requests and typed keys reach the dialog first. A
 * key pressed by the operator passes through an event filter to OwnKey, which by default runs the
 * engine's key macro; what the macro produces comes back as a request or as typed text. The static
 * functions show a dialog, wait for it and hand over its result only when it was confirmed.
 */
#include "RetailDialogs.h"

#include "RetailKeyboard.h"
#include "T_RetailForm.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailHost.h>
#include <pos/engine/T_Retail.h>

#include <documents/model/CreditCards.h>
#include <documents/model/MSR.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/datacontrols/dbgrid.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ui/MessageAnswerer.h>

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Takes over the engine's request channel and key typing and gives them back
// once: when released, at the latest when it ends. It stands in front of the
// engine's host as an overlay, so dialogs may end in any order: one that ends
// is taken out wherever it stands and never reached again. Without keys of its
// own, the engine types no keys while it holds them.
class TEngineTakeover final : public TRetailHostOverlay
{
public:
    using CommandFn = std::function<qint32(const QString &, RetailRequest, const TRetailRequestLine *)>;
    using KeysFn = std::function<bool(const QString &)>;

    // The overlay takes both handlers at once, and either may be empty: an empty one still holds
    // its channel but does nothing with what arrives.
    TEngineTakeover(T_Retail *engine, CommandFn command, KeysFn keys)
        : TRetailHostOverlay(engine)
        , m_own(std::move(command))
        , m_ownKeys(std::move(keys))
    {
    }
    ~TEngineTakeover() override { Release(); }

    // Gives the request channel back; the typed keys stay.
    void ReleaseCommand()
    {
        // The overlay must stay in place while the typed keys are held, so it is withdrawn here
        // only if those were given back before.
        m_commandHeld = false;
        if (!m_keysHeld)
            Withdraw();
    }
    // Gives the request channel and the typed keys back.
    void Release()
    {
        // Both flags are cleared before the overlay is withdrawn, so a call that still arrives
        // goes on to the host below. Runs once more from the destructor when a dialog has already
        // released it on closing.
        m_commandHeld = false;
        m_keysHeld = false;
        Withdraw();
    }
    // Sends a request past this dialog to the host below, whether or not the channel is held. A
    // dialog uses it for requests it has no case for.
    qint32 Saved(const QString &text, RetailRequest code, const TRetailRequestLine *line = nullptr) const
    {
        return Below().Command(text, code, line);
    }

    // Tells which calls this overlay can serve: for a held channel that depends on having a
    // handler, for any other call the base class decides.
    bool Answers(RetailHostCall call) const override
    {
        if (call == RetailHostCall::Command && m_commandHeld)
            return bool(m_own);
        if (call == RetailHostCall::SendKeys && m_keysHeld)
            return bool(m_ownKeys);
        return TRetailHostOverlay::Answers(call);
    }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        if (!m_commandHeld)
            return Below().Command(text, code, line);
        // The running handler stays alive while it runs, even when it gives the channel back.
        const CommandFn own = m_own;
        // A held channel without a handler answers 0 and passes nothing on to the host below.
        return own ? own(text, code, line) : 0;
    }
    bool SendKeys(const QString &keys) override
    {
        if (!m_keysHeld)
            return Below().SendKeys(keys);
        // Copied for the same reason as in Command: a typed key may close the dialog that owns the
        // handler.
        const KeysFn own = m_ownKeys;
        return own ? own(keys) : false;
    }

private:
    CommandFn m_own;
    KeysFn m_ownKeys;
    // Both channels are held from construction. The flags only ever go from true to false, so a
    // channel given back is not taken again by the same object.
    bool m_commandHeld = true;
    bool m_keysHeld = true;
};

namespace {

// A read-only grid chosen from by whole rows.
void SetUpChooserGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
}

// Shared by the question and the message. An installed answerer is asked first, and only without
// its answer is a window built and shown. The result is that of the button clicked, and any other
// way of closing counts as Cancel.
int RunBox(T_Retail *engine, const QString &text, const QString &suffix, MessageIcon icon, bool question,
           int defaultResult)
{
    MessageRequest request;
    request.routine = question ? MessageRoutine::AskQuestion : MessageRoutine::ShowMessageKind;
    request.icon = icon;
    request.caption = MessageCaption(suffix);
    request.text = text;
    request.buttons = question ? QList<int>{mrYes, mrNo, mrCancel} : QList<int>{mrOk};
    request.defaultButton = defaultResult;
    if (const std::optional<int> answer = MessageAnswerer::answer(request))
        return *answer;
    // Comes after the answerer had its chance and before any widget is made.
    MessageAnswerer::failIfNonInteractive(request);
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&box);
    auto *label = new QLabel(text, &box);
    // Text wider than 400 pixels is wrapped in a label at least 400 wide; shorter text stays on
    // one line in a label at least 280 wide. A text of 300 pixels therefore is not wrapped, one of
    // 900 is.
    label->setWordWrap(label->fontMetrics().horizontalAdvance(text) > 400);
    label->setMinimumWidth(label->wordWrap() ? 400 : 280);
    label->setMinimumHeight(51);
    layout->addWidget(label);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QList<QPushButton *> list;
    // Each button closes the box with its own result. The one that matches defaultResult takes the
    // focus, which makes it the button an Enter request clicks.
    auto add = [&](const QString &caption, int result) {
        auto *button = new QPushButton(caption, &box);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
        buttons->addWidget(button);
        if (result == defaultResult)
            button->setFocus();
        list << button;
    };
    if (question) {
        add(QCoreApplication::translate("RetailDialogs", "Ναι"), mrYes);
        add(QCoreApplication::translate("RetailDialogs", "Οχι"), mrNo);
        add(QCoreApplication::translate("RetailDialogs", "Ακυρο"), mrCancel);
    } else {
        add(QStringLiteral("OK"), mrOk);
    }
    // Declared after the box, so it is destroyed before it and its handler cannot reach a box that
    // is gone. Requests other than the four handled here are answered with 0 and go no further, so
    // nothing else happens in the till while the box waits. The empty key handler drops keys the
    // engine types.
    const TEngineTakeover takeover(
        engine,
        [&box](const QString &, RetailRequest code, const TRetailRequestLine *) -> qint32 {
            if (code == RetailRequest::Enter || code == RetailRequest::Tab) {
                if (auto *button = qobject_cast<QPushButton *>(box.focusWidget()))
                    button->click();
            } else if (code == RetailRequest::Cancel || code == RetailRequest::StatePopped) {
                box.done(mrCancel);
            }
            return 0;
        },
        nullptr);
    // Sounds before exec, which does not return until the box is closed.
    RetailTonePlayer()(800, 200);
    const int result = box.exec();
    // Escape and the window's close button end with QDialog::Rejected, which callers would not
    // know as one of the button results.
    return result == QDialog::Rejected ? mrCancel : result;
}

T_Retail *CurrentEngine()
{
    return RetailEngine();
}

} // namespace

int RetailAskYesNo(const QString &text, const QString &suffix, int defaultResult)
{
    return RunBox(CurrentEngine(), text, suffix, MessageIcon::Question, true, defaultResult);
}

int RetailShowMessage(T_Retail *engine, const QString &text, const QString &suffix, MessageIcon icon)
{
    return RunBox(engine, text, suffix, icon, false, mrOk);
}

// Keeps the takeover class out of the header; the form holds it through a plain pointer and
// deletes it in its destructor.
struct TRetailBaseForm::Saved
{
    std::unique_ptr<TEngineTakeover> takeover;
};

// Builds the common frame, an area for rows above and the confirm button below, then takes over
// the engine's channels. Derived forms add their rows afterwards in their own constructors.
TRetailBaseForm::TRetailBaseForm(T_Retail *engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
    , m_saved(new Saved)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(400, 200);
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    layout->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_ok = new QPushButton(tr("Αποδοχή"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
    // The handlers call the virtual Request and EngineKeys, so a derived dialog changes what
    // happens by overriding those and needs no takeover of its own.
    m_saved->takeover = std::make_unique<TEngineTakeover>(
        m_engine,
        [this](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
            // No dialog has a case of its own for a request that carries a sale line.
            return line ? m_saved->takeover->Saved(text, code, line) : Request(text, qint32(code));
        },
        [this](const QString &keys) { return EngineKeys(keys); });
    // Installed on the application, not on the dialog, because key events go to the focused child;
    // this way the filter sees them before the child does.
    qApp->installEventFilter(this);
}

TRetailBaseForm::~TRetailBaseForm()
{
    // The filter goes first, so no key reaches the form while it is being taken apart. Deleting
    // m_saved then releases the takeover if done has not done so.
    qApp->removeEventFilter(this);
    delete m_saved;
}

void TRetailBaseForm::done(int result)
{
    // A closed dialog gives the channels back at once, not when it is deleted:
    // a dialog of the same kind may open before this one is gone.
    m_saved->takeover->Release();
    QDialog::done(result);
}

bool TRetailBaseForm::EngineKeys(const QString &keys)
{
    return TypeKeys(keys);
}

void TRetailBaseForm::GiveBackRequests()
{
    m_saved->takeover->ReleaseCommand();
}

void TRetailBaseForm::AddRow(const QString &label, QWidget *field)
{
    m_form->addRow(label, field);
}

// Enter and Tab step through the controls and confirm only from the confirm button, so a form with
// two fields needs an Enter on each before the one that accepts. Codes without a case here go to
// the host below.
qint32 TRetailBaseForm::Request(const QString &text, qint32 code)
{
    switch (RetailRequest(code)) {
    case RetailRequest::Enter:
    case RetailRequest::Tab:
        if (focusWidget() == m_ok)
            accept();
        else
            focusNextChild();
        return 0;
    case RetailRequest::Cancel:
    case RetailRequest::StatePopped:
        reject();
        return 0;
    case RetailRequest::Backspace:
        if (QWidget *target = focusWidget()) {
            // Posted, not sent, so the control handles the key after this request has returned to
            // the engine. The event queue owns and deletes posted events, hence the new.
            QCoreApplication::postEvent(target, new TRetailTypedKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, {}));
            QCoreApplication::postEvent(target, new TRetailTypedKeyEvent(QEvent::KeyRelease, Qt::Key_Backspace, {}));
        }
        return 0;
    default:
        return m_saved->takeover->Saved(text, RetailRequest(code));
    }
}

bool TRetailBaseForm::TypeKeys(const QString &keys)
{
    // The target is chosen once, so the whole string goes to the control that had the focus at the
    // start, even if a key moves the focus.
    QWidget *target = focusWidget() ? focusWidget() : this;
    bool shift = false;
    for (const QChar c : keys) {
        // Shift is a prefix that counts for the next key only and types nothing by itself. The
        // codes Shift, A, B give two events: A with the Shift modifier, then B without.
        if (c.unicode() == RetailKey::Shift) {
            shift = true;
            continue;
        }
        const QString text = KeyCodesToText(shift ? QString(QChar(RetailKey::Shift)) + c : QString(c));
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        TRetailTypedKeyEvent typed(QEvent::KeyPress, 0, modifiers, text);
        QCoreApplication::sendEvent(target, &typed);
        shift = false;
    }
    return true;
}

// Runs the key through the engine's key table. A key that arrives while an earlier macro is still
// running is swallowed, because a macro may itself process events and would otherwise start a
// second one inside the first. The result is true in every case.
bool TRetailBaseForm::OwnKey(int windowsCode)
{
    if (!m_engine || m_running)
        return true;
    m_running = true;
    // Clears the flag on every way out, an exception included; a flag left set would make the
    // dialog deaf to keys.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_running};
    m_engine->ExecuteKeyMacro(windowsCode, QString(), true);
    return true;
}

bool TRetailBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    // A null result means the event is not a key for this dialog to handle, and it goes on its
    // normal way.
    const QKeyEvent *key = WindowKeyEvent(watched, event, this);
    if (!key)
        return false;
    if (key->type() == QEvent::KeyPress) {
        // Tab is treated as Enter, so both run the same macro. A key with code 0 has no place in
        // the key table and is dropped.
        int code = RetailKeyCode(*key);
        if (code == RetailKey::Tab)
            code = RetailKey::Enter;
        if (code != 0)
            OwnKey(code);
    }
    // Key releases are swallowed too, so the control does not get half of a key whose press was
    // taken here.
    return true;
}

TRetailInputDataForm::TRetailInputDataForm(T_Retail *engine, QWidget *parent, const QString &caption,
                                           const QString &label, const QString &information)
    : TRetailBaseForm(engine, parent)
    , m_edit(new QLineEdit(this))
{
    setWindowTitle(caption);
    AddRow(QString(), new QLabel(information, this));
    AddRow(label, m_edit);
    m_edit->setFocus();
}

qint32 TRetailInputDataForm::Request(const QString &text, qint32 code)
{
    // With a single field there is nothing to step to, so Enter confirms from the line itself. Tab
    // keeps the base behaviour and moves the focus.
    if (RetailRequest(code) == RetailRequest::Enter) {
        accept();
        return 0;
    }
    return TRetailBaseForm::Request(text, code);
}

// The text passed in is the starting value and is replaced only on confirmation; after a cancel
// the caller still has what it passed.
bool TRetailInputDataForm::Ask(T_Retail *engine, QWidget *parent, const QString &caption, const QString &label,
                               const QString &information, QString &text)
{
    TRetailInputDataForm form(engine, parent, caption, label, information);
    form.m_edit->setText(text);
    if (form.exec() != QDialog::Accepted)
        return false;
    text = form.m_edit->text();
    return true;
}

bool TRetailInputDataForm::AskCode(T_Retail *engine, QWidget *parent, const QString &caption, const QString &label,
                                   const QString &information, QString &text)
{
    TRetailInputDataForm form(engine, parent, caption, label, information);
    form.m_codeAsTyped = true;
    form.m_edit->setText(text);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Unlike Ask, blanks around the code are cut off, so a code of blanks only comes back empty
    // and still counts as confirmed.
    text = form.m_edit->text().trimmed();
    return true;
}

namespace {

// A modifier pressed on its own (Shift, Ctrl, Alt, a layout's switch): it only
// modifies the next key.
bool IsModifierKey(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// A key that writes or edits the text of a line (with Shift for capitals and selection),
// and a modifier pressed on its own, which is the edit's too.
bool CouponEditKey(const QKeyEvent &key)
{
    if (IsModifierKey(key))
        return true;
    // The keypad flag and Shift do not count as modifiers here, so keypad digits and capitals pass
    // as ordinary characters.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // The edit shortcuts must be tested before the modifier check below, which turns away keys
    // held with Ctrl. Ctrl+V passes here as Paste, while Ctrl+P matches nothing and is refused.
    for (const QKeySequence::StandardKey edit : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Paste,
                                                 QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(edit))
            return true;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
        return false;
    default:
        // Whatever types a printable character belongs to the line. A function key has no text, so
        // it is left to the engine.
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

} // namespace

bool TRetailInputDataForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride ahead of the key press, so it has to follow the same path. All
    // three types carry a QKeyEvent, which makes the cast below valid.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
        || event->type() == QEvent::ShortcutOverride;
    if (m_codeAsTyped && key) {
        const auto &pressed = *static_cast<const QKeyEvent *>(event);
        // Returning false lets the event reach the line edit directly, without the key table.
        if (watched == m_edit && CouponEditKey(pressed))
            return false;
        // A modifier the box passed on (it types nothing) goes no further: the till
        // would take it for a key of its own and type it into the box.
        if (IsModifierKey(pressed) && WindowKeyEvent(watched, event, this))
            return true;
    }
    return TRetailBaseForm::eventFilter(watched, event);
}

TRetailUnLockForm::TRetailUnLockForm(T_Retail *engine, QWidget *parent, const QString &code, const QString &name)
    : TRetailBaseForm(engine, parent)
    , m_password(new QLineEdit(this))
{
    setWindowTitle(tr("Απασφάλιση Ταμείου"));
    AddRow(tr("Χειριστής"), new QLabel(code + QStringLiteral("  ") + name, this));
    m_password->setEchoMode(QLineEdit::Password);
    AddRow(tr("Κλειδί"), m_password);
    m_password->setFocus();
}

// Enter in the password field moves on as in the base form, and the confirm button accepts. The
// password is written to the caller's string only on confirmation, and the field is emptied right
// after.
bool TRetailUnLockForm::Ask(T_Retail *engine, QWidget *parent, const QString &code, const QString &name,
                            QString &password)
{
    TRetailUnLockForm form(engine, parent, code, name);
    if (form.exec() != QDialog::Accepted)
        return false;
    password = form.m_password->text();
    form.m_password->clear();
    return true;
}

// The three fields hold at most 19 characters each, the same limit that is used when a card is
// read and when the result is stored in the payment line.
TRetailCCardForm::TRetailCCardForm(T_Retail *engine, QWidget *parent)
    : TRetailBaseForm(engine, parent)
    , m_number(new QLineEdit(this))
    , m_holder(new QLineEdit(this))
    , m_expiryText(new QLineEdit(this))
    , m_timer(new QTimer(this))
{
    setWindowTitle(tr("Πιστωτική Κάρτα"));
    m_number->setMaxLength(19);
    m_holder->setMaxLength(19);
    m_expiryText->setMaxLength(19);
    AddRow(tr("Αριθμός"), m_number);
    AddRow(tr("Κάτοχος"), m_holder);
    AddRow(tr("Λήξη"), m_expiryText);
    // Expiry is judged against this date, read once when the dialog opens. It is a public field,
    // so a caller can set another before checking.
    WorkingDate = GetWorkingDate().date();
    // Single shot and restarted by each key, so it fires 55 ms after the last one. Keys at 0, 20
    // and 40 ms are read together at 95 ms; keys at 0 and 200 ms are read separately, at 55 and
    // 255 ms.
    m_timer->setInterval(55);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TRetailCCardForm::ReadTracks);
    connect(m_expiryText, &QLineEdit::editingFinished, this, [this] { AcceptTypedExpiry(); });
    ShowRefusal = [this](const QString &text, const QString &) {
        RetailShowMessage(nullptr, text, QString(), MessageIcon::Error);
    };
    m_number->setFocus();
}

TRetailCCardForm::~TRetailCCardForm()
{
    m_track.fill(u'0');
    m_track.clear();
}

// The message is kept before it is shown, so LastMessage holds the last refusal even when
// ShowRefusal has been emptied.
void TRetailCCardForm::Refuse(const QString &text, const QString &line)
{
    m_lastMessage = text;
    if (ShowRefusal)
        ShowRefusal(text, line);
}

// Keys here go into the buffer and not through the engine's key table, since one key alone does
// not tell a swipe from typing. Enter is stored as a carriage return, the mark ReadTracks looks
// for; Tab arrives as Enter from the event filter.
bool TRetailCCardForm::OwnKey(int windowsCode)
{
    QString text = KeyCodesToText(QString(QChar(windowsCode)));
    if (windowsCode == RetailKey::Enter)
        text = QStringLiteral("\r");
    AddTrackText(text);
    return true;
}

void TRetailCCardForm::AddTrackText(const QString &text)
{
    m_track += text;
    m_timer->start();
}

// Decides what the gathered keys were. If the reader finds either track, they fill the card
// fields; otherwise they are replayed as typing into the focused control.
void TRetailCCardForm::ReadTracks()
{
    m_timer->stop();
    // The text is taken out of the buffer before it is handled, so a key that comes later starts a
    // new read instead of being added to this one.
    const QString gathered = m_track;
    m_track.fill(u'0');
    m_track.clear();
    TMSR reader;
    reader.SetTrackData(gathered);
    const bool tracks = !reader.Track1().isEmpty() || !reader.Track2().isEmpty();
    if (tracks) {
        // A card without an expiry date is refused as a whole, and the fields keep what they had.
        if (!reader.HasExpiryDate()) {
            Refuse(tr("Μη επιτρεπτή κάρτα "), tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΚΑΡΤΑ"));
        } else {
            m_number->setText(reader.GetCardNumber().left(19));
            m_holder->setText(reader.GetCardHolder().left(19));
            m_expiry = reader.GetExpiryDate();
            m_expiryText->setText(m_expiry.toString(QStringLiteral("MM/yy")));
            // With a good card the focus goes to the confirm button, so the next Enter accepts
            // without passing through the fields.
            if (CheckCard())
                OkButton()->setFocus();
        }
        reader.SetTrackData(QString());
        return;
    }
    // Ordinary typing: each key into the focused control, Enter presses the focused button.
    QWidget *target = focusWidget() ? focusWidget() : this;
    for (const QChar c : gathered) {
        if (c == u'\r') {
            if (auto *button = qobject_cast<QPushButton *>(target))
                button->click();
            else
                focusNextChild();
            // Enter has moved the focus, so the characters after it must go to the new control.
            target = focusWidget() ? focusWidget() : this;
            continue;
        }
        TRetailTypedKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &typed);
    }
}

// An empty field gives false without a message. A date that is accepted is stored and written back
// in full, with day and four-digit year.
bool TRetailCCardForm::AcceptTypedExpiry()
{
    const QString typed = m_expiryText->text();
    if (typed.isEmpty())
        return false;
    const TTypedExpiry parsed = ParseTypedExpiry(typed);
    if (parsed.Result != TTypedExpiry::Date) {
        Refuse(tr("Μή αποδεκτή ημερομηνία"), tr("ΜΗ ΑΠΟΔΕΚΤΗ ΗΜΕΡΟΜΗΝΙΑ"));
        // Both the stored date and the text are cleared, so CheckCard cannot accept an earlier
        // date after this refusal.
        m_expiry = QDate();
        m_expiryText->clear();
        return false;
    }
    if (IsCardExpired(parsed.Value, WorkingDate)) {
        Refuse(tr("Η πιστωτική κάρτα έχει λήξει"), tr("H ΚΑΡΤΑ ΕΧΕΙ ΛΗΞΕΙ"));
        m_expiry = QDate();
        m_expiryText->clear();
        return false;
    }
    m_expiry = parsed.Value;
    m_expiryText->setText(m_expiry.toString(QStringLiteral("dd/MM/yyyy")));
    return true;
}

// The last test before the dialog may close with a card. A missing number or expiry fails
// silently, an expired card shows the message.
bool TRetailCCardForm::CheckCard()
{
    if (m_number->text().trimmed().isEmpty())
        return false;
    if (!m_expiry.isValid())
        return false;
    if (IsCardExpired(m_expiry, WorkingDate)) {
        Refuse(tr("Η πιστωτική κάρτα έχει λήξει"), tr("H ΚΑΡΤΑ ΕΧΕΙ ΛΗΞΕΙ"));
        return false;
    }
    return true;
}

QString TRetailCCardForm::MaskedNumber() const
{
    return MaskCardNumber(m_number->text().trimmed());
}

QString TRetailCCardForm::Holder() const
{
    return m_holder->text();
}

// Accepting is conditional. An expiry that was typed but not yet taken over is read first, and if
// the card then fails the check the function returns without closing, so the dialog stays open and
// keeps the engine's channels. Cancelling skips the checks.
void TRetailCCardForm::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!m_expiry.isValid() && !m_expiryText->text().isEmpty())
            AcceptTypedExpiry();
        if (!CheckCard())
            return;
    }
    TRetailBaseForm::done(result);
}

// Fills the payment line only on confirmation, with the masked number, the holder and an empty
// expiry. The full number and the expiry are then cleared from their fields.
bool TRetailCCardForm::Ask(T_Retail *engine, QWidget *parent, TPayLineRec &line)
{
    TRetailCCardForm form(engine, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    line.CardNo.setText(form.MaskedNumber().left(19));
    line.CardName.setText(form.Holder().left(19));
    line.CardExpiry.setText(QString());
    form.m_number->clear();
    form.m_expiryText->clear();
    return true;
}

T_RetListForm::T_RetListForm(T_Retail *engine, QWidget *parent, const QString &caption, const QStringList &titles,
                             const QList<QStringList> &rows)
    : TRetailBaseForm(engine, parent)
    , m_grid(new QTableWidget(int(rows.size()), int(titles.size()), this))
{
    setWindowTitle(caption);
    m_view = m_grid;
    m_grid->setHorizontalHeaderLabels(titles);
    // A row may be shorter or longer than the titles: missing cells stay empty and extra ones are
    // left out. With three titles, a row of five texts shows its first three.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < titles.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    m_grid->resizeColumnsToContents();
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    placeView();
}

// The dataset is used by reference and must outlive the form. It is put on its first row before
// the grid is attached. m_grid stays null in this form, so the shared code works through m_view.
T_RetListForm::T_RetListForm(T_Retail *engine, QWidget *parent, const QString &caption, TDataSet &rows,
                             const QList<TColumn> &columns)
    : TRetailBaseForm(engine, parent)
    , m_source(new TDataSource(this))
{
    setWindowTitle(caption);
    rows.First();
    m_source->SetDataSet(&rows);
    auto *grid = new TDBGrid(this);
    grid->SetReadOnly(true);
    grid->SetDataSource(m_source);
    const int character = grid->fontMetrics().averageCharWidth();
    // Widths are given in characters and turned into pixels of the grid's font: 10 characters at
    // an average of 7 pixels make 70.
    for (const TColumn &column : columns)
        grid->AddColumn(column.FieldName, column.Title, column.Characters * character);
    m_view = grid;
    placeView();
}

// The part both constructors share; m_view must be set before it is called.
void T_RetListForm::placeView()
{
    SetUpChooserGrid(m_view);
    m_view->horizontalHeader()->setStretchLastSection(true);
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);
    m_view->setMinimumHeight(300);
    AddRow(QString(), m_view);
    resize(640, 400);
    m_view->setFocus();
}

int T_RetListForm::CurrentRow() const
{
    return m_view->model()->rowCount() > 0 ? m_view->currentIndex().row() : -1;
}

qint32 T_RetListForm::Request(const QString &text, qint32 code)
{
    // Moves the cursor and keeps it inside the grid: Up on row 0 stays there, and Down on row 4 of
    // 5 stays too unless more rows can be read. Without a current cell the row is -1, so Down
    // lands on row 0. The inner max keeps the upper bound from falling below 0 in an empty grid,
    // which std::clamp does not allow.
    const auto move = [this](int rows, int columns) {
        QAbstractItemModel *model = m_view->model();
        const QModelIndex current = m_view->currentIndex();
        // Moving down past the rows read so far reads the next ones.
        if (rows > 0 && current.row() + rows >= model->rowCount() && model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        const int row = std::clamp(current.row() + rows, 0, std::max(0, model->rowCount() - 1));
        const int column = std::clamp(std::max(0, current.column()) + columns, 0, std::max(0, model->columnCount() - 1));
        if (model->rowCount() > 0)
            m_view->setCurrentIndex(model->index(row, column));
        return 0;
    };
    switch (RetailRequest(code)) {
    case RetailRequest::Enter:
    // Enter chooses at once, without first stepping to the confirm button as the base form does.
    case RetailRequest::Tab:
        accept();
        return 0;
    case RetailRequest::Cancel:
    case RetailRequest::Clear:
        reject();
        return 0;
    // Ignored here, where the base form would close the dialog.
    case RetailRequest::StatePopped:
        return 0;
    case RetailRequest::Left:
        return move(0, -1);
    case RetailRequest::Right:
        return move(0, 1);
    case RetailRequest::Up:
        return move(-1, 0);
    case RetailRequest::Down:
        return move(1, 0);
    default:
        return TRetailBaseForm::Request(text, code);
    }
}

bool T_RetListForm::run(int fontSize)
{
    if (fontSize > 0) {
        QFont font = this->font();
        font.setPointSize(fontSize);
        setFont(font);
    }
    return exec() == QDialog::Accepted;
}

int T_RetListForm::Choose(T_Retail *engine, QWidget *parent, const QString &caption, const QStringList &titles,
                          const QList<QStringList> &rows, int fontSize)
{
    T_RetListForm form(engine, parent, caption, titles, rows);
    // Confirming an empty list also gives -1, so the caller cannot tell it from a cancel.
    return form.run(fontSize) ? form.CurrentRow() : -1;
}

bool T_RetListForm::ChooseRow(T_Retail *engine, QWidget *parent, const QString &caption, TDataSet &rows,
                              const QList<TColumn> &columns, int fontSize)
{
    T_RetListForm form(engine, parent, caption, rows, columns);
    // Being confirmed is not enough: with no current row there is nothing chosen, and the result
    // is false.
    return form.run(fontSize) && form.CurrentRow() >= 0;
}

QList<TRetailFunctionRow> OfferedFunctions(const T_Retail &engine)
{
    QList<TRetailFunctionRow> rows;
    qint32 number = 0;
    for (const TRetailRight &right : engine.Settings().Rights) {
        // Counted before the test, so functions that are not offered still use up their number. If
        // the second of three is not offered, the rows get 1 and 3, and an Id names the same
        // function in every situation.
        ++number;
        if (engine.FunctionOffered(right))
            rows.append({ number, right.FnCode, right.Description });
    }
    return rows;
}

TRetailFunction::TRetailFunction(T_Retail *engine, QWidget *parent, const QList<TRetailFunctionRow> &rows)
    : TRetailBaseForm(engine, parent)
    , m_rows(rows)
    , m_grid(new QTableWidget(int(rows.size()), 3, this))
    , m_code(new QLineEdit(this))
{
    setWindowTitle(tr("Ειδικές Λειτουργίες"));
    // The row's number, then the function's code and task as the functions' window names them.
    m_grid->setHorizontalHeaderLabels({tr("α/α"), tr("Κωδικός"), tr("Εργασία")});
    SetUpChooserGrid(m_grid);
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].Id)));
        m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].Code));
        m_grid->setItem(r, 2, new QTableWidgetItem(rows[r].Desc));
    }
    m_grid->resizeColumnsToContents();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumHeight(300);
    // Connected before the first cell is made current below, so the edit starts with the first
    // row's code. The range check covers the row of -1 given when no cell is current.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows.size())
            m_code->setText(m_rows[row].Code);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    AddRow(tr("Επιλογή"), m_code);
    AddRow(QString(), m_grid);
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    const int half = parent ? parent->height() / 2 : 0;
    // Room for the first two columns plus 370 pixels, at least 480, and half the parent's height,
    // at least 420. Columns of 50 and 80 give a width of 500; a parent 1080 high gives 540, one
    // 768 high gives 420.
    resize(std::max(480, m_grid->columnWidth(0) + m_grid->columnWidth(1) + 300 + 70), std::max(420, half));
    m_code->setFocus();
}

// The code must match exactly; if two rows have the same code, the first one counts.
qint32 TRetailFunction::ChosenId() const
{
    for (const TRetailFunctionRow &row : m_rows)
        if (row.Code == m_code->text())
            return row.Id;
    return -1;
}

qint32 TRetailFunction::Request(const QString &text, qint32 code)
{
    switch (RetailRequest(code)) {
    case RetailRequest::Enter:
    case RetailRequest::Tab:
    case RetailRequest::Function:
        // The code is checked only while the edit has the focus. From the grid or the button the
        // dialog accepts as it stands.
        if (focusWidget() != m_code || ChosenId() >= 0) {
            accept();
        } else {
            m_code->clear();
            m_code->setFocus();
        }
        return 0;
    case RetailRequest::Up:
    case RetailRequest::Down:
        // The focus moves to the grid, so a following Enter accepts the row. Changing the current
        // cell also puts its code into the edit.
        m_grid->setFocus();
        // An empty grid would give std::clamp an upper bound of -1, below its lower one.
        if (m_grid->rowCount() > 0) {
            const int step = RetailRequest(code) == RetailRequest::Up ? -1 : 1;
            m_grid->setCurrentCell(std::clamp(m_grid->currentRow() + step, 0, m_grid->rowCount() - 1), 0);
        }
        return 0;
    default:
        return TRetailBaseForm::Request(text, code);
    }
}

qint32 TRetailFunction::Choose(T_Retail *engine, QWidget *parent, const QList<TRetailFunctionRow> &rows)
{
    TRetailFunction form(engine, parent, rows);
    if (form.exec() != QDialog::Accepted)
        return -1;
    // The Id is looked up from the edit, not from the grid's cursor, so a dialog confirmed with an
    // unknown code also gives -1.
    return form.ChosenId();
}
