/*
 * Keeps the step counts and the last backup file in APPINFO, and moves a progress bar by counting
 * output lines. The count of one run becomes the bar's maximum in the next.
 */
#include "ServiceSteps.h"

#include <core/data/AppInfo.h>

#include <QCoreApplication>
#include <QProgressBar>

namespace {
const QString BackupStepsKey = QStringLiteral("BACKUP_STEPS");
const QString RestoreStepsKey = QStringLiteral("RESTORE_STEPS");
const QString RebuildStepsKey = QStringLiteral("REBUILD_STEPS");
const QString BackupFileKey = QStringLiteral("BACKUP_DIRECTORY");
constexpr int DefaultBackupSteps = 500;
} // namespace

int StoredBackupSteps()
{
    const int steps = GetAppInfoInt(BackupStepsKey, DefaultBackupSteps);
    // A stored 0 would give the bar the range 0 to 0, which Qt draws as a busy indicator without
    // progress.
    return steps < 1 ? DefaultBackupSteps : steps;
}

int StoredRestoreSteps()
{
    return GetAppInfoInt(RestoreStepsKey, 1017);
}

int StoredRebuildSteps()
{
    return GetAppInfoInt(RebuildStepsKey, 1000);
}

void StoreBackupSteps(int steps)
{
    SetAppInfoInt(BackupStepsKey, steps);
}

void StoreRestoreSteps(int steps)
{
    SetAppInfoInt(RestoreStepsKey, steps);
}

void StoreRebuildSteps(int steps)
{
    SetAppInfoInt(RebuildStepsKey, steps);
}

QString StoredBackupFile()
{
    return GetAppInfoData(BackupFileKey, QString());
}

void StoreBackupFile(const QString &file)
{
    SetAppInfoData(BackupFileKey, file);
}

void TStepCounter::Start(int steps)
{
    m_count = 0;
    if (m_bar) {
        m_bar->setRange(0, steps);
        m_bar->setValue(0);
        m_bar->show();
    }
}

void TStepCounter::StepLine(const QString &)
{
    ++m_count;
    if (m_bar)
        m_bar->setValue(qMin(m_count, m_bar->maximum()));
    QCoreApplication::processEvents();
}
