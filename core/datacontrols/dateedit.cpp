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

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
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
