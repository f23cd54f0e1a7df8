#include "FiscalJobFiles.h"

#include <core/appfolder.h>
#include <core/usersettings.h>

#include <QDir>

using namespace Qt::StringLiterals;

QString FiscalJobFolder()
{
    const QString folder
        = ConfiguredValue("HESTOVA_FISCAL_JOB_FOLDER", u"FiscalJobFolder"_s, u"fiscaljobs"_s);
    return QDir::cleanPath(QDir(ProgramFolder()).absoluteFilePath(QString(folder).replace(u'\\', u'/')));
}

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
    if (!full.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'))
        return std::nullopt;
    return full;
}
