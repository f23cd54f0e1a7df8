#pragma once

#include "RemoteScheduleRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// The scheduled exchange with the ERP application: every tick reloads the
// schedule record (REMOTE row -1) and, when the update is due, refreshes the
// items and exports the period through ErpUpdateRuns(), then stores the moment
// of the last run.
class TRemoteUpdateDM final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using TextSink = std::function<void(const QString &text)>;

    // Loads the record; the timer (10 s) runs when the mode is 1 or 2.
    explicit TRemoteUpdateDM(QObject *parent = nullptr, Clock clock = {});
    ~TRemoteUpdateDM() override;

    QTimer *Timer = nullptr;
    // The main window's status-bar text.
    TextSink StatusText;
    // Tells the user what a run could not do (jobs not available, a failed job).
    TextSink Notice;

    const TRemoteScheduleRecord &Record() const { return m_record; }

    // One tick: reload, check the due rule, run, store the last run.
    void TimerTimer();

private:
    void Load();
    bool Store();

    Clock m_clock;
    TRemoteScheduleRecord m_record;
};
