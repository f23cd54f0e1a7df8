#pragma once

#include <QString>

#include <stdexcept>

namespace odbc {

// A failed ODBC call: the SQLSTATE, the driver's native code and its text. The
// text is the driver's own; the layer never puts a connection string in it.
class Error final : public std::runtime_error
{
public:
    Error(const QString &sqlState, int nativeError, const QString &text);

    const QString &SqlState() const { return m_sqlState; }
    int NativeError() const { return m_nativeError; }
    const QString &Text() const { return m_text; }

private:
    QString m_sqlState;
    int m_nativeError;
    QString m_text;
};

} // namespace odbc
