/*
 * Runs SQL through an ODBC statement handle, binding Qt variants as parameters and reading result
 * rows back as variants. Prepare comes first; Execute then sends one set of values, while
 * ExecuteArray sends many rows in a single call. For both, TypeFor picks one type per parameter
 * and Store fills the buffers, which live in Statement::Private because the driver reads them only
 * during the execute call. After Execute, describe records the result columns, and Next copies one
 * row at a time into the row that Value answers from.
 */
#include "OdbcStatement.h"

#include "OdbcApi_p.h"
#include "OdbcConnection.h"
#include "OdbcError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <vector>

namespace odbc {

// Statement::Private holds its bindings as a member: the type is not file-local,
// so that class keeps its linkage in a unity batch.
namespace statement_detail {

// One bound parameter: its C and SQL types and a buffer of rows x width bytes
// with a length indicator per row.
struct Binding
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    // Bytes from one row's value to the next in the buffer; for text this includes room for a
    // terminator.
    SQLLEN width = 2;
    std::vector<char> buffer;
    // Length in bytes of each row's value, or SQL_NULL_DATA for a NULL.
    std::vector<SQLLEN> indicators;
};

} // namespace statement_detail

namespace {

using statement_detail::Binding;

int KindOf(const QVariant &value)
{
    return value.isValid() ? value.metaType().id() : QMetaType::UnknownType;
}

bool IsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The types of a column of values, from its first non-null value; texts and
// bytes take the longest value's size.
Binding TypeFor(const QList<const QVariant *> &values)
{
    Binding binding;
    int kind = QMetaType::UnknownType;
    // A parameter has one type for all rows, so the first value that is not null decides; a column
    // of nulls only ends in the text default.
    for (const QVariant *value : values)
        if (!IsNull(*value)) {
            kind = KindOf(*value);
            break;
        }
    switch (kind) {
    case QMetaType::Bool:
        binding = {SQL_C_BIT, SQL_BIT, 1, 0, sizeof(unsigned char), {}, {}};
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
        binding = {SQL_C_SLONG, SQL_INTEGER, 10, 0, sizeof(SQLINTEGER), {}, {}};
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        binding = {SQL_C_SBIGINT, SQL_BIGINT, 19, 0, sizeof(SQLBIGINT), {}, {}};
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        binding = {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, sizeof(double), {}, {}};
        break;
    case QMetaType::QDate:
        binding = {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, sizeof(SQL_DATE_STRUCT), {}, {}};
        break;
    case QMetaType::QTime:
        binding = {SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, sizeof(SQL_TIME_STRUCT), {}, {}};
        break;
    case QMetaType::QDateTime:
        // 23 is the length of yyyy-mm-dd hh:mm:ss.fff, and 3 its number of fractional digits.
        binding = {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, sizeof(SQL_TIMESTAMP_STRUCT), {}, {}};
        break;
    case QMetaType::QByteArray: {
        // Starts at 1, so that a column of empty values is not bound with a size and width of 0.
        qsizetype longest = 1;
        for (const QVariant *value : values)
            if (!IsNull(*value))
                longest = std::max(longest, value->toByteArray().size());
        binding = {SQL_C_BINARY, SQL_VARBINARY, SQLULEN(longest), 0, SQLLEN(longest), {}, {}};
        break;
    }
    default: {
        qsizetype longest = 1;
        for (const QVariant *value : values)
            if (!IsNull(*value))
                longest = std::max(longest, value->toString().size());
        // With "abc" as the longest text, the column size is 3 and the width (3 + 1) * 2 = 8
        // bytes.
        binding = {SQL_C_WCHAR, SQL_WVARCHAR, SQLULEN(longest), 0, SQLLEN((longest + 1) * sizeof(SQLWCHAR)), {}, {}};
        break;
    }
    }
    return binding;
}

// Writes one value into its row's slot, at row * width: with a width of 8, row 2 starts at byte
// 16. The binding's type decides the conversion, not the value's own, so the text "7" in an
// integer column is stored as the number 7.
void Store(Binding &binding, qsizetype row, const QVariant &value)
{
    char *target = binding.buffer.data() + row * binding.width;
    SQLLEN &indicator = binding.indicators[size_t(row)];
    if (IsNull(value)) {
        indicator = SQL_NULL_DATA;
        return;
    }
    switch (binding.cType) {
    case SQL_C_BIT: {
        const unsigned char bit = value.toBool() ? 1 : 0;
        std::memcpy(target, &bit, sizeof bit);
        indicator = sizeof bit;
        break;
    }
    case SQL_C_SLONG: {
        const SQLINTEGER number = value.toInt();
        std::memcpy(target, &number, sizeof number);
        indicator = sizeof number;
        break;
    }
    case SQL_C_SBIGINT: {
        const SQLBIGINT number = value.toLongLong();
        std::memcpy(target, &number, sizeof number);
        indicator = sizeof number;
        break;
    }
    case SQL_C_DOUBLE: {
        const double number = value.toDouble();
        std::memcpy(target, &number, sizeof number);
        indicator = sizeof number;
        break;
    }
    case SQL_C_TYPE_DATE: {
        const QDate date = value.toDate();
        const SQL_DATE_STRUCT day{SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()), SQLUSMALLINT(date.day())};
        std::memcpy(target, &day, sizeof day);
        indicator = sizeof day;
        break;
    }
    case SQL_C_TYPE_TIME: {
        const QTime time = value.toTime();
        const SQL_TIME_STRUCT moment{SQLUSMALLINT(time.hour()), SQLUSMALLINT(time.minute()),
                                     SQLUSMALLINT(time.second())};
        std::memcpy(target, &moment, sizeof moment);
        indicator = sizeof moment;
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        const QDateTime at = value.toDateTime();
        // The fraction counts billionths of a second, so 123 ms becomes 123000000.
        const SQL_TIMESTAMP_STRUCT stamp{SQLSMALLINT(at.date().year()), SQLUSMALLINT(at.date().month()),
                                         SQLUSMALLINT(at.date().day()),  SQLUSMALLINT(at.time().hour()),
                                         SQLUSMALLINT(at.time().minute()), SQLUSMALLINT(at.time().second()),
                                         SQLUINTEGER(at.time().msec()) * 1000000u};
        std::memcpy(target, &stamp, sizeof stamp);
        indicator = sizeof stamp;
        break;
    }
    case SQL_C_BINARY: {
        const QByteArray bytes = value.toByteArray();
        std::memcpy(target, bytes.constData(), size_t(bytes.size()));
        indicator = bytes.size();
        break;
    }
    default: {
        const QString text = value.toString();
        std::memcpy(target, text.utf16(), size_t(text.size()) * sizeof(SQLWCHAR));
        std::memset(target + text.size() * sizeof(SQLWCHAR), 0, sizeof(SQLWCHAR));
        // The length leaves out the terminator: "abc" gives 6, although 8 bytes were written.
        indicator = SQLLEN(text.size() * sizeof(SQLWCHAR));
        break;
    }
    }
}

} // namespace

