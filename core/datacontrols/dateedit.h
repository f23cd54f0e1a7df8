#pragma once

#include <QDateEdit>

class QKeyEvent;

// A date editor not bound to a field, the one every date box of the program uses: a
// date is typed as digits ("15122026" or "15/12/2026") as well as stepped with Up and
// Down or picked; a typed date that does not exist (31/02/2026) is refused with a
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

    // The box may hold no date (shown blank; its minimum date stands for it).
    void SetBlankAllowed(bool on);
    // The date shown; null when the box is blank.
    QDate DateOrNull() const;
    // Shows date, or a blank box for a null one.
    void SetDateOrNull(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // An impossible day stays as typed, for the refusal, never moved to the month's last.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    bool m_blankAllowed = false;
    // Refuses an impossible date with a message and shows the last date again; false when refused.
    bool AcceptTyped();
};
