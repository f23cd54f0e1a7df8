#pragma once

#include "MessageRequest.h"
#include <core/ModalResult.h>

#include <QString>

class QColor;
class QFont;

// The program's message routines. Each takes the message text first and a
// caption suffix second: the caption is the application title, followed by
// " (suffix)" when a suffix is given. The answers are modal results.

// Yes / No / Cancel with the question icon; defaultResult names the button that
// has the focus (Yes when none matches). Escape and the close box answer Cancel.
int AskQuestion(const QString &text, const QString &suffix, int defaultResult);

// As AskQuestion, but Escape answers No and an unanswered box closes by itself
// with No once MessageTimerInterval() has passed.
int AskQuestionTimed(const QString &text, const QString &suffix, int defaultResult);

// OK with the icon; Escape does nothing. Returns mrOk, or mrCancel when closed by
// the close box.
int ShowMessageKind(const QString &text, const QString &suffix, MessageIcon icon);

// A notice without buttons on top of all windows; returns at once and the
// notice goes away by itself after MessageTimerInterval().
void ShowTransientMessage(const QString &text, const QString &suffix, MessageIcon icon);

// Shows text as an error (nothing when it is empty) and then ends the operation
// in progress by throwing EAbort.
[[noreturn]] void ShowErrorAbort(const QString &text);

// The caption of a message box: the application title, with " (suffix)".
QString MessageCaption(const QString &suffix);

// The font of every message box built from now on: shared and writable (the
// main window gives it the user's font); "Ms Sans Serif" 8 pt, black.
QFont &DialogFont();
QColor &DialogFontColor();

// The time after which a timed question answers No and a transient notice
// goes away: 7,500 ms.
int MessageTimerInterval();
void SetMessageTimerInterval(int milliseconds);
