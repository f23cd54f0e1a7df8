/*
 * Manages an ODBC connection handle and turns the failures that Check sees into exceptions
 * carrying the driver's diagnostics. Open allocates a handle from one process-wide environment,
 * connects and sets the commit mode. Close undoes this and also cleans up after a failed Open and
 * in the destructor. The two connection string functions at the end work on text alone and need no
 * connection.
 */
#include "OdbcConnection.h"

#include "OdbcApi_p.h"
#include "OdbcError.h"

#include <vector>

namespace odbc {

Error::Error(const QString &sqlState, int nativeError, const QString &text)
    : std::runtime_error(text.toStdString()), m_sqlState(sqlState), m_nativeError(nativeError), m_text(text)
{
}

// Asks for records 1, 2, 3 and so on until there are no more, and joins their texts with line
// breaks. Only record 1 fills the two out parameters; without any record they keep the caller's
// values, which is how the HY000 default in Check survives.
QString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, QString *sqlState, int *nativeError)
{
    QStringList lines;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!Succeeded(rc))
            break;
        if (record == 1) {
            if (sqlState)
                *sqlState = FromWide(state, 5);
            if (nativeError)
                *nativeError = native;
        }
        // A text cut to the buffer still reports its full length, so the length is capped at 1023
        // characters, the most that fits beside the terminator.
        lines << FromWide(message, std::min<qsizetype>(length, qsizetype(std::size(message)) - 1));
    }
    return lines.join(u'\n');
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    // SQL_NO_DATA passes as well, because an UPDATE or DELETE that matches no row returns it
    // without having failed.
    if (Succeeded(rc) || rc == SQL_NO_DATA)
        return;
    QString state = QStringLiteral("HY000");
    int native = 0;
    QString text = handle ? DiagnosticText(handleType, handle, &state, &native) : QString();
    if (text.isEmpty())
        text = rc == SQL_INVALID_HANDLE ? QStringLiteral("Invalid handle") : QStringLiteral("ODBC call failed");
    throw Error(state, native, text);
}

SQLHENV Environment()
{
    // Initialised once even when several threads arrive together; if the lambda throws, the next
    // call tries again.
    static SQLHENV environment = [] {
        SQLHENV handle = SQL_NULL_HENV;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw Error(QStringLiteral("HY001"), 0, QStringLiteral("The ODBC environment cannot be allocated"));
        // The version must be set before a connection handle can be allocated from this
        // environment.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return environment;
}

Connection::Connection() : d(std::make_unique<Private>()) {}

Connection::~Connection()
{
    Close();
}

void Connection::Open(const QString &connectionString, const ConnectOptions &options)
{
    Close();
    Check(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &d->dbc), SQL_HANDLE_ENV, Environment());
    try {
        // The login time-out has to be set before connecting to have an effect.
        if (options.LoginTimeout > 0)
            SQLSetConnectAttrW(d->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(options.LoginTimeout)), 0);
        SQLSMALLINT outLength = 0;
        Check(SQLDriverConnectW(d->dbc, nullptr, const_cast<SQLWCHAR *>(Wide(connectionString)), SQL_NTS, nullptr, 0,
                                &outLength, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, d->dbc);
        // Set before SetAutoCommit, so that Close also disconnects if that call throws.
        d->open = true;
        d->queryTimeout = options.QueryTimeout;
        SetAutoCommit(options.AutoCommit);
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::Close()
{
    if (d->dbc == SQL_NULL_HDBC)
        return;
    if (d->open) {
        // A driver refuses to disconnect while a transaction is pending, so open work is rolled
        // back first.
        if (!d->autoCommit)
            SQLEndTran(SQL_HANDLE_DBC, d->dbc, SQL_ROLLBACK);
        SQLDisconnect(d->dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, d->dbc);
    // The null handle makes a second Close do nothing, and autocommit is the mode in which a new
    // ODBC connection starts.
    d->dbc = SQL_NULL_HDBC;
    d->open = false;
    d->autoCommit = true;
}

bool Connection::IsOpen() const
{
    return d->open;
}

bool Connection::AutoCommit() const
{
    return d->autoCommit;
}

void Connection::SetAutoCommit(bool on)
{
    Check(SQLSetConnectAttrW(d->dbc, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON
                                                                                 : SQL_AUTOCOMMIT_OFF)),
                             SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, d->dbc);
    // Changed only after the driver accepted the mode, since Close decides by this flag whether to
    // roll back.
    d->autoCommit = on;
}

void Connection::Commit()
{
    Check(SQLEndTran(SQL_HANDLE_DBC, d->dbc, SQL_COMMIT), SQL_HANDLE_DBC, d->dbc);
}

void Connection::Rollback()
{
    Check(SQLEndTran(SQL_HANDLE_DBC, d->dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, d->dbc);
}

int Connection::QueryTimeout() const
{
    return d->queryTimeout;
}

QString Connection::DbmsName() const
{
    if (!d->open)
        return {};
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfoW(d->dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof(name)), &length)))
        return {};
    // SQLGetInfoW counts bytes: a name of ten letters reports 20, which is divided by two.
    return FromWide(name, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(name)) - 1));
}

