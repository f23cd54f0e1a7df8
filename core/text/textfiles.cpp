#include "textfiles.h"

#include "debugtrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int WriteTextFile(const QString &fileName, const QByteArray &text, bool append)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return -1;
    QFile file(fileName);
    const QIODevice::OpenMode mode = append ? QIODevice::WriteOnly | QIODevice::Append
                                            : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode))
        return -1;
    if (append && !file.seek(file.size()))
        return -2;
    if (file.write(text) != text.size() || !file.flush())
        return -3;
    return 0;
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
    const qint64 last = endPosition == 0 || endPosition >= size ? size - 1 : endPosition;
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
