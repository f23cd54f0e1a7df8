#pragma once

#include <QList>
#include <QString>

#include <functional>

class TIBData;

// A row of the run's error list: "Πεδίο" and "Αιτιολογία".
struct TAsciiImportError
{
    QString Field;
    QString Comment;
};

// Runs an ASCII import definition against a file through the transfer engine,
// with a new replication dictionary and the database as its target. The
// engine's errors (and a failure that stops it) go to errors; progress gets the
// share of the file read. True when every line was processed.
bool RunAsciiImport(TIBData &target, const QString &definition, const QString &fileName,
                    QList<TAsciiImportError> &errors, const std::function<void(int percent, int rows)> &progress = {});
