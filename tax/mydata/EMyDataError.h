#pragma once

#include <QString>

#include <stdexcept>

// A failure of the myDATA subsystem that leaves the operation: an answer that is
// not XML ("XML Load error:" and the parser's reason). Carries the text as given.
class EMyDataError final : public std::runtime_error
{
public:
    explicit EMyDataError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString Message() const { return m_message; }

private:
    QString m_message;
};
