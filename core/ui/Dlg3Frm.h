#pragma once

#include "Dlg1Frm.h"

class QTimer;

// The timed question: Yes / No / Cancel, Escape answers No, and left alone it
// answers No by itself once its timer runs out (MessageTimerInterval() from its
// creation).
class T_Dialog3Form final : public T_Dialog1Form
{
    Q_OBJECT

public:
    explicit T_Dialog3Form(QWidget *parent = nullptr);

    int timerInterval() const;

protected:
    void layoutLabel(const QString &text) override;

private:
    QTimer *Timer1;
};
