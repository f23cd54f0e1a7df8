#pragma once

#include <QList>
#include <QString>

#include <functional>

class TIBData;

// Receives each line of a service's verbose output.
using ServiceProgress = std::function<void(const QString &line)>;

// What a service run has to tell the user, in the order it arose: the text, as an
// error or else as a warning. The window that ran the service shows it
// (ShowServiceMessages, core/maintenance/ServiceRuns.h).
struct TServiceMessage
{
    QString Text;
    bool Error = false;
};
using TServiceMessages = QList<TServiceMessage>;

// Backs up the database of the module through the services manager. An empty
// backupFile becomes DefaultBackupFileName(pathText) and is handed back. Server errors
// give false; a backup file that is the database file itself
// is refused. The module's connection is open afterwards. Server errors and the
// refusal are added to messages as warnings.
bool BackupDatabase(TIBData &database, QString &backupFile, const ServiceProgress &onProgress, const QString &pathText,
                    TServiceMessages &messages);

// Restores backupFile over the database of the module (replacing it), with the page
// size the database has now. Server errors are added to messages as warnings. The
// module's connection is open afterwards.
void RestoreDatabase(TIBData &database, const QString &backupFile, const ServiceProgress &onProgress,
                     TServiceMessages &messages);

// The line of a restore's verbose output that follows the last record written: from it
// on, only the database's online and write flags are left to set.
inline constexpr char RestoreDataWrittenLine[] = "finishing, closing, and going home";

// Runs a restore through run, which reads the service's output into the progress it is
// given, passing each line on to onProgress. A run that fails after
// RestoreDataWrittenLine is run once more; a failure that stands is added to messages as
// a warning. Gives whether the restore finished.
bool RunRestoreService(const std::function<void(const ServiceProgress &)> &run, const ServiceProgress &onProgress,
                       TServiceMessages &messages);

// A backup to the default backup file followed by a restore from it.
// A failed backup adds the error "Σφάλμα κατά την ανακατασκευή της βάσης" after its own warnings.
void RebuildDatabase(TIBData &database, const ServiceProgress &onProgress, const QString &pathText,
                     TServiceMessages &messages);

// Sets the automatic sweep interval of the module's database (0 turns it off). The
// connection is closed meanwhile and open afterwards with the transaction started.
void SetSweepInterval(TIBData &database, int interval);

// How many connections are attached to the database of the main module.
int AttachedUserCount();
