#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Connection;

// A transaction on one connection, with its parameter block given as lines:
// "read_committed", "rec_version", "no_rec_version", "concurrency", "consistency",
// "wait", "nowait", "read", "write", "lock_timeout=N".
class Transaction final
{
public:
    // What happens to a transaction still active when its connection closes.
    enum class EndAction { Commit, Rollback };

    explicit Transaction(Connection *connection = nullptr);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void setConnection(Connection *connection);
    Connection *connection() const { return m_connection; }
    void setParams(const QStringList &lines);
    QStringList params() const { return m_params; }
    void setDefaultAction(EndAction action) { m_defaultAction = action; }

    bool isActive() const;
    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    Firebird::ITransaction *handle() const { return m_handle; }

    // Told before a commit or rollback ends the transaction (the retaining forms keep
    // it), while the cursors opened in it can still be read: lost is false. Told with
    // lost true when the transaction goes away unread (its connection closes, it is
    // destroyed). One listener per owner; a listener may remove itself.
    using EndListener = std::function<void(bool lost)>;
    void addEndListener(const void *owner, EndListener listener);
    void removeEndListener(const void *owner);

private:
    friend class Connection;
    void endOnClose();
    void release();
    void tellEnd(bool lost);

    Connection *m_connection = nullptr;
    Firebird::ITransaction *m_handle = nullptr;
    QStringList m_params;
    EndAction m_defaultAction = EndAction::Commit;
    std::vector<std::pair<const void *, EndListener>> m_endListeners;
};

// Starts a transaction for the guard's lifetime unless one is already active;
// rolls back on destruction unless commit() was called. Does nothing to a
// transaction that was already active when the guard was made.
class TransactionGuard final
{
public:
    explicit TransactionGuard(Transaction &transaction);
    ~TransactionGuard();
    void commit();

private:
    Transaction &m_transaction;
    bool m_owned = false;
};

} // namespace fb
