#pragma once

#include <core/data/DbServices.h>

#include <QDateTime>
#include <QString>

#include <functional>

// The steps of the backup dialog, without the window: the backup file's name,
// the refusal with other users connected, the disk-space question and the run.
class TBackupJob final
{
public:
    using Clock = std::function<QDateTime()>;

    // clock defaults to the computer's clock; programFile to this program's file name.
    explicit TBackupJob(Clock clock = {}, QString programFile = {});

    // The program file's name up to its first ".", "_", at as "ddMMyyyy_hhmm", ".gbk".
    static QString BackupFileName(const QString &programFile, const QDateTime &at);
    // The name of a backup started now.
    QString FileName() const;

    // More than one connection is attached to the database.
    bool MoreThanOneUser() const;
    // The database's disk is nearly full (twice its size is at least the free space).
    bool IsDiskLow() const;

    // Backs the main database up into folder (BCK_DIRECTORY becomes folder whether
    // the backup succeeded or not). False on any error; the service has shown it.
    bool RunBackup(const QString &folder, const ServiceProgress &progress);
    // The full path of the last backup file written or tried.
    QString LastFile() const { return m_lastFile; }

    // The folder last used (BCK_DIRECTORY; empty when it cannot be read).
    static QString StoredFolder();

private:
    Clock m_clock;
    QString m_programFile;
    QString m_lastFile;
};
