#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace fb {

// A failure reported by the Firebird server or client: the SQLCODE, the first
// error code of the status vector (e.g. 335544379 for an unsupported file
// format) and the server's message text.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int sqlCode, long gdsCode, const QString &message, const QList<long> &gdsCodes = {});

    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    QString message() const { return m_message; }
    // Whether the status vector holds the error code anywhere, not only first.
    bool holds(long gdsCode) const { return gdsCode == m_gdsCode || m_gdsCodes.contains(gdsCode); }
    // The statement's parameter whose value the refusal is about, where the client layer can tell
    // and the server does not say (a number beyond what its column holds): the parameter's name,
    // which a data set's statements give the field they write. Empty otherwise.
    QString parameter() const { return m_parameter; }
    void setParameter(const QString &name) { m_parameter = name; }

private:
    int m_sqlCode;
    long m_gdsCode;
    QString m_message;
    QList<long> m_gdsCodes;
    QString m_parameter;
};

// Raised by the client layer itself for a misuse that the server never sees
// (an unknown parameter name, a statement run without a transaction).
class UsageError : public std::logic_error
{
public:
    explicit UsageError(const QString &message);
};

} // namespace fb
