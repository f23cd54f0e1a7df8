#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace odbc {

class Connection;

// The outcome of one row of an array-bound execution.
enum class RowStatus { Success, SuccessWithInfo, Error, Unused };

// A statement on a connection: "?" parameters bound from QVariant (integers,
// doubles, booleans, texts, bytes, dates, times, date-times; a null or invalid
// QVariant is NULL), a single or array-bound execution and the rows of its
// result read by column index or by name without regard to case.
class Statement final
{
public:
    explicit Statement(Connection &connection);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // The statement's own query time-out in seconds (0: none), in place of the connection's.
    void SetQueryTimeout(int seconds);
    void Prepare(const QString &sql);
    // Executes the prepared statement once with values for its parameters.
    void Execute(const QVariantList &values = {});
    // Prepares and executes.
    void ExecDirect(const QString &sql, const QVariantList &values = {});
    // Executes the prepared statement once per row, bound as arrays; the status
    // of each row. Each column takes its type from its first non-null value.
    // With autocommit, rows the driver did not store after a failed array run
    // again one by one, so only the bad rows fail.
    QList<RowStatus> ExecuteArray(const QList<QVariantList> &rows);
    // The driver's texts of the failed rows of the last array execution.
    QStringList ArrayErrors() const;

    qint64 RowsAffected() const;
    int ColumnCount() const;
    QString ColumnName(int index) const;
    // -1 when no column has the name.
    int ColumnIndex(const QString &name) const;
    bool Next();
    QVariant Value(int index) const;
    // Throws odbc::Error (SQLSTATE 42S22) for an unknown name.
    QVariant Value(const QString &name) const;
    void CloseCursor();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace odbc
