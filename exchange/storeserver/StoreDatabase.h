#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class TStoreConnectionPool;
class TStoreHandheldSessions;
class TFailedLogins;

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
    // The operator each handheld logged in as; a request's user is taken from
    // here. Without it no handheld is logged in.
    std::shared_ptr<TStoreHandheldSessions> Sessions;
    // The failed log-ins counted (by operator, device and address); none: the program's.
    TFailedLogins *FailedLogins = nullptr;
};

// A request the server refuses for what it asks: the handheld's operator may
// not (403, with the reason on the answer's page), or his log-in comes before
// the wait his failed tries ask (503 with Retry-After).
class TStoreRefused final : public std::runtime_error
{
public:
    TStoreRefused(int status, const std::string &reason, int retryAfterSeconds = 0)
        : std::runtime_error(reason)
        , Status(status)
        , RetryAfterSeconds(retryAfterSeconds)
    {
    }
    int Status;
    int RetryAfterSeconds;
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

    // The handheld the request comes from (its device id) and its address: the
    // log-in, the user and the failed tries are theirs.
    void SetPeer(const QString &deviceId, const QString &address);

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
    // Whether the PUT or DELETE of the document or line the keys name may run:
    // false when nothing is stored by that id; refused (403) when it is not the
    // operator's to change (bit 4) or delete (bit 8).
    bool mayChange(const QString &resource, const QList<const QStringList *> &sources, int bit);
    // The PUT or DELETE statement of documents or documents/items; throws for others.
    static QString ChangeStatement(const QString &resource, const QString &documents, const QString &lines);
    // Binds the query keys, then the body's lines, runs the statement and commits.
    void ExecuteChange(const QString &sql, const QStringList &params, const QStringList &bodyLines);
    QString LoginAnswer(const QStringList &params);

    // The operator the handheld logged in as, with his group and his handheld
    // rights (UR_DATA by JOB_ID 201..208); refused (403) before a log-in, or when
    // he is no longer there or no longer active.
    struct THandheldUser
    {
        int UserId = 0;
        int GroupId = 0;
        QHash<int, int> Rights;
    };
    THandheldUser handheldUser();
    // Refuses (403) unless the operator's right of the function of the document
    // type allows it and the one bit asked for (RIGHT_* of the handheld window).
    static void requireRight(const THandheldUser &user, int documentType, int bit);
    // A stored document of the handheld (its type and owner), none when there is
    // no such document; refused (403) when it is another operator's and he is not
    // of the supervisors' group.
    std::optional<int> ownDocumentType(const THandheldUser &user, const QString &sql, const QVariant &id);
    // The request's lines with every line named key (any letter case) replaced by
    // key=value; refused (403) when a line named another value.
    static QStringList withUser(const QStringList &lines, const QString &key, int userId);
    int AppInfoInt(const QString &name);
    void log(const QString &text) const;

    TStoreDatabaseSetup m_setup;
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    double m_scaleQuantity = 0;
    QString m_deviceId;
    QString m_address;
};
