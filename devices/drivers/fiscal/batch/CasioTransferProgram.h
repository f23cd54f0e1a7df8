#pragma once

#include <devices/programs/VendorProgram.h>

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

// A folder or file path as the settings store it, as a path of this system:
// '\' is a separator, a drive letter ("C:") is dropped leaving the path from
// the root, and a relative path is taken from ProgramFolder(). Empty stays empty.
QString TransferLocalPath(const QString &stored);

// The file of the folder whose name equals name ignoring case (the exact name
// first), as a full path; empty when there is none.
QString FindFileIgnoringCase(const QString &folder, const QString &name);
