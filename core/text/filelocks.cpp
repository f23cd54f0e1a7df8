/*
 * Finds the process that holds a lock on a file by matching device and inode against the rows of
 * /proc/locks, and words a process id for messages. The path overload looks up both numbers and
 * hands them to the other one. An answer is a snapshot: the lock may change hands right after it.
 */
#include "filelocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

qint64 FileLockHolder(dev_t device, ino_t inode, bool exclusiveOnly)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10954229 0 EOF"; a waiting lock is
    // listed with "->" after the number and is nobody's hold yet.
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(::major(device), 2, 16, QLatin1Char('0'))
                             .arg(::minor(device), 2, 16, QLatin1Char('0'))
                             .arg(qulonglong(inode));
    const QStringList rows = QString::fromLatin1(locks.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &row : rows) {
        const QStringList fields = row.simplified().split(u' ');
        // A waiting row has "->" as field 1, which pushes its lock type to field 2, so this test
        // drops it as well.
        if (fields.size() < 6 || (fields.value(1) != u"FLOCK" && fields.value(1) != u"POSIX"))
            continue;
        if (exclusiveOnly && fields.value(3) != u"WRITE")
            continue;
        // Device numbers are two-digit hexadecimal and the inode is decimal: major 254, minor 0
        // gives "fe:00:" and the inode.
        if (fields.value(5).compare(file, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 pid = fields.value(4).toLongLong();
        // A row without a usable process id is passed over, since a later row may still name a
        // holder.
        if (pid > 0)
            return pid;
    }
    return 0;
}

qint64 FileLockHolder(const QString &path, bool exclusiveOnly)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return FileLockHolder(info.st_dev, info.st_ino, exclusiveOnly);
}

QString ProcessText(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    // The process may have ended meanwhile; the open then fails and the text falls back to the
    // number alone.
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? QCoreApplication::translate("FileLocks", "διεργασία %1").arg(pid)
                          : QCoreApplication::translate("FileLocks", "διεργασία %1 (%2)").arg(pid).arg(name);
}
