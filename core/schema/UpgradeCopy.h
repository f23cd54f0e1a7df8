#pragma once

#include <QString>

class TIBData;

// The copy of the database that a schema upgrade keeps from before its first change of
// the metadata until its last step is committed, and puts back when the upgraded file
// turns out damaged. A local database file is copied byte for byte while the run holds
// the engine's own exclusive lock on it, to a temporary name that is synced and then
// renamed, so that a copy under its final name is always whole. A database behind a
// server is backed up by the server's services manager into the database's folder.
class TUpgradeCopy final
{
public:
    // The copy of the module's database as it stands at version fromVersion.
    TUpgradeCopy(TIBData &database, const QString &fromVersion);

    // The copy's path as the computer holding it names it (the server's for a server).
    QString Path() const { return m_path; }
    bool IsLocal() const { return m_local; }
    // Whether a local copy is there; a copy on a server cannot be looked at from here.
    bool Exists() const;

    // Takes the copy, replacing an older file of its name; false with Error set when it
    // could not be made. The module's connection is open afterwards whenever it can be.
    bool Take();
    // Puts the copy in place of the database, which is kept under KeptFile when that
    // can be done (empty otherwise); the copy itself stays. False with Error set when the
    // database was left as it was. The connection is open afterwards whenever it can be.
    bool Restore(const QString &damagedVersion);
    // Deletes a local copy; a server's copy stays where it is.
    void Remove();

    QString Error;
    QString KeptFile;

private:
    bool takeLocal();
    bool restoreLocal(const QString &damagedVersion);
    bool takeOnServer();
    bool restoreOnServer(const QString &damagedVersion);
    void reconnect();

    TIBData &m_database;
    QString m_file;
    QString m_path;
    bool m_local = true;
};

// Where the copy of the database file databaseFile taken at fromVersion lives: beside
// it, "HESTOVA.FDB" at 1.218 giving "HESTOVA.upgrade-from-1.218.FDB", or
// "HESTOVA.upgrade-from-1.218.gbk" for a server's backup. A server's path keeps its
// own separators.
QString UpgradeCopyFileName(const QString &databaseFile, const QString &fromVersion, bool local);
