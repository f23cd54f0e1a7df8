/*
 * Keeps one program-wide state that the message routines consult before showing a box. Each
 * MessageAnswerer swaps its function in and puts the former one back at its end, so nested ones
 * must end in reverse order of creation.
 */
#include "MessageAnswerer.h"

#include "UnansweredMessageError.h"

#include <utility>

namespace {
struct AnswererState
{
    MessageAnswerer::Answer answer;
    // Empty until setNonInteractive() is called; from then on its value, even false, outranks the
    // environment variable.
    std::optional<bool> nonInteractive;
    MessageAnswerer::UnansweredHandler unanswered;
};

AnswererState &state()
{
    static AnswererState current;
    return current;
}
} // namespace

MessageAnswerer::MessageAnswerer(Answer answer)
    : m_previous(std::exchange(state().answer, std::move(answer)))
{
}

MessageAnswerer::~MessageAnswerer()
{
    state().answer = std::move(m_previous);
}

std::optional<int> MessageAnswerer::answer(const MessageRequest &request)
{
    if (!state().answer)
        return std::nullopt;
    return state().answer(request);
}

void MessageAnswerer::setNonInteractive(bool on)
{
    state().nonInteractive = on;
}

bool MessageAnswerer::nonInteractive()
{
    if (state().nonInteractive)
        return *state().nonInteractive;
    return qEnvironmentVariable("HESTOVA_NONINTERACTIVE") == QLatin1String("1");
}

MessageAnswerer::UnansweredHandler MessageAnswerer::setUnansweredHandler(UnansweredHandler handler)
{
    return std::exchange(state().unanswered, std::move(handler));
}

void MessageAnswerer::failIfNonInteractive(const MessageRequest &request)
{
    if (!nonInteractive())
        return;
    // The handler runs before the throw, so an exception of its own would leave here instead of
    // UnansweredMessageError.
    if (state().unanswered)
        state().unanswered(request);
    throw UnansweredMessageError(request);
}
