/*
 * Lends database attachments to requests and takes them back, with ownership moving out through
 * Take and in through Give. One mutex guards the idle list, the raw pointers of those lent out and
 * the closed flag, while probing, opening and closing run outside it so that a slow database does
 * not block other threads. Since Give uses the pool's own state, it must not be called once the
 * pool is destroyed.
 */
#include "StoreConnectionPool.h"

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <algorithm>
#include <exception>

namespace {

void Detach(fb::Connection &connection)
{
    try {
        connection.close();
    } catch (const std::exception &) {
        // A broken link is gone either way.
    }
}

// An attachment kept idle may have been cut off meanwhile (a database shutdown,
// a lost link): one that cannot run a transaction is not lent.
bool Alive(fb::Connection &connection)
{
    try {
        fb::Transaction probe(&connection);
        probe.start();
        probe.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// A negative count becomes 0 before the cast: -1 as size_t would be a huge limit, and every
// returned attachment would be kept.
TStoreConnectionPool::TStoreConnectionPool(QString databasePath, QStringList params, int kept)
    : m_databasePath(std::move(databasePath))
    , m_params(std::move(params))
    , m_kept(static_cast<size_t>(std::max(kept, 0)))
{
}

TStoreConnectionPool::~TStoreConnectionPool()
{
    Close();
}

std::unique_ptr<fb::Connection> TStoreConnectionPool::Take()
{
    for (;;) {
        std::unique_ptr<fb::Connection> kept;
        {
            const std::lock_guard lock(m_mutex);
            if (m_idle.empty())
                break;
            // The last one returned goes out first. Once popped it is in neither list, so no other
            // thread can take or cancel it during the probe.
            kept = std::move(m_idle.back());
            m_idle.pop_back();
        }
        if (Alive(*kept))
            return lend(std::move(kept));
        // With three kept and all cut off, the loop drops three and then opens a fourth.
        Detach(*kept);
    }
    auto connection = std::make_unique<fb::Connection>();
    connection->setDatabaseName(m_databasePath);
    connection->setParams(m_params);
    try {
        connection->open();
    } catch (const std::exception &) {
    }
    return lend(std::move(connection));
}

std::unique_ptr<fb::Connection> TStoreConnectionPool::lend(std::unique_ptr<fb::Connection> connection)
{
    const std::lock_guard lock(m_mutex);
    m_lent.push_back(connection.get());
    return connection;
}

void TStoreConnectionPool::Give(std::unique_ptr<fb::Connection> connection, bool reusable)
{
    if (!connection)
        return;
    {
        const std::lock_guard lock(m_mutex);
        // The pointer leaves the list before the attachment can be destroyed, so CancelRunning
        // does not meet a dangling one.
        m_lent.erase(std::remove(m_lent.begin(), m_lent.end(), connection.get()), m_lent.end());
        if (reusable && connection->isConnected() && !m_closed && m_idle.size() < m_kept) {
            m_idle.push_back(std::move(connection));
            return;
        }
    }
    Detach(*connection);
}

void TStoreConnectionPool::CancelRunning()
{
    // Under the lock: an attachment lent out is detached only after it came back.
    const std::lock_guard lock(m_mutex);
    for (fb::Connection *connection : m_lent)
        connection->cancelOperation();
}

void TStoreConnectionPool::Close()
{
    std::vector<std::unique_ptr<fb::Connection>> idle;
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        // Flag and swap share one lock: a concurrent Give either lands in this batch or sees the
        // flag and detaches its own.
        idle.swap(m_idle);
    }
    for (const std::unique_ptr<fb::Connection> &connection : idle)
        Detach(*connection);
}

int TStoreConnectionPool::KeptCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_idle.size());
}
