/*
 * Runs the partner exchanges on a repeating timer, calling jobs that other code puts into the
 * shared TaskJobs() object. Arm starts the timer, Tick runs the jobs in turn, and the dated
 * exports pass through one helper that stores their last date with SetAppInfoDate. Jobs are looked
 * up at each run, so one filled after Arm is picked up by a later tick.
 */
#include "TaskTimer.h"

#include <core/data/AppInfo.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

bool flagOn(const QString &key, const QString &defaultValue)
{
    return GetAppInfoValue(key, defaultValue) == u"T";
}

// Runs a job and swallows whatever it throws.
void swallow(const std::function<void()> &job)
{
    try {
        job();
    } catch (...) {
    }
}

// The date frame of the OK Markets exports: nothing unless today is later than
// the stored last date (none means yesterday); a sent export stores today.
void runDatedExport(const QString &dateKey, const QDate &today, bool salesRange,
                    const std::function<bool(const QDate &, const QDate &)> &job,
                    const std::function<void(const QString &)> &progress, const QString &text)
{
    if (!job)
        return;
    QDate last = GetAppInfoDate(dateKey, QDateTime()).date();
    if (last.isValid() && today <= last)
        return;
    if (!last.isValid())
        last = today.addDays(-1);
    progress(text);
    bool sent = false;
    try {
        // With 3 March stored and 5 March today, sales get 3 to 5 March and accounting 3 to 4
        // March; the sales end is exclusive, so both cover the same two days.
        sent = job(last, salesRange ? today : today.addDays(-1));
    } catch (...) {
        // The text is cleared before the error goes on, and the date stays unstored, so a later
        // run tries the export again.
        progress(QString());
        throw;
    }
    if (sent)
        SetAppInfoDate(dateKey, QDateTime(today, QTime()));
    progress(QString());
}

bool okMarketsMode()
{
    return TaskJobs().OkMarketsMode && TaskJobs().OkMarketsMode();
}

} // namespace

TTaskJobs &TaskJobs()
{
    static TTaskJobs jobs;
    return jobs;
}

TTaskTimer::TTaskTimer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TaskTimer"));
    m_timer->setInterval(900000);
    connect(m_timer, &QTimer::timeout, this, &TTaskTimer::Tick);
}

void TTaskTimer::Arm()
{
    if (m_armed)
        return;
    m_armed = true;
    const int minutes = GetAppInfoInt(QStringLiteral("ZUV_POLLING"), 10);
    // Zero or less leaves the timer stopped unless the OK Markets mode starts it below.
    if (minutes > 0) {
        m_timer->setInterval(minutes * 60000);
        m_timer->start();
    }
    if (!okMarketsMode())
        return;
    swallow([this] { RunOkMarketsSales(); });
    swallow([this] { RunOkMarketsAccounting(); });
    m_timer->setInterval(OkMarketsInterval);
    m_timer->start();
}

void TTaskTimer::Tick()
{
    // progress() runs processEvents(), which could deliver another timeout in the middle of a job;
    // stopping the timer keeps it from firing then.
    m_timer->stop();
    swallow([this] { RunOkMarketsSales(); });
    swallow([this] { RunOkMarketsAccounting(); });
    swallow([this] { RunZuv(); });
    m_timer->start();
}

void TTaskTimer::RunOkMarketsSales()
{
    if (!okMarketsMode() || !flagOn(QStringLiteral("OK_AUTOIMPORT"), QStringLiteral("T")))
        return;
    runDatedExport(QStringLiteral("OK_LAST_SALE_DATE"), Today(), true, TaskJobs().OkMarketsSales,
                   [this](const QString &text) { progress(text); }, tr("Ενημέρωση πωλήσεων OK-Markets . . ."));
}

void TTaskTimer::RunOkMarketsAccounting()
{
    if (!okMarketsMode() || !flagOn(QStringLiteral("OK_AUTOEXPORTGL"), QStringLiteral("T")))
        return;
    runDatedExport(QStringLiteral("OK_LAST_GLDOCS_DATE"), Today(), false, TaskJobs().OkMarketsAccounting,
                   [this](const QString &text) { progress(text); }, tr("Ενημέρωση λογιστικής OK-Markets . . ."));
}

void TTaskTimer::RunZuv()
{
    if (flagOn(QStringLiteral("ZUV_ITEM"), QStringLiteral("F")) && TaskJobs().ZuvItems)
        TaskJobs().ZuvItems(Today());
    if (flagOn(QStringLiteral("ZUV_SALES"), QStringLiteral("F")) && TaskJobs().ZuvSales)
        TaskJobs().ZuvSales();
}

void TTaskTimer::progress(const QString &text)
{
    if (ShowProgress)
        ShowProgress(text);
    QCoreApplication::processEvents();
}
