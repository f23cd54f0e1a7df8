/*
 * Turns the file names of jobs into paths inside one configured folder, and writes, reads or
 * deletes files there. FiscalJobFilePath judges a name first as text and then with links resolved.
 * OpenJobFileAt repeats that check and walks by descriptor to the holding folder, and the file
 * operations act on the last name relative to it. Only writing creates folders.
 */
#include "FiscalJobFiles.h"

#include <core/appfolder.h>
#include <core/usersettings.h>

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString FiscalJobFolder()
{
    const QString folder
        = ConfiguredValue("HESTOVA_FISCAL_JOB_FOLDER", u"FiscalJobFolder"_s, u"fiscaljobs"_s);
    // Cleaned because LiesInside compares paths as text, where a leftover ".." would mislead the
    // prefix test.
    return QDir::cleanPath(QDir(ProgramFolder()).absoluteFilePath(QString(folder).replace(u'\\', u'/')));
}

namespace {

// Where a path really leads, its symbolic links followed: the deepest part of it
// that exists, resolved, and the rest as given. Empty when a link on the way leads
// nowhere, since what it would create cannot be told.
QString RealPath(const QString &path)
{
    // Missing names move from head to tail until something exists. If /srv/jobs links to
    // /data/jobs, a missing /srv/jobs/new/a.txt becomes /data/jobs/new/a.txt.
    QString head = path;
    QString tail;
    for (;;) {
        const QFileInfo info(head);
        if (info.exists()) {
            const QString real = info.canonicalFilePath();
            return tail.isEmpty() ? real : real + u'/' + tail;
        }
        // exists() follows links, so a link that gets here has no target.
        if (info.isSymLink())
            return {};
        const qsizetype cut = head.lastIndexOf(u'/');
        if (cut <= 0)
            return path;
        tail = tail.isEmpty() ? head.mid(cut + 1) : head.mid(cut + 1) + u'/' + tail;
        head = head.left(cut);
    }
}

bool LiesInside(const QString &path, const QString &folder)
{
    // The separator belongs to the prefix, so /srv/jobs2/a.txt is not inside /srv/jobs, and
    // neither is the folder itself.
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

std::optional<QString> FiscalJobFilePath(const QString &name, const QString &subFolder)
{
    const QString given = QString(name).replace(u'\\', u'/');
    const qsizetype cut = given.lastIndexOf(u'/') + 1;
    // With sub-folder day, the name out\a.txt becomes out/day/a.txt.
    QString folderPart = given.left(cut);
    if (!subFolder.isEmpty())
        folderPart += QString(subFolder).replace(u'\\', u'/') + u'/';
    const QString path = folderPart + given.mid(cut);
    const QString folder = FiscalJobFolder();
    const QString full = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder + u'/' + path);
    if (!LiesInside(full, folder))
        return std::nullopt;
    // A link inside the folder may lead out of it.
    const QString real = RealPath(full);
    // The folder is resolved too, since it may itself be reached through a link and every real
    // path would then seem to lie outside it.
    if (real.isEmpty() || !LiesInside(real, RealPath(folder)))
        return std::nullopt;
    return full;
}

namespace {

// A descriptor closed with its owner.
class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    // Two owners would close the same descriptor twice, perhaps after its number had been reused.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The file named, opened at: the folder that holds it (a descriptor) and its last
// name. The folders on the way are opened from the export folder's descriptor,
// never through a link, and made when create is set.
struct TJobFileAt
{
    Descriptor Folder;
    QByteArray Name;
};

bool OpenJobFileAt(const QString &name, const QString &subFolder, bool create, TJobFileAt &at)
{
    const std::optional<QString> path = FiscalJobFilePath(name, subFolder);
    if (!path)
        return false;
    const QString folder = FiscalJobFolder();
    const QStringList parts = path->mid(folder.size() + 1).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || (create && !QDir().mkpath(folder)))
        return false;
    // The configured folder may itself be a link; O_NOFOLLOW applies to the names below it.
    at.Folder.reset(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; at.Folder.valid() && i + 1 < parts.size(); ++i) {
        const QByteArray part = QFile::encodeName(parts.at(i));
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(at.Folder.get(), part.constData(), flags);
        // EEXIST means the folder appeared in the meantime, which serves as well; the second open
        // still refuses a link.
        if (next < 0 && errno == ENOENT && create
            && (::mkdirat(at.Folder.get(), part.constData(), 0777) == 0 || errno == EEXIST))
            next = ::openat(at.Folder.get(), part.constData(), flags);
        // Closes the parent only after the child was opened from it. A failed open stores -1,
        // which ends the loop and makes the result false.
        at.Folder.reset(next);
    }
    at.Name = QFile::encodeName(parts.last());
    return at.Folder.valid();
}

bool WriteAll(int fd, const QByteArray &content)
{
    // write may take only part of the bytes, so the loop resumes at the first one left. Empty
    // content succeeds without a write.
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

bool WriteFiscalJobFile(const QString &name, const QString &subFolder, const QByteArray &content)
{
    TJobFileAt at;
    if (!OpenJobFileAt(name, subFolder, true, at))
        return false;
    static QAtomicInteger<quint32> serial;
    // Process id and serial keep concurrent writes apart: the first write in process 1234, to
    // a.txt, uses .a.txt.tmp1234.0. It lies in the target's folder, which the rename needs to stay
    // within one file system.
    const QByteArray temporary = '.' + at.Name + ".tmp" + QByteArray::number(QCoreApplication::applicationPid()) + '.'
                                 + QByteArray::number(serial.fetchAndAddRelaxed(1));
    Descriptor file(::openat(at.Folder.get(), temporary.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid())
        return false;
    const bool written = WriteAll(file.get(), content);
    // Closed before the rename, so the final name appears only after writing has ended.
    file.reset();
    // The rename replaces whatever entry holds the name, a link included, without
    // following it.
    if (written && ::renameat(at.Folder.get(), temporary.constData(), at.Folder.get(), at.Name.constData()) == 0)
        return true;
    ::unlinkat(at.Folder.get(), temporary.constData(), 0);
    return false;
}

std::optional<QByteArray> ReadFiscalJobFile(const QString &name)
{
    TJobFileAt at;
    if (!OpenJobFileAt(name, QString(), false, at))
        return std::nullopt;
    Descriptor file(::openat(at.Folder.get(), at.Name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Tested on the open descriptor, so the answer concerns the very file that is read; folders
    // and devices are refused.
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // An error midway discards the bytes already read instead of returning part of the file.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

void RemoveFiscalJobFile(const QString &name)
{
    TJobFileAt at;
    // A missing file or refused name is passed over silently, so callers can remove without
    // checking first.
    if (OpenJobFileAt(name, QString(), false, at))
        ::unlinkat(at.Folder.get(), at.Name.constData(), 0);
}
