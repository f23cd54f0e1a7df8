/*
 * Keeps one prepared query per distinct SQL text. Every run goes through statement(), which closes
 * that query's earlier cursor, so finish with a returned query before asking for the same text
 * again.
 */
#include "fbstatementcache.h"

#include "fbquery.h"

namespace fb {

StatementCache::StatementCache(Transaction *transaction)
    : m_transaction(transaction)
{
}

StatementCache::~StatementCache() = default;

Query &StatementCache::statement(const QString &sql)
{
    std::unique_ptr<Query> &slot = m_statements[sql];
    if (!slot) {
        // The slot is filled only after prepare() returns. If it throws, the slot stays null and
        // the next call prepares anew.
        auto query = std::make_unique<Query>(m_transaction, sql);
        query->prepare();
        slot = std::move(query);
    }
    slot->close();
    return *slot;
}

qint64 StatementCache::execute(const QString &sql)
{
    Query &query = statement(sql);
    query.execute();
    return query.rowsAffected();
}

Query &StatementCache::select(const QString &sql)
{
    Query &query = statement(sql);
    query.execute();
    return query;
}

void StatementCache::clear()
{
    // References handed out earlier dangle after this.
    m_statements.clear();
}

qint64 StatementCache::generatorValue(const QString &generator, int increment)
{
    Query &query = select(GeneratorSql(generator, increment));
    query.next();
    const qint64 result = query.asInt64(0);
    query.close();
    return result;
}

} // namespace fb
