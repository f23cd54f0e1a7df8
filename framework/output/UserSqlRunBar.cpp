/*
 * Shows a bar with a busy indicator, the elapsed time and a stop button while a session runs a
 * statement, and keeps the window's other controls disabled for that time. Open returns only when
 * the run has ended, yet events are still handled meanwhile, so Stop, PutOffClose and the timer
 * act during it. They rely on state Open sets at its start, and m_session is cleared again by its
 * restore step.
 */
#include "UserSqlRunBar.h"

#include "UserSql.h"

#include <core/forms/BForm.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

TUserSqlRunBar::TUserSqlRunBar(T_BForm *window)
    : QWidget(window->PanClient)
    , Caption(new QLabel(this))
    , StopButton(new QPushButton(tr("Διακοπή"), this))
    , m_window(window)
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("RunBar"));
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setMinimumWidth(StopButton->sizeHint().width());
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(busy);
    layout->addWidget(Caption, 1);
    layout->addWidget(StopButton);
    connect(StopButton, &QPushButton::clicked, this, &TUserSqlRunBar::Stop);
    connect(m_tick, &QTimer::timeout, this, &TUserSqlRunBar::showElapsed);
    m_tick->setInterval(500);
    // The client panel's layout must be a QBoxLayout, since the cast is not checked at run time.
    auto *client = static_cast<QBoxLayout *>(window->PanClient->layout());
    client->insertWidget(client->indexOf(window->StatusBar), this);
    hide();
}

bool TUserSqlRunBar::Open(TUserSqlSession &session, TDataSet &dataSet, bool readAll)
{
    const QList<QWidget *> busy{m_window->PanelTool, m_window->PageScroll, m_window->PanButton};
    QList<QWidget *> disabled;
    for (QWidget *widget : busy) {
        // Only widgets that were enabled are remembered, so restore does not enable one the window
        // had disabled itself.
        if (widget->isEnabled()) {
            widget->setEnabled(false);
            disabled << widget;
        }
    }
    const QPointer<QWidget> focus = QApplication::focusWidget();
    m_session = &session;
    m_closeWhenDone = false;
    m_clock.start();
    showElapsed();
    show();
    StopButton->setFocus();
    m_tick->start();
    const auto restore = [&] {
        m_tick->stop();
        m_session = nullptr;
        hide();
        for (QWidget *widget : std::as_const(disabled))
            widget->setEnabled(true);
        if (focus)
            focus->setFocus();
        // Posted to the event loop so that the window does not close inside Open; a window
        // destroyed before then drops the call.
        if (m_closeWhenDone)
            QTimer::singleShot(0, m_window, [window = m_window] { window->CloseWindow(); });
    };
    bool done = false;
    try {
        done = session.OpenOffThread(dataSet, readAll);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return done;
}

void TUserSqlRunBar::Stop()
{
    if (m_session)
        m_session->Cancel();
}

bool TUserSqlRunBar::PutOffClose()
{
    if (!m_session)
        return false;
    m_closeWhenDone = true;
    Stop();
    return true;
}

void TUserSqlRunBar::showElapsed()
{
    // Whole seconds: 125000 ms gives 125, shown as 02:05. Minutes have no upper limit, so an hour
    // reads 60:00.
    const qint64 seconds = m_clock.elapsed() / 1000;
    Caption->setText(tr("Εκτέλεση ερωτήματος: %1:%2")
                         .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                         .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}
