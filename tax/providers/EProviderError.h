#pragma once

#include <QString>

#include <stdexcept>

// A failure that leaves a provider operation: an unknown provider id, a missing
// connector, a document the invoice JSON cannot be built from. The text is meant
// for the user.
class EProviderError final : public std::runtime_error
{
public:
    explicit EProviderError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString Message() const { return m_message; }

private:
    QString m_message;
};
