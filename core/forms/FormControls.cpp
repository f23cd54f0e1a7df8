/*
 * Prepares a window's controls in one pass: hand cursors, grid header colours and, in touch mode,
 * the hook for the on-screen keyboard. The hook is a property on the clicked widget pointing back
 * to its control, plus the caller's event filter. That filter passes events to
 * TouchKeyboardDoubleClick, which reads the property and calls ShowTouchKeyboard. The typed text
 * then goes into a plain line edit or, through the dataset, into a field. TouchMode is read only
 * during preparation, so changing it later leaves prepared windows as they are.
 */
#include "FormControls.h"

#include "DataControl.h"
#include "FormKeys.h"
#include "FormOptions.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/widgets/Keybrd.h>
#include <core/ModalResult.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

constexpr char TouchKeyboardProperty[] = "touchKeyboardControl";

bool hasClickAction(const QWidget *widget)
{
    return widget->property(ClickActionProperty).toBool();
}

// The widget whose double-clicks open the keyboard for control (a scroll area's viewport).
QWidget *clickSurface(QWidget *control)
{
    // Mouse events on a scroll area's contents arrive at its viewport; a filter on the area itself
    // would miss them.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        return area->viewport();
    return control;
}

void offerTouchKeyboard(QWidget *control, QObject *filter)
{
    QWidget *surface = clickSurface(control);
    // The double-click may arrive at a viewport, so the property records which control it belongs
    // to.
    surface->setProperty(TouchKeyboardProperty, QVariant::fromValue(static_cast<QObject *>(control)));
    surface->installEventFilter(filter);
    surface->setCursor(Qt::PointingHandCursor);
}

void prepareEdit(QWidget *edit, QObject *filter)
{
    // A control with its own click action gets only the cursor, because the keyboard's filter
    // would swallow the double-click.
    if (hasClickAction(edit))
        clickSurface(edit)->setCursor(Qt::PointingHandCursor);
    else if (TouchMode)
        offerTouchKeyboard(edit, filter);
}

void colourGridHeader(QHeaderView *header)
{
    if (!header)
        return;
    const QPalette standard = QApplication::palette(header);
    QPalette colours = header->palette();
    // A header whose Button colour already differs from the application's palette keeps its
    // colours.
    if (colours.color(QPalette::Button) != standard.color(QPalette::Button))
        return;
    colours.setColor(QPalette::Button, GridFixedColor);
    colours.setColor(QPalette::ButtonText, Qt::white);
    header->setPalette(colours);
}

void prepareGrid(QWidget *grid, QObject *filter)
{
    if (hasClickAction(grid))
        clickSurface(grid)->setCursor(Qt::PointingHandCursor);
    else if (TouchMode)
        offerTouchKeyboard(grid, filter);
    if (auto *table = qobject_cast<QTableView *>(grid)) {
        colourGridHeader(table->horizontalHeader());
        colourGridHeader(table->verticalHeader());
    }
}

// A line edit that is part of a spin box or a combo box is not an edit of its own.
bool isPlainEdit(const QLineEdit *edit)
{
    // FindDataControl climbs the parents, so a cell editor inside a data-aware grid is excluded
    // too.
    const QWidget *parent = edit->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent)
        && !FindDataControl(const_cast<QLineEdit *>(edit));
}

QString runKeyboard(const QString &text, QChar passwordChar, bool &accepted)
{
    TKeyboardForm keyboard;
    keyboard.SetPasswordChar(passwordChar);
    keyboard.SetEditText(text);
    // The text is returned after a cancel as well, so callers must test accepted before using it.
    accepted = keyboard.exec() == mrOk;
    return keyboard.EditText();
}

QString selectedText(QWidget *memo)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
        return plain->textCursor().selectedText();
    if (auto *rich = qobject_cast<QTextEdit *>(memo))
        return rich->textCursor().selectedText();
    return {};
}

// The memo's text with its selection replaced by text.
QString replaceSelection(QWidget *memo, const QString &text)
{
    QTextDocument *document = nullptr;
    QTextCursor cursor;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(memo)) {
        document = plain->document();
        cursor = plain->textCursor();
    } else if (auto *rich = qobject_cast<QTextEdit *>(memo)) {
        document = rich->document();
        cursor = rich->textCursor();
    }
    if (!document)
        return text;
    const QString whole = document->toPlainText();
    // With "cd" selected in "abcdef" the selection runs from 2 to 4, giving "ab" + text + "ef".
    // Without a selection both positions are the cursor's and the text is inserted there.
    return whole.left(cursor.selectionStart()) + text + whole.mid(cursor.selectionEnd());
}

void keyboardForDataControl(QWidget *widget, TDataControl *control)
{
    // These tests come before the keyboard opens, so nobody types a text that the field could not
    // take.
    TField *field = control->DataControlField();
    if (!field || control->DataControlReadOnly() || field->ReadOnly() || field->IsCalculated())
        return;
    TDataSet *dataSet = field->DataSet();
    if (!dataSet || !dataSet->CanModify())
        return;
    const bool memo = control->DataControlKind() == TDataControl::DbMemo;
    bool accepted = false;
    const QString text = runKeyboard(memo ? selectedText(widget) : field->Text(), QChar(), accepted);
    if (!accepted)
        return;
    try {
        // Edit waits until the text is accepted, so a cancelled keyboard leaves the dataset's
        // state alone. A record being inserted stays in insert.
        if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
            dataSet->Edit();
        field->SetText(memo ? replaceSelection(widget, text) : text);
    } catch (const std::exception &) {
        // The field keeps its value.
    }
}

} // namespace

void PrepareFormControls(QWidget *form, QObject *doubleClickFilter)
{
    // The search covers nested children, but controls created after this call are not prepared.
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Tested first, so that a data-aware widget that is also a QLineEdit is not treated as a
        // plain edit.
        if (auto *control = dynamic_cast<TDataControl *>(widget)) {
            switch (control->DataControlKind()) {
            case TDataControl::DbEdit:
            case TDataControl::DbMemo:
                prepareEdit(widget, doubleClickFilter);
                break;
            case TDataControl::DbGrid:
                prepareGrid(widget, doubleClickFilter);
                break;
            case TDataControl::DbLookupCombo:
                break;
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (isPlainEdit(edit))
                prepareEdit(edit, doubleClickFilter);
        } else if (qobject_cast<QAbstractButton *>(widget)) {
            widget->setCursor(Qt::PointingHandCursor);
        }
    }
}

bool TouchKeyboardDoubleClick(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    // On a widget without the property the value is a null pointer, and the event goes on to its
    // normal receiver.
    auto *control = qobject_cast<QWidget *>(watched->property(TouchKeyboardProperty).value<QObject *>());
    if (!control)
        return false;
    ShowTouchKeyboard(control);
    return true;
}

void ShowTouchKeyboard(QWidget *control)
{
    // A data-aware control is written through its field, not its widget, so that the dataset
    // enters edit state first.
    if (auto *dataControl = dynamic_cast<TDataControl *>(control)) {
        keyboardForDataControl(control, dataControl);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(control);
    if (!edit || edit->isReadOnly() || !edit->isEnabled())
        return;
    const bool password = edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit;
    bool accepted = false;
    const QString text = runKeyboard(edit->text(), password ? QChar(u'*') : QChar(), accepted);
    if (accepted)
        edit->setText(text);
}
