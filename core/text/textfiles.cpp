/*
 * Reads and writes files as raw bytes and reports trouble through return values or a flag. Both
 * write functions share writeFile, whose ownerOnly switch selects MakePrivatePath and owner-only
 * permissions instead of the defaults.
 */
#include "textfiles.h"

#include "debugtrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

int writeFile(const QString &fileName, const QByteArray &text, bool append, bool ownerOnly)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!(ownerOnly ? MakePrivatePath(folder) : QDir().mkpath(folder)))
        return -1;
    QFile file(fileName);
    // An existing file keeps its mode when opened, so it is narrowed beforehand; the mode given to
    // open serves a file created there.
    if (ownerOnly && file.exists() && !file.setPermissions(OwnerOnlyFile))
        return -1;
    const QIODevice::OpenMode mode = append ? QIODevice::WriteOnly | QIODevice::Append
                                            : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!(ownerOnly ? file.open(mode, OwnerOnlyFile) : file.open(mode)))
        return -1;
    if (append && !file.seek(file.size()))
        return -2;
    // write may only fill QFile's buffer; flush brings out errors such as a full disk before
    // success is reported.
    if (file.write(text) != text.size() || !file.flush())
        return -3;
    return 0;
}

} // namespace

int WriteTextFile(const QString &fileName, const QByteArray &text, bool append)
{
    return writeFile(fileName, text, append, false);
}

int WritePrivateTextFile(const QString &fileName, const QByteArray &text, bool append)
{
    return writeFile(fileName, text, append, true);
}

bool MakePrivatePath(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    // At the root the parent is the path itself, which ends the recursion.
    if (parent != path && !MakePrivatePath(parent))
        return false;
    // The second test accepts a folder that another process created in the meantime.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(path).isDir();
}

QByteArray ReadFileToString(const QString &fileName, qint64 startOffset, qint64 endPosition, bool &failed)
{
    failed = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || startOffset < 0) {
        failed = true;
        return {};
    }
    const qint64 size = file.size();
    // Both ends are included: in a 10-byte file, 2 to 5 gives 4 bytes, and 2 with an end of 0
    // gives last = 9 and 8 bytes.
    const qint64 last = endPosition == 0 || endPosition >= size ? size - 1 : endPosition;
    // A start past the end, or an empty file (last is -1), yields no bytes but is not a failure.
    if (startOffset > last)
        return {};
    if (!file.seek(startOffset)) {
        failed = true;
        return {};
    }
    const qint64 count = last - startOffset + 1;
    QByteArray bytes = file.read(count);
    if (bytes.size() != count) {
        failed = true;
        return {};
    }
    return bytes;
}

void DeleteTempFile(const QString &fileName)
{
    if (DebugSwitch())
        return;
    if (QFile::exists(fileName))
        QFile::remove(fileName);
}
