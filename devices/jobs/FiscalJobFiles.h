#pragma once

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
