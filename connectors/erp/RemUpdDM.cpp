/*
 * Drives the scheduled ERP update from a timer. Each tick rereads the schedule, asks
 * IsRemoteUpdateDue, then runs the item refresh followed by the export, and records the finishing
 * time. The jobs come from the shared ErpUpdateRuns object, which has to be filled before an
 * update can run; the clock is injectable, so the due check and the stored time follow the same
 * source.
 */
#include "RemUpdDM.h"

#include "ErpUpdateRuns.h"
#include "RemoteRow.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <exception>

namespace {
const QString TraceSource = QStringLiteral("TRemoteUpdateDM");
}

TErpUpdateRuns &ErpUpdateRuns()
{
    static TErpUpdateRuns runs;
    return runs;
}

TRemoteUpdateDM::TRemoteUpdateDM(QObject *parent, Clock clock)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    Timer = new QTimer(this);
    Timer->setInterval(10000);
    connect(Timer, &QTimer::timeout, this, &TRemoteUpdateDM::TimerTimer);
    Load();
    // In other modes the timer stays idle, so a schedule switched on later in the row is not
    // noticed by itself.
    if (m_record.UpdateMode == TRemoteScheduleRecord::FixedTimes
        || m_record.UpdateMode == TRemoteScheduleRecord::Periodic)
        Timer->start();
}

TRemoteUpdateDM::~TRemoteUpdateDM() = default;

void TRemoteUpdateDM::Load()
{
    // Without a row the record in memory stays as it is.
    if (const auto stored = ReadRemoteData(DataMod->IBTransaction, -1))
        m_record = m_record.Overlaid(*stored);
}

bool TRemoteUpdateDM::Store()
{
    try {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("UPDATE REMOTE SET RM_DATA = :RM_DATA WHERE RM_ID = -1"));
        query.setParam(QStringLiteral("RM_DATA"), m_record.ToBytes());
        query.execute();
        // Retaining keeps the shared transaction usable for its other users after the commit.
        DataMod->IBTransaction.commitRetaining();
        return true;
    } catch (const std::exception &error) {
        AddDebugTrace(TraceSource, QStringLiteral("Last run not stored: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

void TRemoteUpdateDM::TimerTimer()
{
    Timer->stop();
    // No tick can start a second update while the jobs run, even if they process events. The guard
    // restarts the timer on every way out, early returns included, and the interval counts anew
    // from there.
    const auto restart = qScopeGuard([this] { Timer->start(); });
    Load();
    if (!IsRemoteUpdateDue(m_record, m_clock()))
        return;
    const TErpUpdateRuns &runs = ErpUpdateRuns();
    if (!runs.RefreshItems || !runs.ExportPeriod) {
        AddDebugTrace(TraceSource, QStringLiteral("Update due; item refresh and export not available"));
        if (Notice)
            Notice(QCoreApplication::translate(
                "TRemoteUpdateDM",
                "Η ενημέρωση του εμπορικού συστήματος δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"));
        return;
    }
    const auto status = [this](const QString &text) {
        if (StatusText)
            StatusText(text);
    };
    try {
        status(QStringLiteral("Updating Back Office / Ενημέρωση Αποθήκης "));
        runs.RefreshItems();
        status(QStringLiteral("Updating Back Office / Ενημέρωση Εμπορικού "));
        // DateFrom stays empty, and the end of the period is read only after the item refresh has
        // finished.
        TErpExportRun run;
        run.DateTo = m_clock();
        runs.ExportPeriod(run);
        status(QString());
    } catch (const std::exception &error) {
        status(QString());
        AddDebugTrace(TraceSource, QStringLiteral("Update failed: ") + QString::fromUtf8(error.what()));
        if (Notice)
            Notice(QString::fromUtf8(error.what()));
        // LastRun is left alone, so the update remains due and the next tick tries again.
        return;
    }
    m_record.LastRun = DateTimeToDays(m_clock());
    Store();
}
