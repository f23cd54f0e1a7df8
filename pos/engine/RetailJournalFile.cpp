/*
 * Does the journal's disk work with plain POSIX calls and locks the folder it lies in. Each change
 * opens its file by name, works through a descriptor of its own and closes it, so only the path,
 * the last error and the broken mark carry over between calls. Errors travel in errno until Fail()
 * stores them, so nothing that may change errno can come in between. The lock stands apart: it
 * keeps one descriptor open from Take() to Release(), and the file operations do not ask for it.
 */
#include "RetailJournalFile.h"

#include <core/text/filelocks.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes fd keeping the errno of the step that failed before it.
void CloseKeepingError(int fd)
{
    // close() may set errno itself, and the callers read it afterwards through Fail().
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

bool RetailJournalFile::WriteAll(int fd, const char *data, qint64 size, qint64 offset)
{
    // A short write goes on where it stopped: 60 of 100 bytes written at 5000 leave 40 for 5060.
    // Size 0 succeeds without a call.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes nothing sets no errno and would loop forever, so it counts as a full
        // disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

std::function<void()> &RetailJournalFile::StepHook()
{
    static std::function<void()> hook;
    return hook;
}

void RetailJournalFile::Step()
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (const auto &hook = StepHook())
        hook();
}

bool RetailJournalFile::Fail()
{
    // A stored 0 would read as success.
    m_error = errno != 0 ? errno : EIO;
    return false;
}

QString RetailJournalFile::ErrorText() const
{
    return QString::fromLocal8Bit(std::strerror(m_error));
}

bool RetailJournalFile::Replace(const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(m_path);
    // In the journal's own folder, since rename() cannot cross file systems.
    const QByteArray temporary = QFile::encodeName(m_path + QStringLiteral(".new"));
    Step();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail();
    Step();
    // The mode given to open() counts only for a file it creates; a leftover ".new" keeps its old
    // one until fchmod().
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes.constData(), bytes.size(), 0);
    if (ok) {
        // Flushed before the rename, or a power loss could leave the journal's name on a file
        // without its bytes.
        Step();
        ok = ::fsync(fd) == 0;
    }
    if (!ok) {
        CloseKeepingError(fd);
        Fail();
        ::unlink(temporary.constData());
        return false;
    }
    ::close(fd);
    Step();
    if (::rename(temporary.constData(), target.constData()) != 0) {
        Fail();
        ::unlink(temporary.constData());
        return false;
    }
    // The new name reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        Step();
        ::fsync(dir);
        ::close(dir);
    }
    m_error = 0;
    // Leftover bytes went with the old file; nothing else clears this mark.
    m_broken = false;
    return true;
}

qint64 RetailJournalFile::Size()
{
    struct stat info;
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0) {
        Fail();
        return -1;
    }
    return qint64(info.st_size);
}

bool RetailJournalFile::Append(const QByteArray &bytes, qint64 at)
{
    const QByteArray target = QFile::encodeName(m_path);
    Step();
    // Without O_CREAT a missing journal is an error, not a new file with a gap before the commit.
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    Step();
    bool ok = WriteAll(fd, bytes.constData(), bytes.size(), at);
    if (ok) {
        Step();
        ok = ::fdatasync(fd) == 0;
    }
    if (!ok) {
        // Stored before the cut below, which may change errno. If 120 bytes of a commit at 5000
        // were written, the file is cut from 5120 back to 5000.
        Fail();
        // What was written of the commit goes again; when it cannot, the file
        // must be replaced whole before the next commit follows it.
        if (::ftruncate(fd, at) != 0 || ::fdatasync(fd) != 0)
            m_broken = true;
        ::close(fd);
        return false;
    }
    ::close(fd);
    m_error = 0;
    return true;
}

bool RetailJournalFile::Truncate(qint64 size)
{
    // Change() returns false for a failed open too, but then the file is untouched and not broken.
    bool opened = false;
    const bool ok = Change([&](int fd) {
        opened = true;
        return ::ftruncate(fd, size) == 0 && ::fdatasync(fd) == 0;
    });
    // Opened and not cut: what follows the size may still be there.
    if (!ok && opened)
        m_broken = true;
    return ok;
}

bool RetailJournalFile::Change(const std::function<bool(int)> &step)
{
    const QByteArray target = QFile::encodeName(m_path);
    Step();
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    Step();
    if (!step(fd)) {
        CloseKeepingError(fd);
        return Fail();
    }
    ::close(fd);
    m_error = 0;
    return true;
}

bool RetailJournalFile::Overwrite(const QByteArray &bytes, qint64 at)
{
    return Change([&](int fd) { return WriteAll(fd, bytes.constData(), bytes.size(), at) && ::fdatasync(fd) == 0; });
}

bool RetailJournalFile::Writable()
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    ::close(fd);
    m_error = 0;
    return true;
}

RetailJournalLock::~RetailJournalLock()
{
    Release();
}

QString RetailJournalLock::RealPath(const QString &journalPath)
{
    // Made absolute without cleaning: "link/.." is where the system takes it,
    // not where the text would.
    QByteArray name = QFile::encodeName(journalPath);
    if (!name.startsWith('/'))
        name = QFile::encodeName(QDir::currentPath()) + '/' + name;
    // A link to a link is followed as the system follows it, as far as it would.
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        // readlink() adds no closing NUL, so the length is needed; a full buffer may hold a
        // shortened target and is not followed.
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        if (size <= 0 || size >= ssize_t(sizeof target))
            break;
        const QByteArray link(target, qsizetype(size));
        // A relative target counts from the link's folder: "/a/b/j" pointing to "../c/k" gives
        // "/a/b/../c/k".
        name = link.startsWith('/') ? link : name.left(name.lastIndexOf('/') + 1) + link;
    }
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? name.left(slash) : QByteArrayLiteral("/");
    char resolved[PATH_MAX];
    // Only the folder is resolved, as realpath() fails for a journal that does not exist yet.
    if (!::realpath(folder.constData(), resolved))
        return QString();
    const QString real = QFile::decodeName(resolved);
    return (real.endsWith(u'/') ? real : real + u'/') + QFile::decodeName(name.mid(slash + 1));
}

bool RetailJournalLock::Take(const QString &journalPath)
{
    // A lock still held by this object would refuse the new open of the same folder.
    Release();
    m_holder = 0;
    m_error = 0;
    const QString real = RealPath(journalPath);
    if (real.isEmpty()) {
        m_error = errno != 0 ? errno : ENOENT;
        return false;
    }
    // Opened for reading only: a lock needs no more, the folder need not be
    // writable, and nothing is created in it.
    const QByteArray folder = QFile::encodeName(QFileInfo(real).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        struct stat info;
        // Held elsewhere is not an error: m_error stays 0 and the holder is looked up by the
        // folder's device and inode.
        if (error == EWOULDBLOCK && ::fstat(fd, &info) == 0)
            m_holder = FileLockHolder(info.st_dev, info.st_ino, true);
        else
            m_error = error;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void RetailJournalLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps a second Release() from closing a descriptor number reused since.
        m_fd = -1;
    }
}
