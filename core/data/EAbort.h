#pragma once

#include <exception>

// The silent abort: ends the operation in progress after its message has been
// shown. Top-level handlers let it pass without a further message.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
