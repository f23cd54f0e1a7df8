#pragma once

#include <QString>

#include <functional>

class TIBData;

// Receives each line of a service's verbose output.
using ServiceProgress = std::function<void(const QString &line)>;

// Backs up the database of the module through the services manager. An empty
// backupFile becomes DefaultBackupFileName(pathText) and is handed back. Server errors
// are shown as warnings and give false; a backup file that is the database file itself
// is refused. The module's connection is open afterwards.
bool BackupDatabase(TIBData &database, QString &backupFile, const ServiceProgress &onProgress, const QString &pathText);

// Restores backupFile over the database of the module (replacing it), with the page
// size the database has now. Server errors are shown as warnings. The module's
// connection is open afterwards.
void RestoreDatabase(TIBData &database, const QString &backupFile, const ServiceProgress &onProgress);

// A backup to the default backup file followed by a restore from it.
void RebuildDatabase(TIBData &database, const ServiceProgress &onProgress, const QString &pathText);

// Sets the automatic sweep interval of the module's database (0 turns it off). The
// connection is closed meanwhile and open afterwards with the transaction started.
void SetSweepInterval(TIBData &database, int interval);

// How many connections are attached to the database of the main module.
int AttachedUserCount();
