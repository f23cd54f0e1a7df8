#include "UpgradeCopy.h"

#include <core/data/DbServices.h>
#include <core/data/IBData.h>
#include <core/db/DatabasePath.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TraceSource = QStringLiteral("Upgrade");

// The database file's name with the mark put before its extension; the extension is
// replaced when one is given.
QString besideDatabase(const QString &databaseFile, const QString &mark, const QString &extension = {})
{
    const qsizetype slash = std::max(databaseFile.lastIndexOf(u'/'), databaseFile.lastIndexOf(u'\\'));
    const qsizetype dot = databaseFile.lastIndexOf(u'.');
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? databaseFile.left(dot) : databaseFile;
    const QString ownExtension = hasExtension ? databaseFile.mid(dot) : QString();
    return stem + u'.' + mark + (extension.isEmpty() ? ownExtension : extension);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString joinedTexts(const TServiceMessages &messages)
{
    QStringList texts;
    for (const TServiceMessage &message : messages)
        texts.append(message.Text);
    return texts.join(QStringLiteral("\r\n"));
}

QString inUseText()
{
    return QCoreApplication::translate("TUpgradeCopy", "Η βάση χρησιμοποιείται από άλλο πρόγραμμα.");
}

// A file descriptor closed with its owner.
class Descriptor final
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; the close's own error, else 0.
    int close()
    {
        const int result = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The database file opened and locked as the embedded engine locks it, so that no
// engine (of this program or another) can open it while the lock is held.
bool lockExclusively(const Descriptor &lock, QString &error)
{
    if (lock.get() < 0) {
        error = systemError(errno);
        return false;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? inUseText() : systemError(errno);
        return false;
    }
    return true;
}

void syncFolder(const QString &file)
{
    Descriptor folder(::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Copies the open file source to target through a temporary name beside it: written,
// synced, renamed over target, the folder synced. Empty on success, else why not.
QString copyWhole(int source, const QString &target, mode_t mode)
{
    const QString temporary = target + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    Descriptor out(::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (out.get() < 0)
        return systemError(errno);
    // The temporary file goes whenever the copy does not reach its name.
    auto failed = [&](int error) {
        ::unlink(temporaryName.constData());
        return systemError(error);
    };
    if (::lseek(source, 0, SEEK_SET) < 0)
        return failed(errno);
    std::vector<char> buffer(1 << 20);
    int chunks = 0;
    for (;;) {
        const ssize_t read = ::read(source, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return failed(errno);
        if (read == 0)
            break;
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out.get(), buffer.data() + done, size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return failed(errno);
            done += written;
        }
        // Keeps the program's window alive over a large file.
        if (++chunks % 64 == 0)
            QCoreApplication::processEvents();
    }
    // The mode asked at creation is cut by the umask: the copy gets the database's.
    if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0)
        return failed(errno);
    if (const int error = out.close())
        return failed(error);
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0)
        return failed(errno);
    syncFolder(target);
    return {};
}

} // namespace

QString UpgradeCopyFileName(const QString &databaseFile, const QString &fromVersion, bool local)
{
    return besideDatabase(databaseFile, QStringLiteral("upgrade-from-") + fromVersion,
                          local ? QString() : QStringLiteral(".gbk"));
}

TUpgradeCopy::TUpgradeCopy(TIBData &database, const QString &fromVersion) : m_database(database)
{
    DatabaseProtocol protocol;
    QString server;
    ParseDatabasePath(database.IBase.databaseName(), protocol, server, m_file);
    m_local = protocol == DatabaseProtocol::Local;
    if (m_local)
        m_file = QFileInfo(m_file).absoluteFilePath();
    m_path = UpgradeCopyFileName(m_file, fromVersion, m_local);
}

bool TUpgradeCopy::Exists() const
{
    return !m_local || QFileInfo::exists(m_path);
}

void TUpgradeCopy::reconnect()
{
    try {
        m_database.IBase.open();
        if (!m_database.IBTransaction.isActive())
            m_database.IBTransaction.start();
    } catch (const std::exception &) {
        // The caller's next statement reports the connection.
    }
}

bool TUpgradeCopy::Take()
{
    Error.clear();
    const bool taken = m_local ? takeLocal() : takeOnServer();
    if (taken)
        AddDebugTrace(TraceSource, QStringLiteral("Copy of the database before the upgrade: ") + m_path);
    else
        AddDebugTrace(TraceSource, QStringLiteral("No copy of the database before the upgrade (") + m_path
                                       + QStringLiteral("): ") + Error);
    return taken;
}

bool TUpgradeCopy::takeLocal()
{
    try {
        if (m_database.IBTransaction.isActive())
            m_database.IBTransaction.commit();
        m_database.IBase.close();
    } catch (const std::exception &error) {
        Error = QString::fromUtf8(error.what());
        reconnect();
        return false;
    }
    {
        const QByteArray name = QFile::encodeName(m_file);
        Descriptor lock(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        struct stat status
        {
        };
        if (lockExclusively(lock, Error)) {
            if (::fstat(lock.get(), &status) != 0)
                Error = systemError(errno);
            else
                Error = copyWhole(lock.get(), m_path, status.st_mode & 07777);
        }
    }
    reconnect();
    return Error.isEmpty();
}

bool TUpgradeCopy::takeOnServer()
{
    TServiceMessages messages;
    QString file = m_path;
    bool taken = false;
    try {
        taken = BackupDatabase(m_database, file, {}, m_database.DatabasePath, messages);
    } catch (const std::exception &error) {
        // The backup's own reconnection failed; what the service said comes first.
        messages.append({QString::fromUtf8(error.what()), true});
    }
    Error = joinedTexts(messages);
    if (!taken && Error.isEmpty())
        Error = QCoreApplication::translate("TUpgradeCopy", "Ο διακομιστής δεν ολοκλήρωσε το αντίγραφο.");
    reconnect();
    return taken;
}

bool TUpgradeCopy::Restore(const QString &damagedVersion)
{
    Error.clear();
    KeptFile.clear();
    try {
        if (m_database.IBTransaction.isActive())
            m_database.IBTransaction.rollback();
    } catch (const std::exception &) {
        // A damaged file may refuse even this; the connection is closed next.
    }
    const bool restored = m_local ? restoreLocal(damagedVersion) : restoreOnServer(damagedVersion);
    if (restored)
        AddDebugTrace(TraceSource, QStringLiteral("The copy ") + m_path
                                       + QStringLiteral(" was put back; the damaged file is kept as ") + KeptFile);
    else
        AddDebugTrace(TraceSource, QStringLiteral("The copy ") + m_path + QStringLiteral(" could not be put back: ")
                                       + Error);
    return restored;
}

bool TUpgradeCopy::restoreLocal(const QString &damagedVersion)
{
    try {
        m_database.IBase.close();
    } catch (const std::exception &) {
        // Closing a connection to a damaged file may fail; the lock below tells.
    }
    {
        const QByteArray name = QFile::encodeName(m_file);
        Descriptor lock(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        if (!lockExclusively(lock, Error)) {
            reconnect();
            return false;
        }
        Descriptor copy(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC));
        struct stat status
        {
        };
        if (copy.get() < 0 || ::fstat(lock.get(), &status) != 0) {
            Error = systemError(errno);
            reconnect();
            return false;
        }
        // The copy goes back under a name of its own first, so that the database's
        // name passes from the damaged file to the whole copy in one rename.
        const QString incoming = besideDatabase(m_file, QStringLiteral("upgrade-restoring"));
        Error = copyWhole(copy.get(), incoming, status.st_mode & 07777);
        if (!Error.isEmpty()) {
            reconnect();
            return false;
        }
        QString kept = besideDatabase(m_file, QStringLiteral("upgrade-failed-") + damagedVersion);
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = besideDatabase(m_file, QStringLiteral("upgrade-failed-") + damagedVersion + u'-' + QString::number(n));
        const QByteArray keptName = QFile::encodeName(kept);
        const QByteArray incomingName = QFile::encodeName(incoming);
        // A second name for the damaged file keeps it; where the file system has no
        // such names it is renamed aside, just before the copy takes its place.
        const bool linked = ::link(name.constData(), keptName.constData()) == 0;
        if (!linked && ::rename(name.constData(), keptName.constData()) != 0) {
            Error = systemError(errno);
            ::unlink(incomingName.constData());
            reconnect();
            return false;
        }
        if (::rename(incomingName.constData(), name.constData()) != 0) {
            Error = systemError(errno);
            ::unlink(incomingName.constData());
            if (linked)
                ::unlink(keptName.constData());
            else
                ::rename(keptName.constData(), name.constData());
            reconnect();
            return false;
        }
        KeptFile = kept;
        syncFolder(m_file);
    }
    reconnect();
    return true;
}

bool TUpgradeCopy::restoreOnServer(const QString &damagedVersion)
{
    // The damaged file is backed up first where the server still can; a restore
    // replaces it on the server, which offers no rename.
    TServiceMessages messages;
    QString kept = besideDatabase(m_file, QStringLiteral("upgrade-failed-") + damagedVersion, QStringLiteral(".gbk"));
    try {
        if (BackupDatabase(m_database, kept, {}, m_database.DatabasePath, messages))
            KeptFile = kept;
    } catch (const std::exception &) {
        // A damaged file may not even open again: the restore below replaces it.
    }
    messages.clear();
    try {
        RestoreDatabase(m_database, m_path, {}, messages);
    } catch (const std::exception &error) {
        messages.append({QString::fromUtf8(error.what()), true});
    }
    Error = joinedTexts(messages);
    reconnect();
    return messages.isEmpty() && m_database.IBase.isConnected();
}

void TUpgradeCopy::Remove()
{
    if (m_local && QFile::exists(m_path)) {
        if (QFile::remove(m_path))
            AddDebugTrace(TraceSource, QStringLiteral("Upgrade done; the copy ") + m_path + QStringLiteral(" removed"));
    }
}