struct Statement::Private
{
    // Held by reference, so the connection must outlive the statement.
    Connection &connection;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // The driver keeps raw pointers into these buffers from bind until the parameters are reset or
    // bound again, so they must not move or be freed in between.
    std::vector<Binding> bindings;
    std::vector<SQLUSMALLINT> statuses;
    SQLULEN processed = 0;
    QStringList arrayErrors;
    QStringList columnNames;
    std::vector<SQLSMALLINT> columnTypes;
    QVariantList row;

    explicit Private(Connection &c) : connection(c) {}

    void check(SQLRETURN rc) const { Check(rc, SQL_HANDLE_STMT, stmt); }

    // Turns rows of values into one buffer per parameter, since the driver expects each
    // parameter's values side by side. The number of markers in the prepared SQL counts, not the
    // length of a row: with two markers the row {5} binds 5 and NULL, and values beyond the second
    // are ignored.
    void bind(const QList<QVariantList> &rows)
    {
        SQLSMALLINT count = 0;
        check(SQLNumParams(stmt, &count));
        // Makes the driver forget the old buffers before the assignment below frees them.
        check(SQLFreeStmt(stmt, SQL_RESET_PARAMS));
        bindings.assign(size_t(count), {});
        for (SQLSMALLINT column = 0; column < count; ++column) {
            QList<const QVariant *> values;
            static const QVariant missing;
            for (const QVariantList &row : rows)
                values << (column < row.size() ? &row.at(column) : &missing);
            Binding &binding = bindings[size_t(column)];
            binding = TypeFor(values);
            binding.buffer.assign(size_t(binding.width) * size_t(std::max<qsizetype>(rows.size(), 1)), 0);
            binding.indicators.assign(size_t(std::max<qsizetype>(rows.size(), 1)), SQL_NULL_DATA);
            for (qsizetype r = 0; r < rows.size(); ++r)
                Store(binding, r, *values.at(r));
            // Only addresses are handed over here; the values are read at SQLExecute. The width
            // serves as the distance between rows, and parameter numbers start at 1.
            check(SQLBindParameter(stmt, SQLUSMALLINT(column + 1), SQL_PARAM_INPUT, binding.cType, binding.sqlType,
                                   binding.columnSize, binding.digits, binding.buffer.data(), binding.width,
                                   binding.indicators.data()));
        }
    }

