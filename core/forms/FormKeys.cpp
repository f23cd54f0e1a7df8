/*
 * Gives the window bases the first look at key presses and applies their Enter, Tab, Backspace and
 * keypad rules. An application-wide filter finds the form around the focused widget and calls its
 * CMChildKey, then FormKeyDown; HandleChildKey holds the rules a form can apply there. A rule that
 * swaps keys sends the replacement, which passes through the same filter again. The shared flag
 * KeyResent marks that keystroke: it is set before sending and cleared when the key arrives, so
 * the rules neither loop nor skip a later key. FindDataControl tells which data-aware control a
 * nested editor belongs to, and the rules branch on its kind.
 */
#include "FormKeys.h"

#include "DataControl.h"
#include "FormOptions.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/EAbort.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

TKeyPreviewForm *formOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // The form test precedes the window test because a form can itself be a window, as a
        // dialog is.
        if (auto *form = dynamic_cast<TKeyPreviewForm *>(w))
            return form;
        // Stopping here keeps keys typed in a separate window from reaching the form that is
        // merely its parent.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

class FormKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // The filter sees the events of the whole application, including objects that are no
        // widgets, for which the cast below would be invalid.
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(receiver);
        // A key travels up the parents when a control ignores it; the base sees
        // it once, on its way to the focused control.
        QWidget *focus = QApplication::focusWidget();
        // With no focus widget the key is taken at the window itself, so it is still seen once.
        if (focus ? widget != focus : !widget->isWindow())
            return false;
        TKeyPreviewForm *form = formOf(widget);
        if (!form)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        try {
            return form->CMChildKey(key, widget) || form->FormKeyDown(key);
        } catch (const EAbort &) {
            // An aborted action counts as handled, so the control does not act on the key as well.
            return true;
        }
    }
};

bool isMemo(QWidget *focused, const TDataControl *control)
{
    return qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused)
        || (control && control->DataControlKind() == TDataControl::DbMemo);
}

// Only the focused widget itself is examined; one that is neither kind of text editor counts as
// unmodified.
bool memoModified(QWidget *focused)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        return plain->document()->isModified();
    if (auto *rich = qobject_cast<QTextEdit *>(focused))
        return rich->document()->isModified();
    return false;
}

bool isFloatField(const TField *field)
{
    // A null field gives false, so callers can pass a control's field unchecked.
    return field
        && (field->DataType() == ftFloat || field->DataType() == ftCurrency || field->DataType() == ftBCD);
}

