/*
 * Edits a field's text in a plain-text box, with the link tracking whether the text was typed
 * into. ShowField loads the field, typing marks the link modified, and losing the focus writes the
 * text back. Keys and pastes that would change the text first ask the link for edit mode, unless
 * it is already modified.
 */
#include "dbmemo.h"

#include "fielddatalink.h"

#include <core/data/field.h>

#include <QKeyEvent>

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), TFieldBinding(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] { ShowField(); };
    m_link->OnEditingChange = [this] { setReadOnly(!m_link->CanModify()); };
    m_link->OnUpdateData = [this] { Field()->SetText(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Loading the field also emits textChanged, which must not count as typing.
        if (!m_showing)
            m_link->SetModified();
    });
    setReadOnly(true);
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        event->accept();
        return;
    }
    // Return and Enter are named because their text is a control character, which isPrint rejects.
    const bool changes = !event->text().isEmpty()
        && (event->text().at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    if ((changes || erases) && !m_link->Modified() && !m_link->Edit()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    if (m_link->Modified())
        TFieldDataLink::Run([this] { m_link->UpdateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

// Menu pastes and drops arrive here without a key press, so edit mode is requested again.
void TDBMemo::insertFromMimeData(const QMimeData *source)
{
    if (m_link->Modified() || m_link->Edit())
        QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::ShowField()
{
    const TField *field = Field();
    m_showing = true;
    setPlainText(field ? field->AsString() : QString());
    document()->setModified(false);
    m_showing = false;
}
