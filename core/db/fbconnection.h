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
    // Asks the server to stop what the attachment is running now, from any thread
    // (fb_cancel_raise): the running call fails with the cancel error
    // (isc_cancelled, CancelledCode). False when nothing ran or the server refused.
    bool cancelOperation();
    static constexpr long CancelledCode = 335544794;
    // Ends the attachment from any thread, whatever it runs (fb_cancel_abort): over
    // a server the link is closed at once and the server, finding it closed, ends
    // the attachment and its statement, sorts included, which a cancel may leave
    // running; the embedded engine shuts the attachment down. The running call
    // fails; close() then releases what is left. False when nothing was attached.
    bool abortOperation();
    // Increases at every successful open; prepared statements use it to notice
    // that their handles belong to an earlier attachment.
    quint64 generation() const;

    // Creates the database file named by databaseName() and stays connected.
    void createDatabase(int pageSize = 8192, const QString &charset = QStringLiteral("WIN1253"));
    // Drops the connected database file.
    void dropDatabase();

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
