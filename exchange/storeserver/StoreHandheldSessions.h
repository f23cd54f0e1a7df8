#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The operator each handheld logged in as (GET login), by its device id in any
// letter case: the server takes a request's user from here, never from what
// the request names. Held for as long as the server runs; a device that logs in
// again as another operator changes it. Only listed devices reach it, so it
// holds one entry per handheld at most. Safe to use from any thread.
class TStoreHandheldSessions final
{
public:
    void LogIn(const QString &deviceId, int userId);
    // The operator the device logged in as; none before its first log-in.
    std::optional<int> UserOf(const QString &deviceId) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, int> m_users;
};
