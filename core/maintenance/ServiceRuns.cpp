#include "ServiceRuns.h"

#include "MaintHooks.h"
#include "ServiceSteps.h"

#include <core/db/DataMod.h>
#include <core/db/DbServices.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

bool RunFileBackup(const QString &file, TStepCounter &counter)
{
    if (!DataMod)
        return false;
    QString backupFile = file;
    const bool done = BackupDatabase(
        *DataMod, backupFile, [&counter](const QString &line) { counter.StepLine(line); }, DataMod->DatabasePath);
    if (done) {
        StoreBackupSteps(counter.Count());
        StoreBackupFile(backupFile);
    }
    return done;
}

void RunFileRestore(const QString &file, TStepCounter &counter)
{
    if (!DataMod)
        return;
    bool versionOk = true;
    try {
        DataMod->SetConnected(false);
        RestoreDatabase(*DataMod, file, [&counter](const QString &line) { counter.StepLine(line); });
        if (MaintHooks().CheckDatabaseVersion)
            versionOk = MaintHooks().CheckDatabaseVersion();
    } catch (const std::exception &) {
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
    RebuildDatabase(
        *DataMod,
        [&counter, &alsoShow](const QString &line) {
            if (alsoShow)
                alsoShow(line);
            counter.StepLine(line);
        },
        DataMod->DatabasePath);
    StoreRebuildSteps(counter.Count());
}
