#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// How long one run of a Casio transfer program may last: a program that has
// not ended by then is killed and the run counts as failed. Process-wide; a
// test may put other values in place (through TScopedHook).
struct TCasioTransferSettings
{
    qint32 RunTimeoutMs = 30 * 60 * 1000;
};

TCasioTransferSettings &CasioTransferSettings();

// How a run of a transfer program ended.
enum class TTransferRunEnd {
    Finished, // the program ended by itself (whatever its exit code)
    FailedToStart, // missing, not executable, or refused by the system
    TimedOut, // killed after CasioTransferSettings().RunTimeoutMs
    Crashed, // ended by a signal
};

// Starts the program with its arguments (no shell in between) in the working
// folder and waits, processing events, until it ends or its time runs out.
TTransferRunEnd RunVendorProgram(
    const QString &program, const QStringList &arguments, const QString &workingFolder);

// A folder or file path as the settings store it, as a path of this system:
// '\' is a separator, a drive letter ("C:") is dropped leaving the path from
// the root, and a relative path is taken from ProgramFolder(). Empty stays empty.
QString TransferLocalPath(const QString &stored);

// The file of the folder whose name equals name ignoring case (the exact name
// first), as a full path; empty when there is none.
QString FindFileIgnoringCase(const QString &folder, const QString &name);
