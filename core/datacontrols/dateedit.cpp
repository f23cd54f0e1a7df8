#include "dateedit.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

bool TDateEdit::IsImpossibleDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    return !QDate::isValid(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QValidator::State TDateEdit::validate(QString &input, int &pos) const
{
    return IsImpossibleDate(input) ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void TDateEdit::fixup(QString &input) const
{
    if (!IsImpossibleDate(input))
        QDateEdit::fixup(input);
}

bool TDateEdit::AcceptTyped()
{
    const QString typed = lineEdit()->text().trimmed();
    if (!IsImpossibleDate(typed))
        return true;
    // Shown again before the message, so that the editor never holds the impossible day.
    setDate(date());
    lineEdit()->setText(textFromDateTime(dateTime()));
    ShowMessageKind(QCoreApplication::translate("TDBDateEdit", "Λανθασμένη ημερομηνία: %1").arg(typed), QString(),
                    MessageIcon::Warning);
    return false;
}

bool TDateEdit::IsSpentSeparator(const QDateEdit &edit, const QKeyEvent &event)
{
    const QString typed = event.text();
    if (typed.size() != 1 || typed.at(0).isLetterOrNumber() || typed.at(0).isSpace())
        return false;
    const QLineEdit *line = edit.findChild<QLineEdit *>();
    if (!line)
        return false;
    const QString text = line->text();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    // Right after a separator, at the start of a part that holds no typed digit yet.
    return at > 0 && at <= text.size() && !text.at(at - 1).isDigit() && edit.currentSectionIndex() > 0
           && line->text().left(at).count(text.at(at - 1)) == edit.currentSectionIndex();
}

void TDateEdit::SetBlankAllowed(bool on)
{
    m_blankAllowed = on;
    if (on) {
        setMinimumDate(QDate(1900, 1, 1));
        setSpecialValueText(QStringLiteral(" "));
    } else {
        setSpecialValueText(QString());
    }
}

QDate TDateEdit::DateOrNull() const
{
    return m_blankAllowed && date() == minimumDate() ? QDate() : date();
}

void TDateEdit::SetDateOrNull(const QDate &date)
{
    setDate(date.isValid() || !m_blankAllowed ? date : minimumDate());
}

namespace {

// The box shows its blank text (its lowest date stands for no date), however that was set:
// through SetBlankAllowed or by a window giving the editor a special value text itself.
bool ShowsBlank(const QDateEdit &edit)
{
    return !edit.specialValueText().isEmpty() && edit.date() == edit.minimumDate();
}

} // namespace

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    // A blank box has no day, month or year to type into: the first digit starts from
    // today's date, typed over from its day on.
    const QString typed = event->text();
    if ((m_blankAllowed || ShowsBlank(*this)) && date() == minimumDate() && typed.size() == 1 && typed.at(0).isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    if (IsSpentSeparator(*this, *event)) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !AcceptTyped()) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    AcceptTyped();
    QDateEdit::focusOutEvent(event);
}
