#pragma once

#include <QString>

class QProgressBar;

// The progress steps (output lines of a server service) of the last run of each
// service, kept in APPINFO so that the next run's bar ends about when the run does.
int StoredBackupSteps();   // BACKUP_STEPS, 500 (also for a stored value below 1)
int StoredRestoreSteps();  // RESTORE_STEPS, 1017
int StoredRebuildSteps();  // REBUILD_STEPS, 1000
void StoreBackupSteps(int steps);
void StoreRestoreSteps(int steps);
void StoreRebuildSteps(int steps);

// The backup file last used (BACKUP_DIRECTORY, long text).
QString StoredBackupFile();
void StoreBackupFile(const QString &file);

// Counts the output lines of a service run and shows the count on a progress
// bar, keeping the window painted between lines.
class TStepCounter final
{
public:
    explicit TStepCounter(QProgressBar *bar = nullptr) : m_bar(bar) {}
    // Count 0 and the bar shown at 0 with maximum steps.
    void Start(int steps);
    // One more line: the count grows, the bar shows it, pending events run.
    void StepLine(const QString &line);
    int Count() const { return m_count; }

private:
    QProgressBar *m_bar;
    int m_count = 0;
};
