/*
 * Shows a notice that takes no focus and disposes of itself. The constructor starts the timer,
 * Display sizes, places and paints the form, and the timeout deletes it, so it must be created
 * with new and needs a running event loop to go away.
 */
#include "Dlg2Frm.h"

#include "Dlgs.h"

#include <QCoreApplication>
#include <QFrame>
#include <QTimer>

namespace {
constexpr int ClientHeight = 74;
}

T_Dialog2Form::T_Dialog2Form(QWidget *parent)
    : T_MessageBaseForm(parent)
    , Panel1(new QFrame(this))
    , Timer1(new QTimer(this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->lower();
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        hide();
        // Hiding is not closing, so WA_DeleteOnClose does not act here and the form has to be
        // released explicitly.
        deleteLater();
    });
    Timer1->start(MessageTimerInterval());
}

int T_Dialog2Form::timerInterval() const
{
    return Timer1->interval();
}

void T_Dialog2Form::Display(const QString &text)
{
    layoutLabelNaturalWidth(text);
    fitMessagePanel();
    setFixedHeight(ClientHeight);
    // The frame takes its width from the form, which fitMessagePanel() has just fixed.
    Panel1->setGeometry(0, 0, width(), ClientHeight);
    centreOverMainWindow();
    show();
    QCoreApplication::processEvents();
}
