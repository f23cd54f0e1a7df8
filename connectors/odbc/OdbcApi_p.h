#pragma once

#include "OdbcConnection.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

namespace odbc {

// Throws odbc::Error with the first diagnostic record of the handle unless rc succeeded.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);
// The diagnostic texts of a handle, all records, as "SQLSTATE: text".
QString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, QString *sqlState = nullptr,
                       int *nativeError = nullptr);

inline bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

inline const SQLWCHAR *Wide(const QString &text)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 16-bit SQLWCHAR");
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

inline QString FromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// The environment handle of the process (ODBC 3), made on first use.
SQLHENV Environment();

struct Connection::Private
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool open = false;
    bool autoCommit = true;
    int queryTimeout = 0;
};

} // namespace odbc
