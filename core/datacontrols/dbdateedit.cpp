/*
 * Edits a date field in a Qt date box, with a reserved date standing for Null. Field changes reach
 * the screen through ShowField and ShowDate, which raise m_showing so that the signal handlers
 * don't take them for typing. Typing goes the other way: keyPressEvent filters the keys, the
 * change handlers ask the link for edit mode and mark it modified, and WriteBack has the record
 * updated. Impossible dates are kept as text until that write, where they are refused.
 */
#include "dbdateedit.h"

#include "dateedit.h"
#include "fielddatalink.h"

#include <core/data/dataseterror.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The date below every date a user enters; the editor shows it as empty text.
const QDate kEmptyDate(1752, 9, 14);

} // namespace

TDBDateEdit::TDBDateEdit(QWidget *parent) : QDateEdit(parent), TFieldBinding(new TFieldDataLink(this))
{
    setMinimumDate(kEmptyDate);
    // A single space, because Qt turns the special text off when it is given an empty string.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ShowDate(QDate());
    m_link->OnDataChange = [this] { ShowField(); };
    m_link->OnEditingChange = [this] { setReadOnly(!m_link->CanModify()); };
    m_link->OnUpdateData = [this] {
        // A day the month does not have is refused, never moved to the month's last day.
        if (TDateEdit::IsImpossibleDate(lineEdit()->text()))
            throw DataSetError(QCoreApplication::translate("TDBDateEdit", "Λανθασμένη ημερομηνία: %1")
                                   .arg(lineEdit()->text().trimmed()));
        // Date() is null in the empty state, so the reserved date is never stored: the field is
        // cleared instead.
        const QDate value = Date();
        if (value.isValid())
            Field()->SetValue(Field()->DataType() == ftDate ? QVariant(value) : QVariant(value.startOfDay()));
        else
            Field()->Clear();
    };
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_showing)
            return;
        // Edit mode is asked for on the first change only. When it is refused, the box goes back
        // to the field's value.
        if (!m_link->Modified() && !m_link->Edit()) {
            ShowField();
            return;
        }
        m_link->SetModified();
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, &TDBDateEdit::WriteBack);
    // An impossible date is a change too, so that a save refuses it.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing && TDateEdit::IsImpossibleDate(text) && (m_link->Modified() || m_link->Edit()))
            m_link->SetModified();
    });
    // Locked until OnEditingChange reports that the link can modify the field.
    setReadOnly(true);
    lineEdit()->installEventFilter(this);
}

QDate TDBDateEdit::Date() const
{
    // The empty state is the minimum date itself, so code that needs the value must ask here and
    // not call date().
    return IsEmpty() ? QDate() : date();
}

void TDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (TDateEdit::IsOtherSeparator(*event)) {
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
        keyPressEvent(&slash);
        event->accept();
        return;
    }
    // Enter would put the last valid date back before the refusal could be seen.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        TDateEdit::CompleteShortYear(*this);
        WriteBack();
        TDateEdit::MarkEntered(*this);
    }
    // Escape is taken only while there is a change to drop; otherwise it goes on through the steps
    // below.
    if (event->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        // Edit mode comes before the box is emptied, so a refusal leaves the date standing. The
        // key is consumed either way and never reaches the text.
        if (!IsEmpty() && (m_link->Modified() || m_link->Edit())) {
            setDate(kEmptyDate);
            m_link->SetModified();
        }
        event->accept();
        return;
    }
    TDateEdit::TypeFromTheDay(*this, *event);
    if (TDateEdit::IsSpentSeparator(*this, *event)) {
        event->accept();
        return;
    }
    const bool digit = !event->text().isEmpty() && event->text().at(0).isDigit();
    // An empty box has no date to change, so today is put in first. A digit then goes on and is
    // typed into it, while Up or Down stops here: the first press gives today, not a day before or
    // after it.
    if (IsEmpty() && (digit || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        if (!m_link->Modified() && !m_link->Edit()) {
            event->accept();
            return;
        }
        TDateEdit::StartFromToday(*this);
        if (!digit) {
            event->accept();
            return;
        }
    }
    if (TDateEdit::TypePastImpossible(*this, *event)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State TDBDateEdit::validate(QString &input, int &pos) const
{
    // Intermediate lets the text stay in the box without counting as a finished date.
    return TDateEdit::IsImpossibleDate(input) ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void TDBDateEdit::fixup(QString &input) const
{
    if (!TDateEdit::IsImpossibleDate(input))
        QDateEdit::fixup(input);
}

void TDBDateEdit::focusInEvent(QFocusEvent *event)
{
    TDateEdit::MarkEntered(*this, event->reason());
    QDateEdit::focusInEvent(event);
}

void TDBDateEdit::focusOutEvent(QFocusEvent *event)
{
    setProperty("hestovaTypedPast", QString());
    TDateEdit::CompleteShortYear(*this);
    // Written before the base class handles the lost focus, since that interprets the text again
    // and emits editingFinished.
    WriteBack();
    QDateEdit::focusOutEvent(event);
}

bool TDBDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        TDateEdit::MarkClicked(*this);
    return QDateEdit::eventFilter(watched, event);
}

bool TDBDateEdit::event(QEvent *event)
{
    // As TDateEdit: Tab leaves the box, and the date is written back as it goes.
    if (const int direction = TDateEdit::TabDirection(*event)) {
        TDateEdit::CompleteShortYear(*this);
        // Calls QWidget's version directly, past the date box's own step from day to month to
        // year.
        if (QWidget::focusNextPrevChild(direction > 0)) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool TDBDateEdit::focusNextPrevChild(bool next)
{
    TDateEdit::CompleteShortYear(*this);
    return TDateEdit::LeavesOnTab(*this) ? QWidget::focusNextPrevChild(next) : QDateEdit::focusNextPrevChild(next);
}

void TDBDateEdit::ShowField()
{
    const TField *field = Field();
    ShowDate(field && !field->IsNull() ? field->AsDate() : QDate());
}

void TDBDateEdit::ShowDate(const QDate &value)
{
    // setDate emits its signals before it returns, so the flag needs to cover only this call.
    m_showing = true;
    setDate(value.isValid() ? value : kEmptyDate);
    m_showing = false;
}

// Does nothing without a change, so Enter, editingFinished and the focus leaving may all call it.
// After a failed update only an impossible text such as 31/02/2024 is reset here.
void TDBDateEdit::WriteBack()
{
    // A refused impossible date goes back to the field's value.
    if (m_link->Modified() && !TFieldDataLink::Run([this] { m_link->UpdateRecord(); })
        && TDateEdit::IsImpossibleDate(lineEdit()->text()))
        m_link->Reset();
}
