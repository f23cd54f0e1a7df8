#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace fb {

class Transaction;

// The kind of a result column, as the program sees it.
enum class ColumnKind {
    Integer,   // SMALLINT, INTEGER, BIGINT without scale
    Numeric,   // NUMERIC/DECIMAL with a scale: read as double
    Float,     // FLOAT, DOUBLE PRECISION
    Text,      // CHAR, VARCHAR
    Date,
    Time,
    Timestamp,
    TextBlob,  // BLOB SUB_TYPE TEXT
    Blob,      // any other blob
    Boolean,
    Bytes,     // CHAR/VARCHAR CHARACTER SET OCTETS
    Null,
};

// Description of one result column.
struct Column
{
    QString name;      // alias as the select list gives it
    QString field;     // the underlying column, when there is one
    QString relation;  // the table of the underlying column
    ColumnKind kind = ColumnKind::Null;
    int scale = 0;         // negative for NUMERIC/DECIMAL
    int length = 0;        // characters for text, bytes otherwise
    bool nullable = true;
};

// A prepared SQL statement with named parameters (":NAME"). A select opens a
// cursor on execute(); next() fetches the rows. Values are read by column index
// (fast, typed) or as QVariant.
class Query final
{
public:
    explicit Query(Transaction *transaction = nullptr);
    Query(Transaction *transaction, const QString &sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setTransaction(Transaction *transaction);
    Transaction *transaction() const;
    // Setting a new text unprepares the statement and clears its parameters.
    void setSql(const QString &sql);
    QString sql() const;
    // With parameter checking off the text is sent as it stands, ":" included.
    void setParamCheck(bool on);

    void prepare();
    bool isPrepared() const;
    bool isSelect() const;
    // The server's access plan of the statement (preparing it when needed); the
    // detailed one has a line per step and names every table and procedure read
    // (-> Table "ITEM" as "I" Full Scan), through views and derived tables too.
    QString plan(bool detailed = false);

    QStringList paramNames() const;
    bool hasParam(const QString &name) const;
    // Sets every occurrence of the named parameter; an unknown name throws UsageError.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int index, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();

    // Runs the statement (preparing and starting the transaction when needed).
    void execute();
    // Fetches the next row of an open cursor; false (and the cursor closed) at the end.
    bool next();
    bool isOpen() const;
    void close();
    qint64 rowsAffected() const;

    int columnCount() const;
    const Column &column(int index) const;
    // Index of the column with this alias (case-insensitive), -1 when none.
    int columnIndex(const QString &name) const;

    bool isNull(int index) const;
    qint64 asInt64(int index) const;
    double asDouble(int index) const;
    QString asString(int index) const;
    QDate asDate(int index) const;
    QTime asTime(int index) const;
    QDateTime asDateTime(int index) const;
    QByteArray asBytes(int index) const;
    bool asBool(int index) const;
    QVariant value(int index) const;
    QVariant value(const QString &name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs a select with its named parameters (starting the transaction when it is
// not running) and hands it back with its cursor open before the first row. A
// statement that writes (INSERT, UPDATE, DELETE, MERGE, EXECUTE PROCEDURE, DDL)
// is refused with UsageError before it runs: ExecuteWrite runs those.
std::unique_ptr<Query> SelectRows(
    Transaction &transaction, const QString &sql, const QVariantMap &params = {});
// Runs a statement that writes, with its named parameters (starting the
// transaction when it is not running), and hands it back: rowsAffected(), and the
// values of a RETURNING clause or of an executed procedure's outputs.
std::unique_ptr<Query> ExecuteWrite(
    Transaction &transaction, const QString &sql, const QVariantMap &params = {});
// Runs a statement and returns the first column of its first row (an invalid
// QVariant when there is no row).
QVariant SelectValue(Transaction &transaction, const QString &sql, const QVariantMap &params = {});
// The next value of a generator: SELECT GEN_ID(<generator>, <increment>) FROM DUAL.
qint64 GeneratorValue(Transaction &transaction, const QString &generator, int increment = 1);
// That statement's text; a name that is not a plain identifier is refused (UsageError).
QString GeneratorSql(const QString &generator, int increment = 1);

} // namespace fb
