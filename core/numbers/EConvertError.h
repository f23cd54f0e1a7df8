#pragma once

#include <QString>

#include <stdexcept>

// A text that should hold a number (or hexadecimal digits) and does not; raised
// to the caller, which decides what the user sees.
class EConvertError final : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
