#pragma once

#include "MessageBaseForm.h"

class QTimer;

// The transient notice: no buttons and no close box, on top of all windows,
// takes no input; it hides and releases itself once its timer runs out
// (MessageTimerInterval() from its creation).
class T_Dialog2Form final : public T_MessageBaseForm
{
    Q_OBJECT

public:
    explicit T_Dialog2Form(QWidget *parent = nullptr);

    // Lays the notice out around text, centres and shows it, and returns once
    // it is painted.
    void Display(const QString &text);
    int timerInterval() const;

private:
    QWidget *Panel1;
    QTimer *Timer1;
};
