#pragma once

#include "MessageRequest.h"
#include <core/ModalResult.h>

#include <QtGlobal>

#include <functional>
#include <optional>

// Answers message boxes instead of showing them. While an object of this class
// lives, every message routine hands its box to the function and returns the
// function's answer (a modal result); the one installed before comes back when
// it ends.
//
// Without an answerer a box is shown and waits for the user, unless the program
// runs non-interactive (setNonInteractive(true), or the environment variable
// HESTOVA_NONINTERACTIVE=1): then a box that needs an answer runs the unanswered
// handler and throws UnansweredMessageError at once. Transient notices need no
// answer and are shown in either mode.
class MessageAnswerer final
{
public:
    using Answer = std::function<int(const MessageRequest &)>;
    using UnansweredHandler = std::function<void(const MessageRequest &)>;

    explicit MessageAnswerer(Answer answer);
    ~MessageAnswerer();
    Q_DISABLE_COPY_MOVE(MessageAnswerer)

    // The installed answerer's answer; nothing when none is installed.
    static std::optional<int> answer(const MessageRequest &request);

    static void setNonInteractive(bool on);
    static bool nonInteractive();
    // Installs the handler run for an unanswered box; returns the one before.
    static UnansweredHandler setUnansweredHandler(UnansweredHandler handler);

    // Called for a box no answerer took: in non-interactive mode runs the
    // unanswered handler and throws UnansweredMessageError; otherwise nothing.
    static void failIfNonInteractive(const MessageRequest &request);

private:
    Answer m_previous;
};
