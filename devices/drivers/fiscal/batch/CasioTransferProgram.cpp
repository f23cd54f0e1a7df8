/*
 * Makes paths and file names stored in DOS style usable on this system, and holds the run limit
 * that the batch drivers share. Paths are translated as text; file names are matched against what
 * the folder really contains.
 */
#include "CasioTransferProgram.h"

#include <core/appfolder.h>

#include <QDir>
#include <QFileInfo>

TCasioTransferSettings &CasioTransferSettings()
{
    static TCasioTransferSettings settings;
    return settings;
}

QString TransferLocalPath(const QString &stored)
{
    QString path = stored.trimmed();
    if (path.isEmpty())
        return path;
    path.replace(u'\\', u'/');
    // "C:\CASIO\" is "C:/CASIO/" by now and becomes "/CASIO/"; "C:data" becomes "/data".
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()) {
        path.remove(0, 2);
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
    }
    if (QDir::isRelativePath(path))
        path = QDir(ProgramFolder()).filePath(path);
    // cleanPath drops a closing separator, but callers append file names directly to the folder,
    // so it is put back.
    const bool folder = path.endsWith(u'/');
    path = QDir::cleanPath(path);
    if (folder && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString FindFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}
