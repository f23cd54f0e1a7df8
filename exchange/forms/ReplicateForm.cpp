/*
 * Builds the progress window of a transfer and keeps it current. ShowProgress is called again and
 * again during the work; it moves the bar's value, writes the count and the time since StartTime,
 * and derives the time left from both. StartTime is taken from Clock at construction and again
 * whenever the window is shown or activated, so the times count from the latest of these.
 */
#include "ReplicateForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// The text of a time span given in seconds, by a format of QTime ("mm:ss", "ss", "m").
QString FormatSpan(double seconds, const QString &format)
{
    // The fraction is cut off, not rounded, and the sign dropped. 990.9 seconds become 990, that
    // is 00:16:30, and the format "m" gives 16.
    const int whole = int(std::fabs(seconds));
    return QTime(0, 0).addSecs(whole % 86400).toString(format);
}

} // namespace

T_ReplicateForm::T_ReplicateForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Συγχρονισμός δεδομένων"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(300, 166);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Panel1);

    auto *layout = new QVBoxLayout(Panel1);
    LabelFile = new QLabel(Panel1);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    LabelFile->setWordWrap(true);
    QFont bold = LabelFile->font();
    bold.setBold(true);
    LabelFile->setFont(bold);
    LabelCount = new QLabel(Panel1);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    ProgressBar = new QProgressBar(Panel1);
    ProgressBar->setRange(0, 100);
    // Hidden, yet still in use: ShowProgress takes the end of the scale from its maximum and keeps
    // the position in it.
    ProgressBar->hide();
    Animate = new QProgressBar(Panel1);
    // An empty range makes Qt draw a moving busy bar instead of a share done.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    Animate->hide();
    LabelRestTime = new QLabel(Panel1);
    LabelRestTime->setObjectName(QStringLiteral("LabelRestTime"));
    LabelTime = new QLabel(Panel1);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout->addWidget(LabelFile);
    layout->addWidget(LabelCount);
    layout->addWidget(ProgressBar);
    layout->addWidget(Animate);
    layout->addStretch(1);
    auto *times = new QHBoxLayout;
    times->addWidget(LabelRestTime, 1);
    times->addWidget(LabelTime);
    layout->addLayout(times);

    StartTime = Clock();
}

void T_ReplicateForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a window of its own sets its size; docked in another window, the host's layout decides.
    if (isWindow())
        resize(305, 180);
    StartTime = Clock();
}

void T_ReplicateForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation; the clock restarts only on gaining
    // it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        StartTime = Clock();
        update();
    }
}

void T_ReplicateForm::ShowProgress(int value, int count)
{
    // A position past the bar's end counts as the end: the estimate never turns negative.
    const int maximum = ProgressBar->maximum();
    const int position = std::min(value, maximum);
    ProgressBar->setValue(std::max(position, 0));
    Animate->show();

    LabelCount->setText(count > 0 ? QString::number(count) + tr(" εγγραφές") : QString());
    const double elapsed = double(StartTime.msecsTo(Clock())) / 1000.0;
    LabelTime->setText(FormatSpan(elapsed, QStringLiteral("mm:ss")));

    // Position 0 is kept out because the estimate divides by it.
    if (ShowRemaining && position > 0) {
        // Assumes the rest goes at the pace so far: at 40 of 100 after 12 seconds, 60 x 12 / 40 =
        // 18 seconds.
        const double remaining = double(maximum - position) * elapsed / double(position);
        // At one second or less the label keeps its last text.
        if (std::fabs(remaining) > 1.0) {
            if (remaining < 60.0)
                LabelRestTime->setText(tr("Απομένουν %1 δεπτερόλεπτα").arg(FormatSpan(remaining, QStringLiteral("ss"))));
            else
                LabelRestTime->setText(tr("Απομένουν %1 λεπτά").arg(FormatSpan(remaining, QStringLiteral("m"))));
        }
    } else {
        LabelRestTime->clear();
    }
    // The transfer runs in the same thread, so without this call the labels would not be repainted
    // until it ends. Other pending events are handled here too.
    QCoreApplication::processEvents();
}
