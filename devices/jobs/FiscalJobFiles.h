#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the files of the fiscal jobs live: the export folder, from the setting
// FiscalJobFolder (environment HESTOVA_FISCAL_JOB_FOLDER first), by default
// the folder "fiscaljobs" in the program folder; a relative setting is taken
// under the program folder.
QString FiscalJobFolder();

// The path of a file a job names. '\' counts as a separator as '/' does; a
// relative name is taken under the export folder; subFolder (may be empty)
// goes between the folder part and the file part of the name. A job writes
// and deletes only inside the export folder: a name that leads out of it
// ("..", an absolute path elsewhere, a symbolic link inside the folder that
// leads elsewhere or nowhere) or names the folder itself has no path.
std::optional<QString> FiscalJobFilePath(const QString &name, const QString &subFolder);

// The file operations of a job. Each walks from the export folder's own
// descriptor one name at a time and refuses a symbolic link on the way or at the
// end (openat with O_NOFOLLOW), so that a link swapped in after the name was
// checked leads nowhere: what is written, read or deleted lies in the folder.
// A name without a path (FiscalJobFilePath) is refused too.

// Writes the whole file (missing sub-folders made): a new file renamed over the
// name, so that neither a link nor a second name of another file is written
// through. False when it cannot be written.
bool WriteFiscalJobFile(const QString &name, const QString &subFolder, const QByteArray &content);
// The file's bytes; nothing when it cannot be read.
std::optional<QByteArray> ReadFiscalJobFile(const QString &name);
// Deletes the file (a link there is deleted itself, never what it names).
void RemoveFiscalJobFile(const QString &name);
