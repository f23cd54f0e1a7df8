/*
 * Runs synchronisation scenarios and rebuild jobs at set times of the day. The schedule is read
 * from the database and sorted by time; ArmTimer picks the row to wait for and the length of the
 * next tick, and each tick runs that row if it is due and then arms the timer again. A database
 * event re-reads the schedule when it changes. Clock, jobs and the busy check are replaceable
 * functions, and one instance lives from StartHestovaAutoUpdate until the application quits.
 */
#include "AutoSynchro.h"

#include "BrUpdateForm.h"
#include "LiveDebugForm.h"

#include <documents/forms/ReUpdateForms.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/WaitForm.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Limits of a tick in milliseconds, 10 seconds to 5 minutes. IsDue uses the same interval as its
// tolerance, so changing them also changes how late a row may still run.
constexpr int MinInterval = 10000;
constexpr int MaxInterval = 300000;
const QString ScenarioEvent = QStringLiteral("SCENARIOCHANGED");
const QString TraceSource = QStringLiteral("THestovaAutoUpdateDM");

QString Tr(const char *text)
{
    return QCoreApplication::translate("THestovaAutoUpdateDM", text);
}

// A static inside the function is created on first use, independent of the initialisation order of
// other files.
std::unique_ptr<THestovaAutoUpdateDM> &SchedulerInstance()
{
    static std::unique_ptr<THestovaAutoUpdateDM> scheduler;
    return scheduler;
}

// Hides the wait window however the job ends.
struct TWaitMessage
{
    explicit TWaitMessage(const QString &text)
    {
        if (TWaitForm1 *wait = WaitForm1())
            wait->ShowMessage1(text);
    }
    // The form is looked up again because it may have gone while the job ran.
    ~TWaitMessage()
    {
        if (TWaitForm1 *wait = WaitForm1())
            wait->HideForm();
    }
    TWaitMessage(const TWaitMessage &) = delete;
    TWaitMessage &operator=(const TWaitMessage &) = delete;
};

} // namespace

// Returns a reference so that another module can install the function; while it is empty, RunRow
// makes no ERP refresh.
std::function<int()> &SiteErpLinkKind()
{
    static std::function<int()> hook;
    return hook;
}

std::function<bool(const QString &tasks)> &ScheduledErpRefresh()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

THestovaAutoUpdateDM::THestovaAutoUpdateDM(QObject *parent)
    : QObject(parent)
{
    Timer.setSingleShot(false);
    Timer.setInterval(MaxInterval);
    connect(&Timer, &QTimer::timeout, this, &THestovaAutoUpdateDM::TimerTimer);
    Clock = [] { return GetWorkingDate().time(); };
    // Placeholder until StartHestovaAutoUpdate supplies the real check.
    Busy = [] { return false; };
    EventsActive = [] { return DataMod && DataMod->EventsEnabled; };
    RunScenario = [](const QString &code) {
        TBrUpdateForm form;
        // Reset before the dialog runs and read after it, because the result of exec() is not
        // used: success is judged by Failed alone.
        form.Failed = false;
        form.ScenarioCode = code;
        form.exec();
        return !form.Failed;
    };
    RunRebuild = [this](const QString &job) {
        std::unique_ptr<TReUpdateForm> form;
        QString message;
        if (job == StockRebuildJob) {
            form = std::make_unique<TReUpdateItemForm>();
            message = Tr("Γίνεται επανενημέρωση αποθήκης");
        } else {
            form = std::make_unique<TReUpdateAccountForm>();
            message = Tr("Γίνεται επανενημέρωση πελατών / προμηθευτών");
        }
        // Scheduled jobs run unattended, so errors go to the live window and the trace below
        // instead of a message.
        form->ShowErrors = false;
        bool done = false;
        {
            const TWaitMessage wait(message);
            done = form->Rebuild();
        }
        if (!done) {
            LiveLine(job + QStringLiteral(": ") + form->LastError, 2);
            AddDebugTrace(TraceSource, job + QStringLiteral(": ") + form->LastError);
        }
        return done;
    };
    RunErpRefresh = [](const QString &tasks) {
        if (!ScheduledErpRefresh()) {
            AddDebugTrace(TraceSource, QStringLiteral("ERP refresh not available: ") + tasks);
            // Counts as a failure, so RunRow leaves out a scenario that needs a refresh first.
            return false;
        }
        return ScheduledErpRefresh()(tasks);
    };
}

THestovaAutoUpdateDM::~THestovaAutoUpdateDM()
{
    // The event handler holds this object's pointer and must not outlive it.
    if (m_registered && DataMod)
        DataMod->UnregisterEvent(ScenarioEvent);
}

void THestovaAutoUpdateDM::DataModuleCreate()
{
    ArmTimer(true);
    if (DataMod)
        m_registered = DataMod->RegisterEvent(ScenarioEvent, [this](QObject *) { ScenarioChanged(); });
}

