#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// How a run of a device maker's program ended.
enum class TTransferRunEnd {
    Finished, // the program ended by itself (whatever its exit code)
    FailedToStart, // missing, not executable, or refused by the system
    TimedOut, // killed when its time ran out
    Crashed, // ended by a signal
};

// Starts the program with its arguments (no shell in between) in the working
// folder and waits, processing events, until it ends or timeoutMs have passed;
// a program still running then is killed. When it finished, exitCode (if given)
// receives its exit code.
TTransferRunEnd RunVendorProgram(const QString &program, const QStringList &arguments,
    const QString &workingFolder, qint32 timeoutMs, int *exitCode = nullptr);
