/*
 * Runs one import: points a transfer engine at the target database, collects its error messages
 * into the caller's list and turns a thrown standard exception into a false result.
 */
#include "AsciiImportRun.h"

#include <exchange/replication/ImpData.h>
#include <exchange/replication/ReplicationDataDef.h>

#include <exception>

bool RunAsciiImport(TIBData &target, const QString &definition, const QString &fileName,
                    QList<TAsciiImportError> &errors, const std::function<void(int percent, int rows)> &progress)
{
    TImpData engine;
    engine.Dictionary = std::make_unique<TDataDef>(TDParams{QStringLiteral("NULL"), QStringLiteral("NULL"),
                                                            QStringLiteral("NULL"), QStringLiteral("NULL")});
    engine.SetDatabase(2, &target);
    int reported = 0;
    engine.OnMessage = [&](const QString &text, int level, int kind) {
        if (level == 0 && kind == 3) {
            errors.append({engine.TableKey.left(25), text.left(63)});
            ++reported;
        }
    };
    if (progress)
        engine.OnProgress = progress;
    try {
        return engine.ImportFromFile(definition, fileName);
    } catch (const std::exception &error) {
        // The exception gets a row only when this run has recorded no message; rows the caller
        // already had in the list do not count, since reported starts at 0.
        if (reported == 0)
            errors.append({engine.TableKey.left(25), QString::fromUtf8(error.what()).left(63)});
        return false;
    }
}
