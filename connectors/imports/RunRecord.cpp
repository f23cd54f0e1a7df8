/*
 * Writes key and value pairs into one section of an INI file whose path is either an override or
 * built from the executable's name. The path is worked out at each call, so a changed override
 * counts from the next write.
 */
#include "RunRecord.h"

#include <core/appfolder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace RunRecordFile {
QString &OverriddenPath()
{
    static QString path;
    return path;
}
} // namespace RunRecordFile

QString ProgramIniPath()
{
    if (!RunRecordFile::OverriddenPath().isEmpty())
        return RunRecordFile::OverriddenPath();
    // Only the last extension is dropped: till.exe gives till.INI.
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(ProgramFolder()).filePath((executable.isEmpty() ? QStringLiteral("hestova") : executable) +
                                          QStringLiteral(".INI"));
}

void SetProgramIniPath(const QString &path)
{
    RunRecordFile::OverriddenPath() = path;
}

void WriteRunRecord(const QString &section, const QVariantMap &values)
{
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    ini.beginGroup(section);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value().toString());
    ini.endGroup();
    ini.sync();
}
