/*
 * Turns text parameters into a transaction block, starts the transaction on the connection's
 * attachment and ends it by commit or rollback. A non-null m_handle is what makes a transaction
 * active, and the methods that start or end it test that first. End listeners are told before the
 * handle goes, so they can still read their cursors. TransactionGuard builds on start(), commit()
 * and rollback() to tie a transaction to a scope.
 */
#include "fbtransaction.h"

#include "fbapi_p.h"
#include "fbconnection.h"

#include <ibase.h>

#include <algorithm>

namespace fb {

using detail::ParameterBlock;
using detail::Status;

Transaction::Transaction(Connection *connection)
{
    setConnection(connection);
}

Transaction::~Transaction()
{
    // Listeners hear lost = true before the handle goes. Those that stay registered are told
    // again, with false, by the rollback below.
    tellEnd(true);
    if (m_handle) {
        try {
            rollback();
        } catch (const DatabaseError &) {
            // release() tests for null, so it does no harm when rollback() has already dropped the
            // handle.
            release();
        }
    }
    if (m_connection)
        m_connection->removeTransaction(this);
}

void Transaction::setConnection(Connection *connection)
{
    if (connection == m_connection)
        return;
    // The handle belongs to the old connection's attachment, so it has to end before the switch.
    if (m_handle)
        throw UsageError(QStringLiteral("An active transaction cannot change its database"));
    if (m_connection)
        m_connection->removeTransaction(this);
    m_connection = connection;
    if (m_connection)
        m_connection->addTransaction(this);
}

void Transaction::setParams(const QStringList &lines)
{
    m_params = lines;
}

bool Transaction::isActive() const
{
    return m_handle != nullptr;
}

void Transaction::start()
{
    if (m_handle)
        throw UsageError(QStringLiteral("The transaction is already active"));
    if (!m_connection || !m_connection->isConnected())
        throw UsageError(QStringLiteral("The database is not connected"));
    ParameterBlock tpb(Firebird::IXpbBuilder::TPB);
    for (const QString &raw : m_params) {
        // Case and surrounding blanks do not matter and empty lines are skipped. Tags enter the
        // block in the order of the lines.
        const QString line = raw.trimmed().toLower();
        if (line == QLatin1String("read_committed"))
            tpb.tag(isc_tpb_read_committed);
        else if (line == QLatin1String("rec_version"))
            tpb.tag(isc_tpb_rec_version);
        else if (line == QLatin1String("no_rec_version"))
            tpb.tag(isc_tpb_no_rec_version);
        else if (line == QLatin1String("concurrency"))
            tpb.tag(isc_tpb_concurrency);
        else if (line == QLatin1String("consistency"))
            tpb.tag(isc_tpb_consistency);
        else if (line == QLatin1String("wait"))
            tpb.tag(isc_tpb_wait);
        else if (line == QLatin1String("nowait"))
            tpb.tag(isc_tpb_nowait);
        else if (line == QLatin1String("read"))
            tpb.tag(isc_tpb_read);
        else if (line == QLatin1String("write"))
            tpb.tag(isc_tpb_write);
        else if (line.startsWith(QLatin1String("lock_timeout=")))
            tpb.integer(isc_tpb_lock_timeout, line.mid(13).toInt());
        else if (!line.isEmpty())
            throw UsageError(QStringLiteral("Unknown transaction parameter: ") + raw);
    }
    // The handle is stored only after check(), so a failed start leaves the transaction inactive.
    Status status;
    Firebird::ITransaction *handle = m_connection->attachment()->startTransaction(&status, tpb.length(), tpb.buffer());
    status.check();
    m_handle = handle;
}

void Transaction::commit()
{
    if (!m_handle)
        throw UsageError(QStringLiteral("The transaction is not active"));
    tellEnd(false);
    Status status;
    m_handle->commit(&status);
    // If check() throws, m_handle is kept: the transaction stays active and can still be rolled
    // back. After a successful commit the library has released the interface itself, so the
    // pointer is only cleared.
    status.check();
    m_handle = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        throw UsageError(QStringLiteral("The transaction is not active"));
    Status status;
    m_handle->commitRetaining(&status);
    status.check();
}

void Transaction::rollback()
{
    if (!m_handle)
        throw UsageError(QStringLiteral("The transaction is not active"));
    tellEnd(false);
    Status status;
    m_handle->rollback(&status);
    if (status.failed()) {
        // Unlike commit(), a failed rollback gives up the handle, and does so before check()
        // throws, so the transaction is inactive either way.
        release();
        status.check();
    }
    m_handle = nullptr;
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        throw UsageError(QStringLiteral("The transaction is not active"));
    Status status;
    m_handle->rollbackRetaining(&status);
    status.check();
}

void Transaction::endOnClose()
{
    tellEnd(true);
    if (!m_handle)
        return;
    try {
        if (m_defaultAction == EndAction::Commit)
            commit();
        else
            rollback();
    } catch (const DatabaseError &) {
        // Closing must go on whatever the server answers. A failed commit leaves the handle set,
        // so it is dropped here.
        release();
    }
}

void Transaction::addEndListener(const void *owner, EndListener listener)
{
    // Keeps one entry per owner; registering again replaces the listener and moves it to the end
    // of the calling order.
    removeEndListener(owner);
    m_endListeners.emplace_back(owner, std::move(listener));
}

void Transaction::removeEndListener(const void *owner)
{
    std::erase_if(m_endListeners, [owner](const auto &entry) { return entry.first == owner; });
}

void Transaction::tellEnd(bool lost)
{
    // Loops over a copy because a listener may change m_endListeners. The lookup below skips
    // owners removed by an earlier listener of the same round, and listeners added meanwhile are
    // not told.
    const auto listeners = m_endListeners;
    for (const auto &ended : listeners) {
        const void *owner = ended.first;
        const bool registered = std::any_of(m_endListeners.begin(), m_endListeners.end(),
                                            [owner](const auto &entry) { return entry.first == owner; });
        if (registered)
            ended.second(lost);
    }
}

void Transaction::release()
{
    if (m_handle)
        m_handle->release();
    m_handle = nullptr;
}

TransactionGuard::TransactionGuard(Transaction &transaction) : m_transaction(transaction)
{
    if (!m_transaction.isActive()) {
        m_transaction.start();
        m_owned = true;
    }
}

TransactionGuard::~TransactionGuard()
{
    // The transaction may have been ended directly since the guard started it. Errors are
    // swallowed because an exception leaving a destructor ends the program.
    if (m_owned && m_transaction.isActive()) {
        try {
            m_transaction.rollback();
        } catch (const DatabaseError &) {
        }
    }
}

void TransactionGuard::commit()
{
    // If commit() throws, m_owned stays true and the destructor rolls back. Once it is cleared,
    // the guard leaves later transactions alone.
    if (m_owned && m_transaction.isActive())
        m_transaction.commit();
    m_owned = false;
}

} // namespace fb
