#pragma once

#include <QDateEdit>

class QKeyEvent;

// A date editor not bound to a field, the one every date box of the program uses: a
// date is typed as digits ("15122026", "15/12/2026", "15-12-26") as well as stepped with
// Up and Down or picked; a typed date that does not exist (31/02/2026) is refused with a
// message when the user presses Enter or leaves the editor, and the editor goes back
// to its last date, never to the month's last day. A box that may hold no date shows
// it blank, and the first digit typed there starts a date from today's.
class TDateEdit final : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // A complete date "dd/MM/yyyy" whose day the month does not have (31/02/2026).
    static bool IsImpossibleDate(const QString &text);
    // The separator typed after a day or month that filled its part: the editor has already
    // moved on to the next part, so the key is spent ("01/07/2026" typed whole goes in as is).
    static bool IsSpentSeparator(const QDateEdit &edit, const QKeyEvent &event);
    // Digits typed after the day or the month filled a date the month does not have (31/02):
    // the editor would not move on from that part and would lose them, so they fill the parts
    // after it here, as for a date that exists; true when the key was taken. The refusal comes
    // on Enter or on leaving the editor.
    static bool TypePastImpossible(QDateEdit &edit, const QKeyEvent &event);
    // A move to the editor's next part (Qt's, on a separator) leaves the editor instead, for the
    // refusal, while what is shown is an impossible date or one typed past it.
    static bool LeavesOnTab(const QDateEdit &edit);
    // A key press of Tab (1) or Backtab (-1) that leaves the box, as Tab leaves every field of
    // the program, never only moving to the date's next part; else 0.
    static int TabDirection(const QEvent &event);
    // A blank box takes its first digit as the start of a date from today's: today is shown with
    // its day part selected, so that the digits type over it from the day on (the blank text has
    // no parts, and the editor would leave the cursor where no digit goes in).
    static void StartFromToday(QDateEdit &edit);
    // "-" and "." typed between the parts of a date stand for its "/".
    static bool IsOtherSeparator(const QKeyEvent &event);
    // The box was entered (or its date taken): the first digit typed next starts the date.
    static void MarkEntered(QDateEdit &edit, Qt::FocusReason reason = Qt::OtherFocusReason);
    // A click into the box's text, also where the box has the focus already: as MarkEntered.
    static void MarkClicked(QDateEdit &edit);
    // Before a key goes to the editor: the first digit typed after the box was entered or
    // clicked, with no part of the date selected (a click leaves the cursor where it fell, and
    // the editor would type into that part or past the year and drop the digits), types the
    // date from its day; a part the user selected takes the digits, and a move with the arrow
    // keys lets the user type into the part moved to.
    static void TypeFromTheDay(QDateEdit &edit, const QKeyEvent &event);
    // A year typed with two digits ("15/12/26") is the year of that ending nearest to this
    // one (2000-2076 and 1977-1999 in 2026); taken when the date is (Enter, Tab, leaving).
    static void CompleteShortYear(QDateEdit &edit);

    // The box may hold no date (shown blank; its minimum date stands for it).
    void SetBlankAllowed(bool on);
    // The date shown; null when the box is blank.
    QDate DateOrNull() const;
    // Shows date, or a blank box for a null one.
    void SetDateOrNull(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A click on the editor's text: where the user chose to type.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // An impossible day stays as typed, for the refusal, never moved to the month's last.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    bool m_blankAllowed = false;
    // The date shown when the user entered the editor (or last had a date taken), shown again
    // after a refusal: the days and months typed on the way are no date the user gave.
    QDate m_entered;
    // Refuses an impossible date with a message and shows the last date again; false when refused.
    bool AcceptTyped();
};
