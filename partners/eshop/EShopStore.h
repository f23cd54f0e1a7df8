#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The base of the e-shop's database writers: a transaction of their own on the
// site database ("read_committed", "rec_version", "wait") that only Commit makes
// final; freeing the writer rolls back what was not committed.
class TEShopStore
{
public:
    // On DataMod's connection when none is given.
    explicit TEShopStore(fb::Connection *connection = nullptr);
    virtual ~TEShopStore();
    TEShopStore(const TEShopStore &) = delete;
    TEShopStore &operator=(const TEShopStore &) = delete;

    // Commits when the transaction runs; an error is swallowed.
    void Commit();
    // Undoes everything since the last commit.
    void Rollback();
    // The database's message of the last write that failed.
    QString LastError() const { return m_lastError; }

    fb::Transaction &Transaction() { return *m_transaction; }

protected:
    // Runs a write; false, with LastError set, when the database refused it.
    bool Write(const QString &sql, const QVariantMap &params);
    bool Write(const std::function<void()> &write);

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    QString m_lastError;
};
