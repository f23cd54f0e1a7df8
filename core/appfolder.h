#pragma once

#include <QString>

// The program folder: where the database "HESTOVA.FDB", trace files and
// exported files live. By default the folder of the executable; tests point it
// at a temporary folder.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
