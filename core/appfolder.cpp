/*
 * Picks the program's folder: an override if one is set, else the executable's folder, else the
 * current directory.
 */
#include "appfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetProgramFolder(const QString &folder)
{
    // An empty path stays empty here, which lifts the override.
    overriddenFolder() = QDir::cleanPath(folder);
}
