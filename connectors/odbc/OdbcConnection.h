#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace odbc {

class Statement;

// How a connection opens: time-outs in seconds (0: the driver's own) and the
// commit mode.
struct ConnectOptions
{
    int LoginTimeout = 15;
    int QueryTimeout = 0;
    bool AutoCommit = true;
};

// One connection through the unixODBC driver manager, opened from a connection
// string ("DSN=...;UID=...;PWD=..." or "Driver={...};Server=...;..."), without
// any prompt. Throws odbc::Error.
class Connection final
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Closes an open connection first.
    void Open(const QString &connectionString, const ConnectOptions &options = {});
    void Close();
    bool IsOpen() const;

    bool AutoCommit() const;
    void SetAutoCommit(bool on);
    // Ends the transaction (only without autocommit).
    void Commit();
    void Rollback();
    int QueryTimeout() const;
    // The database product the driver reaches ("PostgreSQL", "Microsoft SQL Server"...);
    // empty when the driver does not tell.
    QString DbmsName() const;

private:
    friend class Statement;
    struct Private;
    std::unique_ptr<Private> d;
};

// The data sources (user and system) and the installed drivers.
QStringList DataSources();
QStringList Drivers();

// A connection string as its KEY=VALUE pairs, and back: a value in braces
// keeps its semicolons; a value with ';', '{' or '}' or surrounding blanks
// is written in braces.
QList<QPair<QString, QString>> ParseConnectionString(const QString &text);
QString BuildConnectionString(const QList<QPair<QString, QString>> &pairs);

} // namespace odbc
