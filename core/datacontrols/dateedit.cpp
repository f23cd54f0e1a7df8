#include "dateedit.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lineEdit()->installEventFilter(this);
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
    if (!IsImpossibleDate(typed)) {
        m_entered = date();
        return true;
    }
    // Shown again before the message, so that the editor never holds the impossible day.
    setDate(m_entered.isValid() ? m_entered : date());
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

namespace {

// The digits typed past an impossible day or month, while they are being typed.
constexpr char TypedPast[] = "hestovaTypedPast";

} // namespace

bool TDateEdit::TypePastImpossible(QDateEdit &edit, const QKeyEvent &event)
{
    QLineEdit *line = edit.findChild<QLineEdit *>();
    const QString typed = event.text();
    QString past = edit.property(TypedPast).toString();
    if (!line || typed.size() != 1 || !typed.at(0).isDigit() || (past.isEmpty() && !IsImpossibleDate(line->text()))) {
        edit.setProperty(TypedPast, QString());
        return false;
    }
    QStringList parts = line->text().trimmed().split(u'/');
    const int at = edit.currentSectionIndex();
    if (past.isEmpty()) {
        // A part is filled by its second digit, or by a first digit no second one can follow (4 for
        // a day, 2 for a month); until then the editor types into the part itself.
        const QString part = parts.value(at);
        const int highestFirst = edit.currentSection() == QDateTimeEdit::DaySection ? 3 : 1;
        const bool filled = (part.size() >= 2 && part.toInt() > 0) || (part.size() == 1 && part.toInt() > highestFirst);
        if (!filled || at + 1 >= parts.size())
            return false;
    }
    past += typed;
    QString rest = past;
    // Typed over a part from its start, the part's other digits staying until typed over: a
    // part cut short would be a date the editor does not read, and it would show its last one.
    for (int index = at + 1; index < parts.size() && !rest.isEmpty(); ++index) {
        const QString over = rest.left(index == parts.size() - 1 ? 4 : 2);
        parts[index] = over + parts[index].mid(over.size());
        rest = rest.mid(over.size());
    }
    // A digit past the year is spent.
    if (rest.isEmpty()) {
        edit.setProperty(TypedPast, past);
        // Unheard by the editor, which would read its cursor leaving the impossible part as a
        // move to the next part and put its last date back.
        const QSignalBlocker quiet(line);
        line->setText(parts.join(u'/'));
    }
    return true;
}

bool TDateEdit::LeavesOnTab(const QDateEdit &edit)
{
    const QLineEdit *line = edit.findChild<QLineEdit *>();
    return !edit.property(TypedPast).toString().isEmpty() || (line && IsImpossibleDate(line->text()));
}

int TDateEdit::TabDirection(const QEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return 0;
    const auto &key = static_cast<const QKeyEvent &>(event);
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
        return -1;
    return key.key() == Qt::Key_Tab ? 1 : 0;
}

void TDateEdit::StartFromToday(QDateEdit &edit)
{
    edit.setDate(QDate::currentDate());
    edit.setSelectedSection(QDateTimeEdit::DaySection);
}

bool TDateEdit::IsOtherSeparator(const QKeyEvent &event)
{
    return event.text() == u"-" || event.text() == u".";
}

namespace {

// The box was entered (or clicked) and no digit has been typed into it since.
constexpr char Entered[] = "hestovaEntered";

} // namespace

void TDateEdit::MarkEntered(QDateEdit &edit, Qt::FocusReason)
{
    edit.setProperty(Entered, true);
}

void TDateEdit::MarkClicked(QDateEdit &edit)
{
    // Also in a box that has the focus already (Tab stays in a dialog's box): a click, then a
    // date typed, is a date typed anew.
    edit.setProperty(Entered, true);
}

void TDateEdit::TypeFromTheDay(QDateEdit &edit, const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: edit.setProperty(Entered, false); return;
    default: break;
    }
    const QString typed = event.text();
    if (typed.size() != 1 || !typed.at(0).isDigit())
        return;
    const QLineEdit *line = edit.findChild<QLineEdit *>();
    if (edit.property(Entered).toBool() && line && !line->hasSelectedText())
        edit.setSelectedSection(QDateTimeEdit::DaySection);
    edit.setProperty(Entered, false);
}

void TDateEdit::CompleteShortYear(QDateEdit &edit)
{
    QLineEdit *line = edit.findChild<QLineEdit *>();
    if (!line)
        return;
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(line->text());
    if (!match.hasMatch())
        return;
    const int now = QDate::currentDate().year();
    int year = now - now % 100 + match.captured(3).toInt();
    if (year > now + 50)
        year -= 100;
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (date.isValid()) {
        edit.setDate(date);
        // The text too: the editor may still hold the two digits it was typed with.
        line->setText(date.toString(edit.displayFormat()));
    } else {
        // Whole, for the refusal that names it.
        line->setText(QStringLiteral("%1/%2/%3").arg(match.captured(1), match.captured(2)).arg(year));
    }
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
    if (IsOtherSeparator(*event)) {
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
        keyPressEvent(&slash);
        event->accept();
        return;
    }
    // A blank box has no day, month or year to type into: the first digit starts from
    // today's date, typed over from its day on.
    const QString typed = event->text();
    if ((m_blankAllowed || ShowsBlank(*this)) && date() == minimumDate() && typed.size() == 1 && typed.at(0).isDigit()) {
        StartFromToday(*this);
    }
    TypeFromTheDay(*this, *event);
    if (IsSpentSeparator(*this, *event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CompleteShortYear(*this);
        if (!AcceptTyped()) {
            event->accept();
            return;
        }
        MarkEntered(*this);
    }
    if (TypePastImpossible(*this, *event)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusInEvent(QFocusEvent *event)
{
    m_entered = date();
    MarkEntered(*this, event->reason());
    QDateEdit::focusInEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    setProperty(TypedPast, QString());
    CompleteShortYear(*this);
    AcceptTyped();
    QDateEdit::focusOutEvent(event);
}

bool TDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        MarkClicked(*this);
    return QDateEdit::eventFilter(watched, event);
}

bool TDateEdit::event(QEvent *event)
{
    // Qt would take Tab to the next part of the date while it is not in the year, and the box
    // would keep a date stepped with Up on its day untaken.
    if (const int direction = TabDirection(*event)) {
        CompleteShortYear(*this);
        if (QWidget::focusNextPrevChild(direction > 0)) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    CompleteShortYear(*this);
    return LeavesOnTab(*this) ? QWidget::focusNextPrevChild(next) : QDateEdit::focusNextPrevChild(next);
}
