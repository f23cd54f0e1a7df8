#pragma once

#include <QString>
#include <QVariantMap>

// The program's settings file beside the executable: its name with the
// extension ".INI" in the program folder, where the refreshes write the record
// of their last run.
QString ProgramIniPath();
// Tests point it elsewhere; an empty path restores the default.
void SetProgramIniPath(const QString &path);

// Writes the keys of one section of ProgramIniPath(), keeping the others.
void WriteRunRecord(const QString &section, const QVariantMap &values);
