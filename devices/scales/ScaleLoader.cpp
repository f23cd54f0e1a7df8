/*
 * Decides where the scale files lie and how a vendor's program is started. RunScaleLoader has
 * ResolveScaleLoader turn a command into one program and an argument list, then runs it as a child
 * process until it ends. The settings are looked up at each call, while ScaleLoaderLink keeps one
 * completion flag for the whole process.
 */
#include "ScaleLoader.h"

#include <core/appfolder.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString ScalesFolder()
{
    QString folder = ConfiguredValue("HESTOVA_SCALES_FOLDER", QStringLiteral("ScalesFolder"),
                                     QDir(ProgramFolder()).filePath(QStringLiteral("scales")));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ScalesPath(const QString &relative)
{
    return ScalesFolder() + relative;
}

void ResolveScaleLoader(const TScaleLoaderCommand &command, QString &program, QStringList &arguments)
{
    const QByteArray envName = "HESTOVA_SCALE_LOADER" + QByteArray::number(command.Model);
    const QString configured = ConfiguredValue(
        envName.constData(), QStringLiteral("ScaleLoader") + QString::number(command.Model), QString());
    QString vendorProgram = command.Program;
    // A bare name such as LIBRA.EXE becomes an absolute path when the working folder holds that
    // file; otherwise the name stays as it is.
    if (!vendorProgram.contains(u'/') && !command.WorkingFolder.isEmpty()) {
        const QFileInfo inFolder(QDir(command.WorkingFolder), vendorProgram);
        if (inFolder.exists())
            vendorProgram = inFolder.absoluteFilePath();
    }
    QStringList words = QProcess::splitCommand(configured);
    if (words.isEmpty()) {
        program = vendorProgram;
        arguments = command.Arguments;
        return;
    }
    // A configured "wrap -q" gives the program "wrap" and the arguments -q, vendor program, vendor
    // arguments, in that order.
    program = words.takeFirst();
    arguments = words;
    arguments << vendorProgram << command.Arguments;
}

bool RunScaleLoader(const TScaleLoaderCommand &command)
{
    QString program;
    QStringList arguments;
    ResolveScaleLoader(command, program, arguments);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!command.WorkingFolder.isEmpty())
        process.setWorkingDirectory(command.WorkingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted())
        return false;
    // Waits in slices of 20 ms so that events are still handled; the exit code has no influence on
    // the result.
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        process.waitForFinished(20);
    }
    return true;
}

TScaleLoaderLink &ScaleLoaderLink()
{
    // Stays true after Message until Clear is called.
    static bool done = false;
    static TScaleLoaderLink link {
        [] { done = false; },
        [] { done = true; },
        [] { return done; },
    };
    return link;
}

QString ScaleLoaderDoneFile()
{
    return ConfiguredValue("HESTOVA_SCALE_LOADER_DONE_FILE", QStringLiteral("ScaleLoaderDoneFile"), QString());
}