void THestovaAutoUpdateDM::LoadSchedule()
{
    Schedule.clear();
    Current = -1;
    // Uses the transaction set by the owner, or the data module's if there is none; it is started
    // when needed and left open.
    fb::Transaction *transaction = Transaction ? Transaction : &DataMod->IBTransaction;
    if (!transaction->isActive())
        transaction->start();
    const std::unique_ptr<fb::Query> rows =
        fb::SelectRows(*transaction, QStringLiteral("SELECT * FROM SYNCSETSCEDULE WHERE SSS_ENABLE = 'T'"));
    const int code = rows->columnIndex(QStringLiteral("SS_CODE"));
    const int time = rows->columnIndex(QStringLiteral("SSS_TIME"));
    const int after = rows->columnIndex(QStringLiteral("SSS_ENTERSOFT"));
    const int before = rows->columnIndex(QStringLiteral("SSS_ENTERSOFT2"));
    while (rows->next()) {
        // A row without a time reads as midnight.
        const QTime at = rows->isNull(time) ? QTime(0, 0) : rows->asTime(time);
        Schedule.append({rows->asString(code).trimmed(), at, rows->asString(after).trimmed(),
                         rows->asString(before).trimmed()});
    }
    std::stable_sort(Schedule.begin(), Schedule.end(),
                     [](const TScheduleRow &a, const TScheduleRow &b) { return a.Time < b.Time; });
}

void THestovaAutoUpdateDM::ArmTimer(bool read)
{
    if (read)
        LoadSchedule();
    Timer.stop();
    qint64 interval = MaxInterval;
    if (!Schedule.isEmpty()) {
        const int now = Clock().msecsSinceStartOfDay();
        // f: now less the row's time; the first row still ahead today, or the last row.
        Current = 0;
        qint64 f = now - Schedule[0].Time.msecsSinceStartOfDay();
        // Skips rows whose time has passed. With rows at 08:00 and 14:00 and the clock at 13:56,
        // it stops at 14:00 with f = -240000.
        while (f > 0 && Current + 1 < Schedule.size()) {
            ++Current;
            f = now - Schedule[Current].Time.msecsSinceStartOfDay();
        }
        if (f <= 0)
            interval = -f / 2;
        const int seconds = static_cast<int>(std::abs(f) / 1000);
        LiveLine(Tr("Χρόνος για σενάριο ") + Schedule[Current].Code + QStringLiteral(": ") +
                     QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss")),
                 f < 0 ? 1 : 2);
    }
    Timer.setInterval(static_cast<int>(std::clamp<qint64>(interval, MinInterval, MaxInterval)));
    Timer.start();
}

// Due from the row's time until one tick later. It relies on the interval of the tick that has
// just ended, so it must be asked before ArmTimer sets a new one.
bool THestovaAutoUpdateDM::IsDue() const
{
    if (Current < 0 || Current >= Schedule.size())
        return false;
    const qint64 x = Clock().msecsSinceStartOfDay() - Schedule[Current].Time.msecsSinceStartOfDay();
    return x >= 0 && x <= Timer.interval();
}

void THestovaAutoUpdateDM::TimerTimer()
{
    // The scenario dialog runs its own event loop, in which a running timer could start a second
    // job.
    Timer.stop();
    try {
        if (!Busy() && IsDue()) {
            // A copy: a job may read the schedule again while it runs.
            const TScheduleRow row = Schedule[Current];
            RunRow(row);
        }
        // Without database events no change would be announced, so the schedule is then read again
        // at each tick.
        ArmTimer(!EventsActive());
    } catch (const std::exception &error) {
        // The timer stays off until the next change of the schedule re-arms it.
        LiveLine(QString::fromUtf8(error.what()), 2);
        AddDebugTrace(TraceSource, QString::fromUtf8(error.what()));
    }
}

// A rebuild stands alone. For a scenario the order is refresh, scenario, refresh, and a failed
// step ends the chain.
void THestovaAutoUpdateDM::RunRow(const TScheduleRow &row)
{
    if (row.Code == StockRebuildJob || row.Code == AccountRebuildJob) {
        RunRebuild(row.Code);
        return;
    }
    const bool erpLink = SiteErpLinkKind() && SiteErpLinkKind()() == 3;
    if (erpLink && !row.ErpBefore.isEmpty() && !RunErpRefresh(row.ErpBefore))
        return;
    const bool updated = RunScenario(row.Code);
    if (erpLink && !row.ErpAfter.isEmpty() && updated)
        RunErpRefresh(row.ErpAfter);
}

void THestovaAutoUpdateDM::ScenarioChanged()
{
    ArmTimer(true);
}

void THestovaAutoUpdateDM::LiveLine(const QString &text, int kind)
{
    if (TLiveDebugForm *log = LiveDebugForm())
        log->AddLine(text, kind);
}

// Null before the start and after the release; ownership stays here.
THestovaAutoUpdateDM *HestovaAutoUpdate()
{
    return SchedulerInstance().get();
}

// Only the first call has an effect; a later one keeps the existing scheduler and ignores its busy
// function, which must be callable.
bool StartHestovaAutoUpdate(std::function<bool()> busy)
{
    if (!SchedulerInstance()) {
        auto scheduler = std::make_unique<THestovaAutoUpdateDM>();
        scheduler->Busy = std::move(busy);
        scheduler->DataModuleCreate();
        // Stored only after its set-up succeeded, so if that throws, a later call can try again.
        SchedulerInstance() = std::move(scheduler);
        // Releases the timer and the event registration while the application object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeHestovaAutoUpdate(); });
    }
    return true;
}

void FreeHestovaAutoUpdate()
{
    SchedulerInstance().reset();
}
