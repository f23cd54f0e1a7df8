#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace fb {
class Connection;
}

// The database attachments of the store server's requests. A request takes one
// and gives it back at its end; up to a few idle ones are kept for the next
// requests, so a busy day does not attach and detach once per request. Close
// detaches the kept ones one after another; later returns are detached at once.
// The attachments lent out are known, so that a stop can cancel their work.
class TStoreConnectionPool final
{
public:
    TStoreConnectionPool(QString databasePath, QStringList params, int kept);
    ~TStoreConnectionPool();
    TStoreConnectionPool(const TStoreConnectionPool &) = delete;
    TStoreConnectionPool &operator=(const TStoreConnectionPool &) = delete;

    // A kept attachment, or a new one. A new one that cannot be opened comes back
    // closed: its first statement fails.
    std::unique_ptr<fb::Connection> Take();
    // Keeps the attachment for a later request when it is reusable (its
    // transactions ended), still attached and there is room; detaches it otherwise.
    void Give(std::unique_ptr<fb::Connection> connection, bool reusable = true);
    // Cancels the statements running on the attachments lent out (from any thread).
    void CancelRunning();
    // Detaches every kept attachment; from now on nothing is kept.
    void Close();
    int KeptCount() const;

private:
    std::unique_ptr<fb::Connection> lend(std::unique_ptr<fb::Connection> connection);

    const QString m_databasePath;
    const QStringList m_params;
    const size_t m_kept;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<fb::Connection>> m_idle;
    std::vector<fb::Connection *> m_lent;
    bool m_closed = false;
};
