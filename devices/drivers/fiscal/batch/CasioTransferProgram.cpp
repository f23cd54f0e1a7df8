#include "CasioTransferProgram.h"

#include <core/appfolder.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

TCasioTransferSettings &CasioTransferSettings()
{
    static TCasioTransferSettings settings;
    return settings;
}

TTransferRunEnd RunVendorProgram(
    const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    // Its output goes where the program's own goes; it reads no input.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            loop.quit();
    });

    process.start();
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return TTransferRunEnd::FailedToStart;
    deadline.start(qMax(0, CasioTransferSettings().RunTimeoutMs));
    if (process.state() != QProcess::NotRunning)
        loop.exec();

    if (process.error() == QProcess::FailedToStart)
        return TTransferRunEnd::FailedToStart;
    if (timedOut && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return TTransferRunEnd::TimedOut;
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return TTransferRunEnd::Crashed;
    return TTransferRunEnd::Finished;
}

QString TransferLocalPath(const QString &stored)
{
    QString path = stored.trimmed();
    if (path.isEmpty())
        return path;
    path.replace(u'\\', u'/');
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()) {
        path.remove(0, 2);
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
    }
    if (QDir::isRelativePath(path))
        path = QDir(ProgramFolder()).filePath(path);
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
