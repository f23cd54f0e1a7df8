#pragma once

#include <QString>

class TIBData;

// Empties the transaction, item and account tables of the database and starts
// their key and version generators again at 0. The deletes run on the module's
// default transaction and are committed (retaining) together; the generators are
// reset only after that commit, so a failed clear leaves rows and generators as
// they were. A failure rolls the deletes back (retaining) and is handed back in
// error (the server's message in Greek).
bool ClearApplicationTables(TIBData &database, QString &error);
