#include "RetailJournalFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes fd keeping the errno of the step that failed before it.
void CloseKeepingError(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

bool RetailJournalFile::WriteAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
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
    if (const auto &hook = StepHook())
        hook();
}

bool RetailJournalFile::Fail()
{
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
    const QByteArray temporary = QFile::encodeName(m_path + QStringLiteral(".new"));
    Step();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail();
    Step();
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes.constData(), bytes.size(), 0);
    if (ok) {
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
    const QByteArray target = QFile::encodeName(m_path);
    Step();
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail();
    Step();
    const bool ok = ::ftruncate(fd, size) == 0 && ::fdatasync(fd) == 0;
    if (!ok) {
        CloseKeepingError(fd);
        m_broken = true;
        return Fail();
    }
    ::close(fd);
    m_error = 0;
    return true;
}
