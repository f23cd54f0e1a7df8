#pragma once

#include <QString>

namespace fb {
class Transaction;
}

// Empties a staging table by dropping and creating it again: the transaction is
// committed first, each statement runs in a transaction of its own (a failure,
// such as dropping a table that is not there, is ignored), and the transaction
// is started again.
void RecreateStagingTable(fb::Transaction &transaction, const QString &table, const QString &createSql);
