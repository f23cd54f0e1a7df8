#pragma once

#include <QString>

#include <stdexcept>

// Raised while building a JSON document when a required value is missing; the
// message ("\"Customer/Name\" is required") is meant for the user.
class TJsonError final : public std::runtime_error
{
public:
    explicit TJsonError(const QString &message);

    QString message() const { return m_message; }

private:
    QString m_message;
};
