/*
 * Runs an external program while a local event loop keeps the caller's events going. The deadline,
 * the end of the process or a fatal process error ends the loop, and the state and error of the
 * process then decide the result.
 */
#include "VendorProgram.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

TTransferRunEnd RunVendorProgram(const QString &program, const QStringList &arguments,
    const QString &workingFolder, qint32 timeoutMs, int *exitCode)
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
    // Read and write errors do not end the wait, as the program may still be running.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            loop.quit();
    });

    process.start();
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return TTransferRunEnd::FailedToStart;
    deadline.start(qMax(0, timeoutMs));
    // If the process has already ended, its quit came before exec and would be lost, leaving the
    // loop to wait for the deadline.
    if (process.state() != QProcess::NotRunning)
        loop.exec();

    if (process.error() == QProcess::FailedToStart)
        return TTransferRunEnd::FailedToStart;
    // A program that ended just as its time ran out is judged by its own exit.
    if (timedOut && process.state() != QProcess::NotRunning) {
        process.kill();
        // The kill does not wait by itself; this gives the process time to go before its QProcess
        // is destroyed.
        process.waitForFinished(5000);
        return TTransferRunEnd::TimedOut;
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return TTransferRunEnd::Crashed;
    if (exitCode)
        *exitCode = process.exitCode();
    return TTransferRunEnd::Finished;
}
