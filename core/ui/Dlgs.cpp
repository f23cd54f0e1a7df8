/*
 * Puts up the program's message boxes. Each routine describes its box in a MessageRequest, offers
 * that to the installed answerer and builds a form only when none answers. Questions and OK
 * messages then wait in Execute, while a transient notice is left to its own timer. Font, colour
 * and interval are shared values that a form reads while it is built, so a change reaches later
 * boxes only.
 */
#include "Dlgs.h"

#include "Dlg1Frm.h"
#include "Dlg2Frm.h"
#include "Dlg3Frm.h"
#include "MessageAnswerer.h"

#include <core/data/EAbort.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>

namespace {
int &timerInterval()
{
    static int interval = 7500;
    return interval;
}

MessageRequest makeRequest(MessageRoutine routine, MessageIcon icon, const QString &text, const QString &suffix,
                           QList<int> buttons, int defaultResult)
{
    MessageRequest request;
    request.routine = routine;
    request.icon = icon;
    request.caption = MessageCaption(suffix);
    request.text = text;
    // The default must be one of the buttons, or else the first: mrOk asked of a Yes / No / Cancel
    // box becomes mrYes, and a notice without buttons gets mrNone. It is worked out before the
    // list is moved away below.
    request.defaultButton = buttons.contains(defaultResult) ? defaultResult : buttons.value(0, mrNone);
    request.buttons = std::move(buttons);
    return request;
}

// The answer of an installed answerer; nothing when the box must be shown.
std::optional<int> answerWithoutShowing(const MessageRequest &request)
{
    // The answerer is asked first, so with one installed a box is answered in non-interactive mode
    // too, and the call below cannot throw.
    if (const std::optional<int> answer = MessageAnswerer::answer(request))
        return answer;
    MessageAnswerer::failIfNonInteractive(request);
    return std::nullopt;
}

int askWith(T_Dialog1Form &form, const MessageRequest &request, int defaultResult)
{
    form.setWindowTitle(request.caption);
    form.showIcon(request.icon);
    // Passes on the caller's own defaultResult; Execute falls back to the first button itself,
    // which agrees with request.defaultButton.
    return form.Execute(request.text, defaultResult);
}
} // namespace

int AskQuestion(const QString &text, const QString &suffix, int defaultResult)
{
    const MessageRequest request = makeRequest(MessageRoutine::AskQuestion, MessageIcon::Question, text, suffix,
                                               {mrYes, mrNo, mrCancel}, defaultResult);
    if (const std::optional<int> answer = answerWithoutShowing(request))
        return *answer;
    T_Dialog1Form form;
    form.chooseButtonPanel(T_Dialog1Form::ButtonPanel::YesNoCancel);
    return askWith(form, request, defaultResult);
}

int AskQuestionTimed(const QString &text, const QString &suffix, int defaultResult)
{
    const MessageRequest request = makeRequest(MessageRoutine::AskQuestionTimed, MessageIcon::Question, text, suffix,
                                               {mrYes, mrNo, mrCancel}, defaultResult);
    if (const std::optional<int> answer = answerWithoutShowing(request))
        return *answer;
    // The timer starts here, in the constructor, so the time taken to lay out the box counts
    // towards it.
    T_Dialog3Form form;
    return askWith(form, request, defaultResult);
}

int ShowMessageKind(const QString &text, const QString &suffix, MessageIcon icon)
{
    const MessageRequest request =
        makeRequest(MessageRoutine::ShowMessageKind, icon, text, suffix, {mrOk}, mrOk);
    if (const std::optional<int> answer = answerWithoutShowing(request))
        return *answer;
    T_Dialog1Form form;
    form.chooseButtonPanel(T_Dialog1Form::ButtonPanel::Ok);
    return askWith(form, request, mrOk);
}

void ShowTransientMessage(const QString &text, const QString &suffix, MessageIcon icon)
{
    const MessageRequest request =
        makeRequest(MessageRoutine::ShowTransientMessage, icon, text, suffix, {}, mrNone);
    // The number returned is dropped; that there is an answer at all keeps the notice from being
    // shown. failIfNonInteractive is not called, as nobody waits for a reply.
    if (MessageAnswerer::answer(request))
        return;
    // Has no parent and is not deleted here, since the form releases itself when its timer runs
    // out.
    auto *form = new T_Dialog2Form;
    form->setWindowTitle(request.caption);
    form->showIcon(request.icon);
    form->Display(text);
}

void ShowErrorAbort(const QString &text)
{
    // In non-interactive mode without an answerer this call throws UnansweredMessageError, and
    // EAbort is then not reached.
    if (!text.isEmpty())
        ShowMessageKind(text, QString(), MessageIcon::Error);
    throw EAbort();
}

QString MessageCaption(const QString &suffix)
{
    const QString title = QGuiApplication::applicationDisplayName();
    if (suffix.isEmpty())
        return title;
    return title + QStringLiteral(" (") + suffix + u')';
}

QFont &DialogFont()
{
    // Built on the first call rather than at program start, because a QFont needs the application
    // object to exist.
    static QFont font(QStringLiteral("Ms Sans Serif"), 8);
    return font;
}

QColor &DialogFontColor()
{
    static QColor color(Qt::black);
    return color;
}

int MessageTimerInterval()
{
    return timerInterval();
}

void SetMessageTimerInterval(int milliseconds)
{
    // A form already built keeps the interval its timer was started with.
    timerInterval() = milliseconds;
}
