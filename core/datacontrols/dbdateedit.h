#pragma once

#include "fieldbinding.h"

#include <QDateEdit>

// A date editor over a date field with an empty state for Null: a Null field shows
// no text, Delete empties the editor, and typing into an empty editor starts from
// today. Writes back as TDBEdit does (focus leaving, Enter, the dataset posting);
// a typed date that does not exist is refused with a message. A date is typed as
// TDateEdit takes it (digits, "/", "-" or ".", a two-digit year, from the day after
// a click).
class TDBDateEdit final : public QDateEdit, public TFieldBinding
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);

    // The shown date; a null QDate in the empty state.
    QDate Date() const;
    bool IsEmpty() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A click on the editor's text: where the user chose to type.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Qt would move an impossible day to the month's last; it is left for the refusal.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    void ShowField();
    void ShowDate(const QDate &value);
    void WriteBack();

    bool m_showing = false;
};
