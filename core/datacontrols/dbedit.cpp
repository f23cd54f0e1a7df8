/*
 * Edits a field as one line of text. Each change, by key or by paste, first needs edit mode from
 * the link; then the text is marked modified and WriteBack sends it to the field on Enter or when
 * the focus leaves. ShowField runs the other way, and the focus handlers call it only while
 * nothing typed is waiting.
 */
#include "dbedit.h"

#include "fielddatalink.h"

#include <core/data/field.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// What a number field lets the user type: digits, a sign and the separators.
bool IsNumberText(const QString &text)
{
    // Checks characters, not form: "1-2" passes, and so does an empty text.
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'-' && c != u'+' && c != u',' && c != u'.' && c != u' ')
            return false;
    }
    return true;
}

} // namespace

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), TFieldBinding(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] { ShowField(); };
    m_link->OnEditingChange = [this] { UpdateEditable(); };
    m_link->OnUpdateData = [this] { Field()->SetText(text()); };
    connect(this, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // A paste from the context menu arrives here without a key press.
        if (!m_link->Modified() && !m_link->Edit()) {
            ShowField();
            return;
        }
        // Entering edit mode can refresh the box from the field, so the typed text is put back.
        // setText does not emit textEdited, so this handler is not entered again.
        if (text() != typed)
            setText(typed);
        m_link->SetModified();
    });
    connect(this, &QLineEdit::returnPressed, this, &TDBEdit::WriteBack);
    UpdateEditable();
}

TDBEdit::TDBEdit(QWidget *parent, TDataSource *source, const QString &field, const QString &name)
    : TDBEdit(parent)
{
    setObjectName(name);
    SetDataSource(source);
    SetDataField(field);
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        selectAll();
        event->accept();
        return;
    }
    const bool changes = !event->text().isEmpty() && event->text().at(0).isPrint();
    const TField *field = Field();
    const bool number = field && field->IsNumeric();
    if (number
        && ((changes && !IsNumberText(event->text()))
            || (event->matches(QKeySequence::Paste) && !IsNumberText(QGuiApplication::clipboard()->text())))) {
        event->accept();
        return;
    }
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    // Asked before the key acts, so a refusal leaves the text untouched. Arrows and Ctrl+C change
    // nothing and pass without edit mode.
    if ((changes || erases) && !m_link->Modified() && !m_link->Edit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_link->Modified())
        ShowField();
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    WriteBack();
    QLineEdit::focusOutEvent(event);
    if (!m_link->Modified())
        ShowField();
}

void TDBEdit::ShowField()
{
    const TField *field = Field();
    const int position = cursorPosition();
    if (!field) {
        clear();
        return;
    }
    // The limit is set before the text, because QLineEdit cuts to the limit in force: going from a
    // field of size 10 to one of size 40, the new text would otherwise lose all after its tenth
    // character.
    setMaxLength(field->DataType() == ftString && field->Size() > 0 ? field->Size() : 32767);
    setAlignment(field->Alignment());
    setText(hasFocus() && m_link->CanModify() ? field->Text() : field->DisplayText());
    // setText moves the cursor to the end, so the user's place is restored.
    if (hasFocus())
        setCursorPosition(position);
}

void TDBEdit::UpdateEditable()
{
    setReadOnly(!m_link->CanModify());
}

void TDBEdit::WriteBack()
{
    if (!m_link->Modified())
        return;
    // A refused text is selected, so the next key typed replaces it.
    if (!TFieldDataLink::Run([this] { m_link->UpdateRecord(); }))
        selectAll();
}
