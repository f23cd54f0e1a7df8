#pragma once

#include <core/forms/ModlFrm.h>

class QTextEdit;
class QTimer;

// The notice of the waiter server: terminals and waiters coming and going, one
// line each, in green when connected and red when gone. The first notice starts
// a 10-second timer that clears and hides them all.
class TCurrUserForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCurrUserForm(QWidget *parent = nullptr);

    // Hides, adds the line and shows the window again.
    void ShowNotice(const QString &text, bool connected);
    // The timer's end: the text is cleared, the timer stopped, the window hidden.
    void Timer1Timer();

    QTextEdit *RichEdit1;
    QTimer *Timer1;
};
