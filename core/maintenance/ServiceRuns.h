#pragma once

#include <core/data/DbServices.h>

#include <QString>

#include <functional>

class TStepCounter;

// The runs behind the backup, restore and rebuild windows, on the main database.

// Shows what a service run had to tell the user: errors as errors, the rest as warnings.
void ShowServiceMessages(const TServiceMessages &messages);

// Backs up into file (empty: the service's default file beside the database); on
// success BACKUP_STEPS becomes the counted lines, BACKUP_DIRECTORY and written the
// file written. False when the service failed (it has shown why).
bool RunFileBackup(const QString &file, TStepCounter &counter, QString *written = nullptr);

// Restores file over the main database, then runs the main window's schema
// check (a failed check ends the program). A failure of the run is shown as
// "΄Παρουσιάστηκε πρόβλημα κατα την διαδικασία Restore!". In every case the
// connection is open again afterwards, RESTORE_STEPS is the counted lines and
// BACKUP_DIRECTORY the file.
void RunFileRestore(const QString &file, TStepCounter &counter);

// Backup and restore in one run; REBUILD_STEPS becomes the counted lines. Each
// line is also handed to alsoShow when given.
void RunRebuild(TStepCounter &counter, const std::function<void(const QString &)> &alsoShow = {});