void startEdit(TDataSet *dataSet)
{
    if (dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
}

// The key fields behind a look-up field get Null.
void clearLookupKeyFields(TField &field)
{
    TDataSet *dataSet = field.DataSet();
    // "A; B;" gives the names "A" and "B": the empty last part is skipped and the blank is trimmed
    // below.
    const QStringList names = field.KeyFields().split(u';', Qt::SkipEmptyParts);
    for (const QString &name : names)
        dataSet->FieldByName(name.trimmed()).Clear();
}

// Backspace in an MDI window: empties the key behind a look-up.
void clearLookupKey(TDataControl *control, QWidget *focused)
{
    try {
        const TDataControl::TKind kind = control ? control->DataControlKind() : TDataControl::DbEdit;
        if (control && (kind == TDataControl::DbLookupCombo || kind == TDataControl::DbGrid)) {
            TField *field = control->DataControlField();
            if (!field)
                return;
            // The dataset has to be in edit or insert before a field is cleared. In a grid cell
            // that is no look-up, this is all that happens here, and Backspace then does its
            // normal work.
            startEdit(field->DataSet());
            if (field->FieldKind() == fkLookup)
                clearLookupKeyFields(*field);
            else if (kind == TDataControl::DbLookupCombo)
                field->Clear();
        } else {
            auto *combo = qobject_cast<QComboBox *>(focused);
            // In an editable combo box the focus is on the inner line edit, so the parent is tried
            // too.
            if (!combo && focused->parentWidget())
                combo = qobject_cast<QComboBox *>(focused->parentWidget());
            if (combo)
                combo->setCurrentIndex(-1);
        }
    } catch (const std::exception &) {
        // A dataset that cannot be edited keeps its value; the key goes on.
    }
}

// Enter re-sent as Tab: a memo would type the Tab, so there the focus moves directly.
void resendTab(QWidget *focused)
{
    if (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused)) {
        // No key is sent on this path, so nothing would arrive to clear the flag.
        KeyResent = false;
        FocusNextControl(focused);
        return;
    }
    // The Tab passes through the filter before this call returns; handleTabOrEnter then finds
    // KeyResent set, clears it and lets the Tab through.
    SendKeyNow(focused, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
}

void resendListKey(QWidget *focused)
{
    // Alt+Down is the key that opens a combo box's list. Its modifier keeps it out of the Tab and
    // Enter rules.
    SendKeyNow(focused, Qt::Key_Down, Qt::AltModifier);
}

bool handleTabOrEnter(TKeyRules rules, bool isTab, QWidget *focused, TDataControl *control)
{
    const bool memo = isMemo(focused, control);
    const bool button = qobject_cast<QAbstractButton *>(focused) != nullptr;
    bool allowed = false;
    // In a dialog an unmodified memo takes part whatever KeyboardMap says; once modified, it keeps
    // Tab and Enter for itself. Elsewhere KeyboardMap decides, and in MDI windows memos never take
    // part. Buttons are left out under both rules, so Enter and Tab keep their normal meaning
    // there.
    if (rules == TKeyRules::Modal)
        allowed = !button && (memo ? !memoModified(focused) : KeyboardMap);
    else
        allowed = KeyboardMap && !memo && !button;
    // A re-sent key ends here. Enter in a plain edit sends a Tab, which comes back into this
    // function with KeyResent set and goes on unchanged.
    if (!allowed || KeyResent) {
        KeyResent = false;
        return false;
    }

    const TDataControl::TKind kind = control ? control->DataControlKind() : TDataControl::DbEdit;
    bool handled = false;
    if (control && kind == TDataControl::DbGrid) {
        const TField *field = control->DataControlField();
        // A cell whose editor is a plain text box (a code looked up when it is taken) has no
        // list to open: Tab there takes the cell and walks on.
        const bool textEditor =
            qobject_cast<QLineEdit *>(focused) && !qobject_cast<QComboBox *>(focused->parentWidget());
        const bool hasList = field && field->LookupDataSet() && !textEditor;
        if (rules == TKeyRules::Modal) {
            // Nor has a dialog's shut cell (the focus on the grid itself), where the key that
            // opens a list would move the cursor a row down or nowhere: Tab walks on there.
            const bool cellOpen = dynamic_cast<QWidget *>(control) != focused;
            if (isTab && !control->DataControlReadOnly() && hasList && cellOpen) {
                resendListKey(focused);
                handled = true;
            } else if (!isTab && !control->DataControlReadOnly()) {
                resendTab(focused);
                handled = true;
            }
        } else {
            // Here a list opens only for a field of look-up kind; hasList already implies that
            // field is not null.
            if (isTab && hasList && field->FieldKind() == fkLookup) {
                resendListKey(focused);
                handled = true;
            } else if (!isTab && !control->DataControlRowSelect()) {
                resendTab(focused);
                handled = true;
            }
        }
    } else if (control && kind == TDataControl::DbLookupCombo && rules == TKeyRules::Mdi) {
        if (isTab) {
            resendListKey(focused);
            handled = true;
        } else {
            resendTab(focused);
        }
    } else if (isTab && rules == TKeyRules::Mdi) {
        // In a record window Tab and Enter both move to the next field: Tab does it
        // itself (an Enter in its place would reach no default button).
        KeyResent = false;
    } else if (isTab) {
        // In a dialog Tab is exchanged for Return, which an edit passes on so that the dialog can
        // press its default button.
        SendKeyNow(focused, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        handled = true;
    } else {
        resendTab(focused);
        handled = true;
    }
    if (control && kind == TDataControl::DbLookupCombo)
        control->DataControlCloseUp();
    return handled;
}

bool handleKeypadDecimal(QWidget *focused, TDataControl *control)
{
    if (!NumSeperator || !control)
        return false;
    const TDataControl::TKind kind = control->DataControlKind();
    // A grid that selects whole rows is left out, as are memos and look-up combos.
    const bool target = (kind == TDataControl::DbGrid && !control->DataControlRowSelect()) || kind == TDataControl::DbEdit;
    if (!target || !isFloatField(control->DataControlField()))
        return false;
    // The comma is sent without the keypad modifier, so on its way back through HandleChildKey it
    // does not match this rule again.
    SendKeyNow(focused, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    return true;
}

} // namespace

void InstallFormKeyFilter()
{
    static FormKeyFilter *filter = nullptr;
    // Repeated calls are harmless. A call made before the application object exists remembers
    // nothing, so a later one can still install the filter.
    if (filter || !qApp)
        return;
    filter = new FormKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

bool HandleChildKey(TKeyRules rules, QKeyEvent *event, QWidget *focused)
{
    const int key = event->key();
    // Dropping the keypad flag makes the keypad's Enter count as an unmodified key; the decimal
    // rule below reads the original modifiers instead.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *controlWidget = nullptr;
    TDataControl *control = FindDataControl(focused, &controlWidget);

    if (modifiers == Qt::NoModifier) {
        if (key == Qt::Key_Backspace) {
            // Backspace itself is never consumed; clearing the look-up key comes in addition to
            // what the control does.
            KeyResent = false;
            if (rules == TKeyRules::Mdi)
                clearLookupKey(control, focused);
            return false;
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)
            return handleTabOrEnter(rules, key == Qt::Key_Tab, focused, control);
        if ((key == Qt::Key_Period || key == Qt::Key_Comma) && (event->modifiers() & Qt::KeypadModifier)
            && handleKeypadDecimal(focused, control))
            return true;
    }
    // Any other key ends a pending re-send, so a leftover flag cannot make a later Tab or Enter
    // skip the rules.
    KeyResent = false;
    return false;
}

void ResendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    KeyResent = true;
    // Posted events belong to Qt's queue, which deletes them, so they must be allocated with new.
    // They arrive after control returns to the event loop.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void SendKeyNow(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    KeyResent = true;
    // Handling the press can destroy the target, for example by closing its window; the guarded
    // pointer then becomes null and no release is sent.
    const QPointer<QWidget> alive(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!alive)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

TDataControl *FindDataControl(QWidget *focused, QWidget **controlWidget)
{
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *control = dynamic_cast<TDataControl *>(w)) {
            if (controlWidget)
                *controlWidget = w;
            return control;
        }
        // An MDI child is a form but not a window of its own, so both tests are needed to stay
        // inside the form. controlWidget is written only when a control is found.
        if (w->isWindow() || dynamic_cast<TKeyPreviewForm *>(w))
            break;
    }
    return nullptr;
}

void FocusNextControl(QWidget *focused)
{
    QWidget *window = focused->window();
    // The focus chain is a ring, so the loop ends on coming back to its start; with no suitable
    // control the focus stays where it is.
    for (QWidget *w = focused->nextInFocusChain(); w && w != focused; w = w->nextInFocusChain()) {
        // Children of the starting widget are skipped, so leaving a grid does not land in its own
        // cell editor.
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)
            && !w->focusProxy() && !focused->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool EscapeMovesFocus(QWidget *focused)
{
    if (!focused)
        return false;
    QWidget *controlWidget = nullptr;
    const TDataControl *control = FindDataControl(focused, &controlWidget);
    if (!control || control->DataControlKind() == TDataControl::DbLookupCombo)
        return false;
    // The walk starts from the data-aware control, not from the editor inside it, so the focus
    // really leaves the grid.
    FocusNextControl(controlWidget);
    return true;
}