namespace {
// The first call asks for the first entry and later calls for the next one. Any return code other
// than success ends the list, so a failure yields the names read so far.
QStringList ListOf(SQLRETURN (*fetch)(SQLHENV, SQLUSMALLINT, SQLWCHAR *, SQLSMALLINT, SQLSMALLINT *, SQLWCHAR *,
                                      SQLSMALLINT, SQLSMALLINT *))
{
    QStringList names;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR name[512] = {};
        SQLWCHAR description[1024] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN rc = fetch(Environment(), direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                   description, SQLSMALLINT(std::size(description)), &descriptionLength);
        if (!Succeeded(rc))
            break;
        names << FromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}
} // namespace

QStringList DataSources()
{
    return ListOf(&SQLDataSourcesW);
}

QStringList Drivers()
{
    return ListOf(&SQLDriversW);
}

// Reads one pair per pass, in order, and keeps duplicate keys. For "Driver={a;b};UID= x " the
// first pass takes a;b from the braces and goes on after the semicolon behind them; the second
// trims its value to x. A remainder without '=' is dropped, and an unclosed brace takes the rest
// of the text as its value.
QList<QPair<QString, QString>> ParseConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype equals = text.indexOf(u'=', at);
        if (equals < 0)
            break;
        const QString key = text.mid(at, equals - at).trimmed();
        qsizetype valueStart = equals + 1;
        while (valueStart < text.size() && text.at(valueStart) == u' ')
            ++valueStart;
        QString value;
        if (valueStart < text.size() && text.at(valueStart) == u'{') {
            // "}}" inside braces stands for one "}".
            qsizetype i = valueStart + 1;
            while (i < text.size()) {
                if (text.at(i) == u'}') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += text.at(i++);
            }
            const qsizetype semicolon = text.indexOf(u';', i);
            at = semicolon < 0 ? text.size() : semicolon + 1;
        } else {
            const qsizetype semicolon = text.indexOf(u';', valueStart);
            const qsizetype end = semicolon < 0 ? text.size() : semicolon;
            value = text.mid(valueStart, end - valueStart).trimmed();
            at = end + 1;
        }
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

// Doubles each closing brace inside a braced value, so that ParseConnectionString gets the same
// value back: p;}q under the key K is written as K={p;}}q}.
QString BuildConnectionString(const QList<QPair<QString, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[key, value] : pairs) {
        const bool braces = value.contains(u';') || value.contains(u'{') || value.contains(u'}')
                            || value != value.trimmed();
        if (braces)
            parts << key + QStringLiteral("={") + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
        else
            parts << key + u'=' + value;
    }
    return parts.join(u';');
}

} // namespace odbc
