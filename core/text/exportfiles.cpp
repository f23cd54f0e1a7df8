/*
 * Builds an export under a hidden name in the target's own folder and then renames it into place.
 * Later steps pull in the earlier ones: Publish calls Finish, and Finish and Write call Open, so
 * an export without a Write still yields a file. The flock on the hidden file marks it as
 * belonging to a living run, and both the removal of left-overs and PublishRecorded try that lock
 * before they touch the file. The low-level helpers report failure through errno, which callers
 * save before any clean-up; the first failure's text stays in m_error and keeps the object from
 * opening again.
 */
#include "exportfiles.h"

#include "environment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ExportText(const char *text)
{
    return QCoreApplication::translate("TExportFile", text);
}

QString ExportSystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ExportNativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The part of the hidden names that tells this computer's files from another's
// in a shared folder.
QString ExportComputerTag()
{
    // A hash gives a tag of fixed length, made of characters fit for a file name whatever the
    // computer is called.
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(GetPCName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return tag;
}

QString ExportStagedPrefix(const QString &target)
{
    // Creation, the removal of left-overs and the check in PublishRecorded share this prefix;
    // changing it would strand the hidden files and records of earlier runs.
    return u'.' + QFileInfo(target).fileName() + QStringLiteral(".hestova-") + ExportComputerTag() + u'-';
}

QString NewExportStagedPath(const QString &target)
{
    // The random number keeps runs apart; should two ever meet, O_EXCL at the open makes the
    // second fail instead of overwriting the first.
    const QString unique = QString::number(QRandomGenerator::system()->generate64(), 16);
    return QDir(QFileInfo(target).absolutePath()).filePath(ExportStagedPrefix(target) + unique);
}

// The identity of a file as the append found it: device, inode and the time of
// its last change; empty when it does not exist.
QByteArray ExportFileIdentity(const struct stat &info)
{
    // The inode shows a file replaced by another, the change time one rewritten in place. The size
    // is compared separately.
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':'
           + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

bool SyncExportFolder(const QString &path)
{
    const int fd = ::open(ExportNativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL means that this kind of file cannot be synced at all, as on file systems without
    // folder syncing, and counts as success.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Whether the seam's faults apply to target.
bool ExportFaultsApply(const QString &target)
{
    const QString &only = ExportFileFaults().Only;
    return only.isEmpty() || QFileInfo(target).fileName() == only;
}

// Writes all bytes to fd (a file of target) under the seam's disk space; errno tells a failure.
bool WriteAllExportBytes(int fd, const char *data, qint64 size, const QString &target)
{
    TExportFileFaults &faults = ExportFileFaults();
    const bool limited = faults.SpaceLeft >= 0 && ExportFaultsApply(target);
    qint64 allowed = size;
    if (limited && allowed > faults.SpaceLeft)
        allowed = faults.SpaceLeft;
    qint64 done = 0;
    while (done < allowed) {
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    // The budget runs across calls: with SpaceLeft at 10, a write of 6 leaves 4, and a second
    // write of 6 puts out 4 bytes and then fails with ENOSPC.
    if (limited)
        faults.SpaceLeft -= done;
    if (done < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Copies the bytes of source from offset on to the end of fd (a file of target).
bool CopyExportBytes(int source, qint64 offset, int fd, const QString &target)
{
    // The source can be the very descriptor the export was written through, whose position stands
    // at its end, so reading needs this seek.
    if (::lseek(source, offset, SEEK_SET) < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAllExportBytes(fd, buffer, n, target))
            return false;
    }
}

bool RenameExportFile(const QString &from, const QString &to)
{
    // Sets errno as a real rename would, so callers treat both failures alike.
    if (const int error = ExportFileFaults().RenameError; error && ExportFaultsApply(to)) {
        errno = error;
        return false;
    }
    return ::rename(ExportNativePath(from).constData(), ExportNativePath(to).constData()) == 0;
}

void TellExportStep(const QString &text)
{
    if (const auto &step = ExportFileStep())
        step(text);
}

// Removes the hidden files of target that this computer's runs left behind: those
// no living run holds.
void RemoveExportLeftOvers(const QString &target)
{
    const QDir folder(QFileInfo(target).absolutePath());
    const QString prefix = ExportStagedPrefix(target);
    const QStringList names = folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // A target name may itself hold wildcard characters, which makes the pattern match other
        // files; the literal prefix decides.
        if (!name.startsWith(prefix))
            continue;
        const QByteArray path = ExportNativePath(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A run's lock goes when its process ends, so getting it here shows that nobody holds the
        // file. A file left by Release carries no lock either, so its record has to be published
        // before the same target is opened for a new export.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Lays staged over target. When target is no longer what the append found
// (baseIdentity, baseSize), the new bytes of staged (after baseSize) go after what
// target holds now, in a second hidden file renamed over it.
bool PlaceExportStaged(const QString &staged, int stagedFd, const QString &target, bool append, bool baseExists,
                 qint64 baseSize, const QByteArray &baseIdentity, int &error)
{
    if (append) {
        struct stat now{};
        const bool exists = ::stat(ExportNativePath(target).constData(), &now) == 0;
        // A target that was absent and still is counts as unchanged; one that exists must match in
        // identity and size.
        const bool unchanged = exists == baseExists
                               && (!exists || (ExportFileIdentity(now) == baseIdentity && qint64(now.st_size) == baseSize));
        // Example: a base of 100 bytes plus 20 new ones makes a staged file of 120. If the target
        // now holds 30 other bytes, the rebuilt file gets those 30 and then the staged bytes from
        // offset 100 on, 50 in all. If the target is gone, it gets just the 20 new bytes.
        if (!unchanged) {
            const QString rebuilt = NewExportStagedPath(target);
            const int fd = ::open(ExportNativePath(rebuilt).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                error = errno;
                return false;
            }
            // Carries the first failure through the steps below: each one runs only while
            // everything before it has worked, so a partly built file is not renamed.
            bool done = true;
            if (exists) {
                const int current = ::open(ExportNativePath(target).constData(), O_RDONLY | O_CLOEXEC);
                done = current >= 0 && CopyExportBytes(current, 0, fd, target);
                if (current >= 0)
                    ::close(current);
                if (done)
                    ::fchmod(fd, now.st_mode & 07777);
            }
            // Without a base the whole staged file is new, so copying starts at 0. The sync comes
            // before the rename so that the target's name does not point at bytes still on their
            // way to the disk.
            done = done && CopyExportBytes(stagedFd, baseExists ? baseSize : 0, fd, target) && ::fsync(fd) == 0;
            done = done && RenameExportFile(rebuilt, target);
            // Read before close, which may change errno; it has a meaning only when done is false.
            error = errno;
            ::close(fd);
            if (!done) {
                ::unlink(ExportNativePath(rebuilt).constData());
                return false;
            }
            ::unlink(ExportNativePath(staged).constData());
            // The staged file goes only after the rename above, because until then it is the one
            // complete copy of the new bytes.
            SyncExportFolder(target);
            return true;
        }
    }
    if (!RenameExportFile(staged, target)) {
        error = errno;
        return false;
    }
    // The result is not passed on, since the target already has its new content.
    SyncExportFolder(target);
    return true;
}

QString EncodedExportPath(const QString &path)
{
    // Percent-encoding keeps the record in plain ASCII for Greek file names too, with the slashes
    // left readable.
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString DecodedExportPath(const QJsonValue &value)
{
    // A missing or non-text value gives an empty path, which PublishRecorded refuses as a target.
    return QUrl::fromPercentEncoding(value.toString().toLatin1());
}

} // namespace

TExportFileFaults &ExportFileFaults()
{
    static TExportFileFaults faults;
    return faults;
}

std::function<void(const QString &step)> &ExportFileStep()
{
    static std::function<void(const QString &)> step;
    return step;
}

// The path is made absolute at once, so a later change of the working folder does not move the
// export. Nothing touches the disk before Open.
TExportFile::TExportFile(const QString &target, Mode mode)
    : m_target(QFileInfo(target).absoluteFilePath()), m_mode(mode)
{
}

TExportFile::~TExportFile()
{
    if (!m_published && !m_released)
        Discard();
}

bool TExportFile::fail(const QString &text, int error)
{
    // Only the first failure is kept, as later ones tend to follow from it. Both values go in
    // through one arg call, so a "%2" inside the path is not taken for a place marker. The result
    // is false in every case, so callers can return it directly.
    if (m_error.isEmpty())
        m_error = text.arg(QDir::toNativeSeparators(m_target), ExportSystemText(error));
    return false;
}

bool TExportFile::Open()
{
    // A repeated call just reports whether the file is open; after a failure or a publish nothing
    // is created again.
    if (m_fd >= 0 || HasFailed() || m_published)
        return m_fd >= 0;
    const QString cannotCreate = ExportText("Αδύνατη η δημιουργία του αρχείου %1: %2");
    RemoveExportLeftOvers(m_target);
    struct stat base{};
    m_baseExists = ::stat(ExportNativePath(m_target).constData(), &base) == 0;
    // Whatever is not a regular file, such as a folder or a device, is refused before a rename
    // could replace it.
    if (m_baseExists && !S_ISREG(base.st_mode))
        return fail(cannotCreate, EISDIR);
    if (const int error = ExportFileFaults().OpenError; error && ExportFaultsApply(m_target))
        return fail(cannotCreate, error);
    m_staged = NewExportStagedPath(m_target);
    // Opened for reading too, because placing an append may have to copy the new bytes back out of
    // this descriptor.
    m_fd = ::open(ExportNativePath(m_staged).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return fail(cannotCreate, errno);
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // The new file replaces the old one's inode, so the permission bits must be carried over;
    // fchmod is not narrowed by the umask.
    if (m_baseExists)
        ::fchmod(m_fd, base.st_mode & 07777);
    if (m_mode == Append && m_baseExists) {
        const int source = ::open(ExportNativePath(m_target).constData(), O_RDONLY | O_CLOEXEC);
        // Taken from the open descriptor, so identity and size describe the very file whose bytes
        // are copied, even if the target was replaced since the stat above.
        struct stat opened{};
        if (source < 0 || ::fstat(source, &opened) != 0) {
            // Saved first, because close and Discard can overwrite errno.
            const int error = errno;
            if (source >= 0)
                ::close(source);
            Discard();
            return fail(ExportText("Αδύνατη η ανάγνωση του αρχείου %1: %2"), error);
        }
        m_baseIdentity = ExportFileIdentity(opened);
        m_baseSize = qint64(opened.st_size);
        const bool copied = CopyExportBytes(source, 0, m_fd, m_target);
        const int error = errno;
        ::close(source);
        if (!copied) {
            Discard();
            return fail(ExportText("Αδύνατη η εγγραφή στο αρχείο %1: %2"), error);
        }
    }
    return true;
}

bool TExportFile::Write(const QByteArray &bytes)
{
    // Opens the file on first use. Once finished, the content is synced and takes no more bytes.
    if (!Open() || m_finished)
        return false;
    if (!WriteAllExportBytes(m_fd, bytes.constData(), bytes.size(), m_target)) {
        const int error = errno;
        // The hidden file goes at once, and the error set next makes every further Open, and so
        // Write and Publish, return false.
        Discard();
        return fail(ExportText("Αδύνατη η εγγραφή στο αρχείο %1: %2"), error);
    }
    m_written += bytes.size();
    return true;
}

bool TExportFile::Finish()
{
    if (m_finished)
        return true;
    if (!Open())
        return false;
    // Syncs the bytes first and then the folder entry, so that a record kept after this point
    // names a file that is really on the disk.
    if (::fsync(m_fd) != 0 || !SyncExportFolder(m_staged)) {
        const int error = errno;
        Discard();
        return fail(ExportText("Αδύνατη η εγγραφή στο αρχείο %1: %2"), error);
    }
    m_finished = true;
    TellExportStep(QStringLiteral("finished ") + m_target);
    return true;
}

bool TExportFile::Publish()
{
    if (m_published)
        return true;
    if (!Finish())
        return false;
    int error = 0;
    // On failure the hidden file stays open and finished, so Publish can be tried again; the
    // destructor removes it unless Release comes first.
    if (!PlaceExportStaged(m_staged, m_fd, m_target, m_mode == Append, m_baseExists, m_baseSize, m_baseIdentity, error))
        return fail(ExportText("Το αρχείο %1 δεν μπήκε στη θέση του: %2"), error);
    ::close(m_fd);
    m_fd = -1;
    m_published = true;
    TellExportStep(QStringLiteral("published ") + m_target);
    return true;
}

void TExportFile::Discard()
{
    // The name is removed while the lock is still held, so no other run can take up the file in
    // between.
    if (m_fd >= 0) {
        ::unlink(ExportNativePath(m_staged).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    // Without this, a later Publish would skip Open and try to place a file that is gone.
    m_finished = false;
}

void TExportFile::Release()
{
    // Closing gives up the lock, which PublishRecorded needs to get, even within the same process.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // What is left on the disk now belongs to the record.
    m_released = true;
}

QJsonObject TExportFile::Record() const
{
    // The size is stored as text because a JSON number is a double, exact only up to 2^53.
    return QJsonObject{{QStringLiteral("target"), EncodedExportPath(m_target)},
                       {QStringLiteral("staged"), EncodedExportPath(m_staged)},
                       {QStringLiteral("append"), m_mode == Append},
                       {QStringLiteral("baseExists"), m_baseExists},
                       {QStringLiteral("baseSize"), QString::number(m_baseSize)},
                       {QStringLiteral("baseIdentity"), QString::fromLatin1(m_baseIdentity)}};
}

QString TExportFile::RecordedTarget(const QJsonObject &record)
{
    return DecodedExportPath(record.value(QStringLiteral("target")));
}

bool TExportFile::PublishRecorded(const QJsonObject &record, QString &error, bool *waited)
{
    if (waited)
        *waited = false;
    const QString target = DecodedExportPath(record.value(QStringLiteral("target")));
    const QString staged = DecodedExportPath(record.value(QStringLiteral("staged")));
    const QString shown = QDir::toNativeSeparators(target);
    // Only a hidden file of this computer beside its own target is ever renamed.
    if (target.isEmpty() || QFileInfo(staged).absolutePath() != QFileInfo(target).absolutePath()
        || !QFileInfo(staged).fileName().startsWith(ExportStagedPrefix(target))) {
        error = ExportText("Το αρχείο %1 δεν μπήκε στη θέση του: %2").arg(shown, ExportText("άγνωστο κρυφό αρχείο"));
        return false;
    }
    const int fd = ::open(ExportNativePath(staged).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error = ExportText("Το αρχείο %1 δεν μπήκε στη θέση του: %2").arg(shown, ExportSystemText(errno));
        return false;
    }
    // Holding the lock keeps another run from removing or publishing the same hidden file while it
    // is being placed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = ExportText("Το αρχείο %1 το γράφει ακόμη άλλη εργασία αυτού του υπολογιστή.").arg(shown);
        return false;
    }
    int failure = 0;
    // Keys absent from the record read as false, 0 or empty, so without "append" the file simply
    // replaces the target.
    const bool placed = PlaceExportStaged(staged, fd, target, record.value(QStringLiteral("append")).toBool(),
                                    record.value(QStringLiteral("baseExists")).toBool(),
                                    record.value(QStringLiteral("baseSize")).toString().toLongLong(),
                                    record.value(QStringLiteral("baseIdentity")).toString().toLatin1(), failure);
    ::close(fd);
    if (!placed) {
        error = ExportText("Το αρχείο %1 δεν μπήκε στη θέση του: %2").arg(shown, ExportSystemText(failure));
        return false;
    }
    if (waited)
        *waited = true;
    TellExportStep(QStringLiteral("published ") + target);
    return true;
}

bool WriteExportFile(const QString &target, const QByteArray &bytes, QString &error)
{
    // On failure the destructor removes whatever hidden file is left when this goes out of scope.
    TExportFile file(target);
    if (file.Open() && file.Write(bytes) && file.Publish())
        return true;
    error = file.Error();
    return false;
}
