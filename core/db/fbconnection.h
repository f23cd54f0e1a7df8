#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Transaction;

// One attachment to a Firebird database. A plain file path is opened in-process
// by the embedded engine; "server:path" (or "server/port:path") goes over TCP.
// The connection character set is always UTF8, so all text is Unicode.
class Connection final
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDatabaseName(const QString &path);
    QString databaseName() const;
    // Connection parameters as "name=value" lines: "user_name=SYSDBA",
    // "password=...", "sql_role_name=..."; "lc_ctype" is ignored (always UTF8).
    void setParams(const QStringList &lines);
    QStringList params() const;
    QString param(const QString &name) const;

    void open();
    void close();
    bool isConnected() const;
    // Increases at every successful open; prepared statements use it to notice
    // that their handles belong to an earlier attachment.
    quint64 generation() const;

    // Creates the database file named by databaseName() and stays connected.
    void createDatabase(int pageSize = 8192, const QString &charset = QStringLiteral("WIN1253"));
    // Drops the connected database file.
    void dropDatabase();

    // Cancels the statement running on this attachment, from any thread: the
    // engine fails it with "operation was cancelled". Meant for an attachment
    // whose work is being given up; does nothing when it is not attached.
    void cancelOperation();

    // Database information.
    QString serverVersion();
    int odsMajorVersion();
    int odsMinorVersion();
    int pageSize();
    QStringList attachedUserNames();

    Firebird::IAttachment *attachment() const;

private:
    friend class Transaction;
    void addTransaction(Transaction *transaction);
    void removeTransaction(Transaction *transaction);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