    // Leaves both lists empty for a statement without a result set, such as a plain INSERT; Next
    // relies on that.
    void describe()
    {
        columnNames.clear();
        columnTypes.clear();
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(stmt, &count));
        for (SQLSMALLINT column = 1; column <= count; ++column) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            check(SQLDescribeColW(stmt, column, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                  &digits, &nullable));
            columnNames << FromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
            columnTypes.push_back(type);
        }
    }

    // Reads a column of the current row as the C type that suits its SQL type. NULL comes back as
    // a null variant of that same type, so a caller can still tell an absent number from an absent
    // text.
    QVariant fetchColumn(SQLUSMALLINT column, SQLSMALLINT type) const
    {
        SQLLEN indicator = 0;
        switch (type) {
        case SQL_BIT: {
            unsigned char bit = 0;
            check(SQLGetData(stmt, column, SQL_C_BIT, &bit, sizeof bit, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(bit != 0);
        }
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER: {
            SQLINTEGER number = 0;
            check(SQLGetData(stmt, column, SQL_C_SLONG, &number, sizeof number, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::Int)) : QVariant(int(number));
        }
        case SQL_BIGINT: {
            SQLBIGINT number = 0;
            check(SQLGetData(stmt, column, SQL_C_SBIGINT, &number, sizeof number, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::LongLong))
                                              : QVariant(qlonglong(number));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            double number = 0;
            check(SQLGetData(stmt, column, SQL_C_DOUBLE, &number, sizeof number, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::Double)) : QVariant(number);
        }
        case SQL_TYPE_DATE: {
            SQL_DATE_STRUCT day{};
            check(SQLGetData(stmt, column, SQL_C_TYPE_DATE, &day, sizeof day, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::QDate))
                                              : QVariant(QDate(day.year, day.month, day.day));
        }
        case SQL_TYPE_TIME: {
            SQL_TIME_STRUCT time{};
            check(SQLGetData(stmt, column, SQL_C_TYPE_TIME, &time, sizeof time, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::QTime))
                                              : QVariant(QTime(time.hour, time.minute, time.second));
        }
        case SQL_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT stamp{};
            check(SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator));
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType(QMetaType::QDateTime));
            // Billionths become milliseconds: a fraction of 123456789 gives 123, and the finer
            // digits are dropped.
            return QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                             QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000)));
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return fetchLong(column, SQL_C_BINARY);
        default:
            return fetchLong(column, SQL_C_WCHAR);
        }
    }

    // Texts and bytes in pieces, as long as they are.
    QVariant fetchLong(SQLUSMALLINT column, SQLSMALLINT cType) const
    {
        // Each SQLGetData call on the same column continues where the last one stopped. A text of
        // 3000 characters is 6000 bytes: the first call reports 6000 and delivers 4094, the second
        // reports the remaining 1906 and ends the loop.
        QByteArray bytes;
        char piece[4096];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(stmt, column, cType, piece, sizeof piece, &indicator);
            // Has to end the loop here, since check lets SQL_NO_DATA pass and no later test would
            // stop it.
            if (rc == SQL_NO_DATA)
                break;
            check(rc);
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType(cType == SQL_C_BINARY ? QMetaType::QByteArray : QMetaType::QString));
            // Each text piece ends in a terminator that must not land inside the joined text,
            // which leaves 4094 of the 4096 bytes.
            const qsizetype terminator = cType == SQL_C_WCHAR ? qsizetype(sizeof(SQLWCHAR)) : 0;
            const qsizetype room = qsizetype(sizeof piece) - terminator;
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
            bytes.append(piece, got - got % qsizetype(cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1));
            // SQL_SUCCESS_WITH_INFO means that the piece was cut and more follows; plain success
            // marks the last one.
            if (rc == SQL_SUCCESS)
                break;
        }
        if (cType == SQL_C_BINARY)
            return bytes;
        return FromWide(reinterpret_cast<const SQLWCHAR *>(bytes.constData()), bytes.size() / qsizetype(sizeof(SQLWCHAR)));
    }
};

