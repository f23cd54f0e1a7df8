/*
 * Runs backup, restore and rebuild on DataMod and does the bookkeeping around them. Service output
 * goes line by line into the caller's TStepCounter, while warnings and errors collect in a
 * TServiceMessages list that is shown once the service has ended. Afterwards the line count is
 * stored as the length of the next progress bar. Without a DataMod the runs do nothing.
 */
#include "ServiceRuns.h"

#include "MaintHooks.h"
#include "ServiceSteps.h"

#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <utility>

void ShowServiceMessages(const TServiceMessages &messages)
{
    for (const TServiceMessage &message : messages)
        ShowMessageKind(message.Text, QString(), message.Error ? MessageIcon::Error : MessageIcon::Warning);
}

namespace {

// Runs a service and then shows what it had to say, also when it ends by an exception.
bool runShowingMessages(const std::function<bool(TServiceMessages &)> &run)
{
    TServiceMessages messages;
    bool result = false;
    try {
        result = run(messages);
    } catch (...) {
        ShowServiceMessages(messages);
        // Passed on after the messages are shown, so the caller still learns of the failure.
        throw;
    }
    ShowServiceMessages(messages);
    return result;
}

} // namespace

bool RunFileBackup(const QString &file, TStepCounter &counter, QString *written)
{
    if (!DataMod)
        return false;
    QString backupFile = file;
    const bool done = runShowingMessages([&](TServiceMessages &messages) {
        return BackupDatabase(
            *DataMod, backupFile, [&counter](const QString &line) { counter.StepLine(line); }, DataMod->DatabasePath,
            messages);
    });
    // A failed backup keeps the old step count and file name, as its count would make the next bar
    // too short.
    if (done) {
        StoreBackupSteps(counter.Count());
        StoreBackupFile(backupFile);
        if (written)
            *written = backupFile;
    }
    return done;
}

void RunFileRestore(const QString &file, TStepCounter &counter)
{
    if (!DataMod)
        return;
    // Starts true so that a failed restore or an unset callback does not end the program.
    bool versionOk = true;
    TServiceMessages messages;
    try {
        // The restore replaces the database, so the module's own connection has to be closed
        // first.
        DataMod->SetConnected(false);
        RestoreDatabase(*DataMod, file, [&counter](const QString &line) { counter.StepLine(line); }, messages);
        // Empties the list while showing it; otherwise an exception from the version check would
        // make the handler below show the same messages again.
        ShowServiceMessages(std::exchange(messages, {}));
        if (MaintHooks().CheckDatabaseVersion)
            versionOk = MaintHooks().CheckDatabaseVersion();
    } catch (const std::exception &) {
        ShowServiceMessages(messages);
        ShowMessageKind(QCoreApplication::translate("ServiceRuns", "΄Παρουσιάστηκε πρόβλημα κατα την διαδικασία Restore!"),
                        QString(), MessageIcon::Error);
    }
    if (!DataMod->GetConnected())
        DataMod->SetConnected(true);
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    StoreRestoreSteps(counter.Count());
    StoreBackupFile(file);
    if (!versionOk)
        QCoreApplication::exit(1);
}

void RunRebuild(TStepCounter &counter, const std::function<void(const QString &)> &alsoShow)
{
    if (!DataMod)
        return;
    runShowingMessages([&](TServiceMessages &messages) {
        RebuildDatabase(
            *DataMod,
            [&counter, &alsoShow](const QString &line) {
                // Handed on before StepLine, whose event processing then paints the new text at
                // once.
                if (alsoShow)
                    alsoShow(line);
                counter.StepLine(line);
            },
            DataMod->DatabasePath, messages);
        return true;
    });
    StoreRebuildSteps(counter.Count());
}
