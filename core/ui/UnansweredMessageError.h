#pragma once

#include "MessageRequest.h"

#include <stdexcept>

// A message box that would have waited for a user while the program runs
// without one (the tests): raised instead of showing it.
class UnansweredMessageError final : public std::logic_error
{
public:
    explicit UnansweredMessageError(const MessageRequest &request)
        : std::logic_error(
              QString(QStringLiteral("message box without an answer: ") + request.caption + u": " + request.text)
                  .toStdString())
        , m_request(request)
    {
    }

    const MessageRequest &request() const { return m_request; }

private:
    MessageRequest m_request;
};
