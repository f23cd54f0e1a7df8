#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class TStoreConnectionPool;

namespace fb {
class Connection;
class Query;
class Transaction;
} // namespace fb

// How a store-server request reaches the site database and the program around
// it: the main connection's path and parameters, the program's version, the OK
// Markets flag, the label printer and the request log.
struct TStoreDatabaseSetup
{
    QString DatabasePath;
    QStringList ConnectionParams;
    // Where requests borrow their attachment; none: each opens its own.
    TStoreConnectionPool *Connections = nullptr;
    // "major.minor.release" of the program, answered by the info resource.
    QString ProgramVersion;
    // Whether the site works with the OK Markets bridge; empty: it does not.
    std::function<bool()> OkMarketsSite;
    // Prints one item label (price id, print form, printer) on the given
    // transaction; true when it was printed. Empty: no label is printed.
    std::function<bool(fb::Transaction *transaction, int priceId, int formId, int printerId, const QString &title)>
        PrintLabel;
    // Appends a line to the server's request log; may be empty.
    std::function<void(const QString &text)> Log;
};

// A request names a resource that has no statement for its method.
class TStoreUnknownResource final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The database side of one store-server request: a connection and transaction
// of its own (borrowed from the server's pool when it has one), the statements of
// every resource and their answers. Made for one request (or one step of the
// device check) on the request's thread and freed at its end; nothing in it is
// used by two threads at once.
class TStoreDatabase final
{
public:
    explicit TStoreDatabase(const TStoreDatabaseSetup &setup);
    ~TStoreDatabase();
    TStoreDatabase(const TStoreDatabase &) = delete;
    TStoreDatabase &operator=(const TStoreDatabase &) = delete;

    // The answers of the resources; an empty answer becomes 404. Database errors
    // and a non-integer "id" key throw; a resource without a statement throws
    // TStoreUnknownResource.
    QString HandleGet(const QString &resource, const QStringList &params);
    QString HandlePost(const QString &resource, const QByteArray &body);
    void HandlePut(const QString &resource, const QStringList &params, const QByteArray &body);
    void HandleDelete(const QString &resource, const QStringList &params);

    // The device ids of STORE_TERMINALS.
    QStringList GetDeviceIds();
    // Lists a device and commits.
    void AddDevice(const QString &deviceId, const QString &name, int type);

    // The quantity a scale barcode of the last documents/item request carried.
    double ScaleQuantity() const { return m_scaleQuantity; }

private:
    // Binds "name=value" lines to the statement's parameters of the same name
    // (any letter case); names it lacks are skipped. "id" names bind integers.
    void SetQueryParams(fb::Query &query, const QStringList &lines);
    // Rewrites a scale barcode of the lines to the item's code and its
    // zero-value barcode (keys barcode and barcode1); true when it did.
    bool PrepareScaleBarcode(QStringList &lines);
    QString TranslateScaleBarcode(const QString &barcode);
    QString PrintItemLabel(int priceId);
    // The PUT or DELETE statement of documents or documents/items; throws for others.
    static QString ChangeStatement(const QString &resource, const QString &documents, const QString &lines);
    // Binds the query keys, then the body's lines, runs the statement and commits.
    void ExecuteChange(const QString &sql, const QStringList &params, const QStringList &bodyLines);
    QString LoginAnswer(const QStringList &params);
    int AppInfoInt(const QString &name);
    void log(const QString &text) const;

    TStoreDatabaseSetup m_setup;
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    double m_scaleQuantity = 0;
};
