#pragma once

#include <QList>
#include <QString>

// The routine that puts a message in front of the user.
enum class MessageRoutine { AskQuestion, AskQuestionTimed, ShowMessageKind, ShowTransientMessage };

// The icon a message box shows.
enum class MessageIcon { None, Question, Information, Warning, Error };

// One message box as its routine would show it: what an answerer receives.
struct MessageRequest
{
    MessageRoutine routine = MessageRoutine::ShowMessageKind;
    MessageIcon icon = MessageIcon::None;
    QString caption;
    QString text;
    QList<int> buttons;     // modal results of the buttons, left to right
    int defaultButton = 0;  // the modal result of the button that has the focus
};
