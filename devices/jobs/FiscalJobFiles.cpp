#include "FiscalJobFiles.h"

#include <core/appfolder.h>
#include <core/usersettings.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString FiscalJobFolder()
{
    const QString folder
        = ConfiguredValue("HESTOVA_FISCAL_JOB_FOLDER", u"FiscalJobFolder"_s, u"fiscaljobs"_s);
    return QDir::cleanPath(QDir(ProgramFolder()).absoluteFilePath(QString(folder).replace(u'\\', u'/')));
}

namespace {

// Where a path really leads, its symbolic links followed: the deepest part of it
// that exists, resolved, and the rest as given. Empty when a link on the way leads
// nowhere, since what it would create cannot be told.
QString RealPath(const QString &path)
{
    QString head = path;
    QString tail;
    for (;;) {
        const QFileInfo info(head);
        if (info.exists()) {
            const QString real = info.canonicalFilePath();
            return tail.isEmpty() ? real : real + u'/' + tail;
        }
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
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

std::optional<QString> FiscalJobFilePath(const QString &name, const QString &subFolder)
{
    const QString given = QString(name).replace(u'\\', u'/');
    const qsizetype cut = given.lastIndexOf(u'/') + 1;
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
    if (real.isEmpty() || !LiesInside(real, RealPath(folder)))
        return std::nullopt;
    return full;
}
