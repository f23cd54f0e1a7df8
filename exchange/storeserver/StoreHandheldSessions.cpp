/*
 * Maps upper-cased device ids to user ids, with one mutex serialising log-ins and lookups.
 */
#include "StoreHandheldSessions.h"

void TStoreHandheldSessions::LogIn(const QString &deviceId, int userId)
{
    std::lock_guard lock(m_mutex);
    m_users.insert(deviceId.toUpper(), userId);
}

std::optional<int> TStoreHandheldSessions::UserOf(const QString &deviceId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.constFind(deviceId.toUpper());
    if (it == m_users.constEnd())
        return std::nullopt;
    // The id is copied out before the lock is released, since a later insert may invalidate the
    // iterator.
    return *it;
}
