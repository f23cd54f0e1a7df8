#pragma once

#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

// Answers the message boxes of a test from a script while it lives: each box
// is recorded and takes the next answer (a modal result). Once the script has
// run out a box gets the fallback answer; without a fallback it fails the
// test and is cancelled.
class TScriptedAnswers final
{
public:
    explicit TScriptedAnswers(std::optional<int> fallback = std::nullopt);
    ~TScriptedAnswers();
    Q_DISABLE_COPY_MOVE(TScriptedAnswers)

    // Replaces the answers still to give.
    TScriptedAnswers &operator=(std::initializer_list<int> answers);
    // Adds an answer after the ones still to give.
    TScriptedAnswers &operator<<(int answer);
    // No scripted answer is left.
    bool isEmpty() const { return m_script.isEmpty(); }

    // Answers some boxes by what they ask, ahead of the script: nothing leaves a box to the script.
    std::function<std::optional<int>(const MessageRequest &request)> Rule;

    // Each box is answered in the box: the program's own box comes up in front of the window
    // (its modal loop running, the activation and the focus its own), takes the answer by Tab on
    // the answer's button and gives the focus back as it does for a clerk; the release of a
    // mouse button held meanwhile goes to it, not to the widget pressed. Keys and clicks played
    // by TPacedInput wait while it is up, as a clerk answers a box before typing on.
    bool InFront = false;

    // Every box asked so far, in order; a test may clear it.
    QList<MessageRequest> Asked;
    QStringList Texts() const;
    QStringList Captions() const;

    // Stops answering: boxes after this are left to the program's unanswered handling.
    void Stop();

private:
    int answer(const MessageRequest &request);
    int scripted(const MessageRequest &request);

    QList<int> m_script;
    std::optional<int> m_fallback;
    std::optional<MessageAnswerer> m_answerer;
};
