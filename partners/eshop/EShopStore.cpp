/*
 * Runs database writes inside one transaction and turns a refused one into false plus a stored
 * message. Both Write overloads end in the callback form, so plain SQL and longer write sequences
 * share one error path; exceptions other than fb::DatabaseError pass through to the caller.
 */
#include "EShopStore.h"

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

TEShopStore::TEShopStore(fb::Connection *connection)
    : m_transaction(std::make_unique<fb::Transaction>(connection ? connection : &DataMod->IBase))
{
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
}

TEShopStore::~TEShopStore()
{
    Rollback();
}

void TEShopStore::Commit()
{
    try {
        if (m_transaction->isActive())
            m_transaction->commit();
    } catch (const fb::DatabaseError &) {
    }
}

void TEShopStore::Rollback()
{
    try {
        if (m_transaction->isActive())
            m_transaction->rollback();
    } catch (const fb::DatabaseError &) {
    }
}

bool TEShopStore::Write(const QString &sql, const QVariantMap &params)
{
    return Write([&] { fb::ExecuteWrite(*m_transaction, sql, params); });
}

bool TEShopStore::Write(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const fb::DatabaseError &error) {
        // A later successful write leaves this text in place, so LastError describes the latest
        // call only right after a false.
        m_lastError = error.message();
        return false;
    }
}