Statement::Statement(Connection &connection) : d(std::make_unique<Private>(connection))
{
    SQLHDBC dbc = connection.d->dbc;
    // On a connection that is not open the parent handle is null, and Check throws "Invalid
    // handle".
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &d->stmt), SQL_HANDLE_DBC, dbc);
    if (connection.QueryTimeout() > 0)
        SQLSetStmtAttrW(d->stmt, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.QueryTimeout())), 0);
}

// Freeing the handle makes the driver let go of the buffers before Private destroys them. This has
// to happen while the connection is still open, because SQLDisconnect frees the statements that
// belong to it.
Statement::~Statement()
{
    if (d->stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, d->stmt);
}

// Replaces the connection's time-out for this statement; a negative number counts as 0, which in
// ODBC means no limit.
void Statement::SetQueryTimeout(int seconds)
{
    d->check(SQLSetStmtAttrW(d->stmt, SQL_ATTR_QUERY_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds < 0 ? 0 : seconds)), 0));
}

void Statement::Prepare(const QString &sql)
{
    CloseCursor();
    d->check(SQLPrepareW(d->stmt, const_cast<SQLWCHAR *>(Wide(sql)), SQL_NTS));
}

void Statement::Execute(const QVariantList &values)
{
    CloseCursor();
    // Goes back to a single parameter set without status pointers, so that an earlier array run
    // cannot affect this one.
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    d->bind({values});
    d->check(SQLExecute(d->stmt));
    d->describe();
}

void Statement::ExecDirect(const QString &sql, const QVariantList &values)
{
    Prepare(sql);
    Execute(values);
}

