/*
 * Names the backup file, runs the backup and remembers its folder for the dialog. RunBackup fixes
 * the path first, then calls the service, shows its messages and finally stores the folder, which
 * StoredFolder reads back the next time. Database exceptions end here as false or an empty string.
 */
#include "BackupJob.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/maintenance/DiskSpace.h>
#include <core/maintenance/ServiceRuns.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const QString FolderKey = QStringLiteral("BCK_DIRECTORY");
}

TBackupJob::TBackupJob(Clock clock, QString programFile) : m_clock(std::move(clock)), m_programFile(std::move(programFile))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    if (m_programFile.isEmpty())
        m_programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString TBackupJob::BackupFileName(const QString &programFile, const QDateTime &at)
{
    // Shop.v2.exe gives Shop, as only the part before the first dot is kept. The time stops at
    // minutes, so two runs within a minute share a name.
    return programFile.section(u'.', 0, 0) + u'_' + at.toString(QStringLiteral("ddMMyyyy_hhmm"))
           + QStringLiteral(".gbk");
}

QString TBackupJob::FileName() const
{
    return BackupFileName(m_programFile, m_clock());
}

bool TBackupJob::MoreThanOneUser() const
{
    return AttachedUserCount() > 1;
}

bool TBackupJob::IsDiskLow() const
{
    return IsDatabaseDiskLow();
}

bool TBackupJob::RunBackup(const QString &folder, const ServiceProgress &progress)
{
    bool done = false;
    // Set before the attempt and built once, so LastFile() names the same file even if the minute
    // changes meanwhile.
    m_lastFile = QDir(folder).filePath(FileName());
    if (DataMod) {
        TServiceMessages messages;
        try {
            QString file = m_lastFile;
            done = BackupDatabase(*DataMod, file, progress, DataMod->DatabasePath, messages);
        } catch (const std::exception &) {
            done = false;
        }
        // Outside the try block, so the messages are shown after an exception too.
        ShowServiceMessages(messages);
    }
    try {
        SetAppInfoData(FolderKey, folder);
    } catch (const std::exception &) {
        // The folder is only remembered for the next time.
    }
    return done;
}

QString TBackupJob::StoredFolder()
{
    try {
        return GetAppInfoData(FolderKey, QString());
    } catch (const std::exception &) {
        return QString();
    }
}
