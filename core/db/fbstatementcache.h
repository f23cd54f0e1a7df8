#pragma once

#include <QString>

#include <map>
#include <memory>

namespace fb {

class Query;
class Transaction;

// Prepared statements of one transaction kept by their text, so that work
// repeated batch after batch prepares each statement once. A statement handed
// out is closed and keeps its parameters from the previous run until they are
// set again.
class StatementCache final
{
public:
    explicit StatementCache(Transaction *transaction);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement of this text, prepared on first use.
    Query &statement(const QString &sql);
    // Runs a statement that writes and returns its affected rows.
    qint64 execute(const QString &sql);
    // Runs a select and returns it with its cursor open before the first row.
    Query &select(const QString &sql);
    // Frees every statement, as before dropping a table they read.
    void clear();
    // The next value of a generator (GeneratorValue), by a statement kept here.
    qint64 generatorValue(const QString &generator, int increment = 1);

private:
    Transaction *m_transaction;
    std::map<QString, std::unique_ptr<Query>> m_statements;
};

} // namespace fb