// Sends all rows in a single SQLExecute and returns one status per row, in input order. A rejected
// row does not throw; its text goes to ArrayErrors. A failure while setting the attributes or
// binding does throw.
QList<RowStatus> Statement::ExecuteArray(const QList<QVariantList> &rows)
{
    CloseCursor();
    d->arrayErrors.clear();
    QList<RowStatus> result;
    if (rows.isEmpty())
        return result;
    // Rows the driver never reports on keep this value and come back as Unused.
    d->statuses.assign(size_t(rows.size()), SQL_PARAM_UNUSED);
    d->processed = 0;
    // Binding by column matches the layout of Binding, where each parameter has its own block of
    // values.
    d->check(SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0));
    d->check(SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows.size())), 0));
    d->check(SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAM_STATUS_PTR, d->statuses.data(), 0));
    d->check(SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &d->processed, 0));
    d->bind(rows);
    const SQLRETURN rc = SQLExecute(d->stmt);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        const QString text = DiagnosticText(SQL_HANDLE_STMT, d->stmt);
        if (!text.isEmpty())
            d->arrayErrors << text;
    }
    // Closes the result but keeps the prepared SQL, which the single-row runs below execute again.
    SQLFreeStmt(d->stmt, SQL_CLOSE);
    for (SQLUSMALLINT status : d->statuses) {
        switch (status) {
        case SQL_PARAM_SUCCESS:
            result << RowStatus::Success;
            break;
        case SQL_PARAM_SUCCESS_WITH_INFO:
            result << RowStatus::SuccessWithInfo;
            break;
        case SQL_PARAM_ERROR:
            result << RowStatus::Error;
            break;
        default:
            result << RowStatus::Unused;
            break;
        }
    }
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(d->stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    // A driver that runs the whole array as one unit (psqlODBC) rolls every row
    // back at the first bad one and marks them all failed. With autocommit each
    // row that was not stored runs again on its own, so the good rows are kept
    // and each bad row reports its own error.
    if (!Succeeded(rc) && rc != SQL_NO_DATA && d->connection.AutoCommit()) {
        // The text for the whole array gives way to one text per failing row, in row order.
        d->arrayErrors.clear();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            // Skips rows already stored, which would otherwise go in twice. If three rows all came
            // back failed and only the second is bad, the result ends as Success, Error, Success
            // with one error text.
            if (result[row] == RowStatus::Success || result[row] == RowStatus::SuccessWithInfo)
                continue;
            try {
                Execute(rows.at(row));
                result[row] = RowStatus::Success;
            } catch (const Error &error) {
                result[row] = RowStatus::Error;
                d->arrayErrors << error.Text();
            }
        }
        CloseCursor();
    }
    return result;
}

QStringList Statement::ArrayErrors() const
{
    return d->arrayErrors;
}

qint64 Statement::RowsAffected() const
{
    SQLLEN count = 0;
    d->check(SQLRowCount(d->stmt, &count));
    return count;
}

int Statement::ColumnCount() const
{
    return int(d->columnNames.size());
}

QString Statement::ColumnName(int index) const
{
    return d->columnNames.value(index);
}

int Statement::ColumnIndex(const QString &name) const
{
    // With duplicate names the leftmost column wins.
    for (int i = 0; i < d->columnNames.size(); ++i)
        if (d->columnNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Statement::Next()
{
    // Cleared first, so that after the last row Value returns an invalid variant instead of old
    // data.
    d->row.clear();
    // Without result columns there is no cursor, and SQLFetch would fail.
    if (d->columnNames.isEmpty())
        return false;
    const SQLRETURN rc = SQLFetch(d->stmt);
    if (rc == SQL_NO_DATA)
        return false;
    d->check(rc);
    // Goes from left to right, because some drivers allow SQLGetData only in rising column order.
    for (int i = 0; i < d->columnNames.size(); ++i)
        d->row << d->fetchColumn(SQLUSMALLINT(i + 1), d->columnTypes[size_t(i)]);
    return true;
}

QVariant Statement::Value(int index) const
{
    return d->row.value(index);
}

// An unknown name throws, while an index out of range gives an invalid variant, so a misspelt
// column is not mistaken for NULL.
QVariant Statement::Value(const QString &name) const
{
    const int index = ColumnIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("42S22"), 0, QStringLiteral("Column not found: ") + name);
    return d->row.value(index);
}

void Statement::CloseCursor()
{
    // SQL_CLOSE discards unread rows, keeps the prepared SQL and the bound parameters, and does
    // nothing without an open cursor. The emptied lists make Next return false until the next
    // Execute.
    SQLFreeStmt(d->stmt, SQL_CLOSE);
    d->columnNames.clear();
    d->columnTypes.clear();
    d->row.clear();
}

} // namespace odbc
