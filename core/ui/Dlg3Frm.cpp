/*
 * Makes the Yes / No / Cancel box end by itself: the timeout calls done(mrNo), which ends the
 * modal loop in Execute just as a button does. The close box still answers mrCancel through the
 * base class.
 */
#include "Dlg3Frm.h"

#include "Dlgs.h"

#include <QTimer>

T_Dialog3Form::T_Dialog3Form(QWidget *parent)
    : T_Dialog1Form(parent)
    , Timer1(new QTimer(this))
{
    chooseButtonPanel(ButtonPanel::YesNoCancel);
    setCancelButton(noButton());
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        done(mrNo);
    });
    Timer1->start(MessageTimerInterval());
}

int T_Dialog3Form::timerInterval() const
{
    return Timer1->interval();
}

void T_Dialog3Form::layoutLabel(const QString &text)
{
    layoutLabelNaturalWidth(text);
}
