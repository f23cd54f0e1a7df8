#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

class QWidget;

namespace fb {
class Transaction;
}

// The ERP link kind of the site (3: the staging link, whose refresh tasks may frame a
// scheduled scenario); reads 0 until the ERP staging link fills it.
std::function<int()> &SiteErpLinkKind();
// The ERP staging refresh window (TRefreshItemZForm) run unattended with the ticked
// task numbers of a comma list; true when it did not fail. Filled by the ERP staging link.
std::function<bool(const QString &tasks)> &ScheduledErpRefresh();

// The job codes of the schedule besides the scenarios.
inline const QString StockRebuildJob = QStringLiteral("JOB-01");
inline const QString AccountRebuildJob = QStringLiteral("JOB-02");

// One enabled row of SYNCSETSCEDULE.
struct TScheduleRow
{
    QString Code;
    QTime Time;
    // ERP refresh tasks after (SSS_ENTERSOFT) and before (SSS_ENTERSOFT2) the scenario.
    QString ErpAfter;
    QString ErpBefore;
};

// The scheduler: runs, at the times of SYNCSETSCEDULE, the branch-update scenarios and
// the two rebuild jobs without a user. The timer waits half the time left to the next
// row (10 seconds to 5 minutes); a row is due when its time passed by at most one
// interval. A change of the table reaches it through "SCENARIOCHANGED".
class THestovaAutoUpdateDM final : public QObject
{
    Q_OBJECT
public:
    explicit THestovaAutoUpdateDM(QObject *parent = nullptr);
    ~THestovaAutoUpdateDM() override;

    // Reads the schedule, arms the timer and registers "SCENARIOCHANGED".
    void DataModuleCreate();
    // "SELECT * FROM SYNCSETSCEDULE WHERE SSS_ENABLE = 'T'", kept sorted by time.
    void LoadSchedule();
    void ArmTimer(bool read);
    // The current row's time passed by 0 to one timer interval.
    bool IsDue() const;
    void TimerTimer();
    void ScenarioChanged();

    // The enabled rows by time and the one the timer waits for.
    QList<TScheduleRow> Schedule;
    int Current = -1;
    QTimer Timer;

    // The time of day now (the working date's); tests set their own.
    std::function<QTime()> Clock;
    // The transaction the schedule is read on (the main one by default).
    fb::Transaction *Transaction = nullptr;
    // The main window's branch-update busy flag: while set, due runs are skipped.
    std::function<bool()> Busy;
    // The jobs; each true when it did not fail. By default the branch update window
    // by ScenarioCode, the rebuild windows with the wait window, ScheduledErpRefresh().
    std::function<bool(const QString &code)> RunScenario;
    std::function<bool(const QString &job)> RunRebuild;
    std::function<bool(const QString &tasks)> RunErpRefresh;
    // Whether the database events keep the schedule current (then a re-arm does not read it).
    std::function<bool()> EventsActive;

private:
    void RunRow(const TScheduleRow &row);
    void LiveLine(const QString &text, int kind);
    bool m_registered = false;
};

// The scheduler of this station (nullptr until started).
THestovaAutoUpdateDM *HestovaAutoUpdate();
// Creates the one scheduler (the station service "THestovaAutoUpdateDM") reading the
// main window's busy flag through busy.
bool StartHestovaAutoUpdate(std::function<bool()> busy);
void FreeHestovaAutoUpdate();
