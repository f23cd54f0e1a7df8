#include "FormSteps.h"

#include "GenForm.h"

#include <framework/recordcycle/GenBase.h>

#include <QPointer>
#include <QScopeGuard>

void CloseWhenBrowsing(T_GenForm *form, const std::function<bool()> &action)
{
    QPointer<T_GenForm> alive(form);
    const int refusals = form->CloseRefusals();
    if (!action())
        return;
    // The action asked to close the window itself and the user chose to stay: asking again
    // would put the same question to him twice.
    if (alive && alive->CloseRefusals() != refusals)
        return;
    if (alive && alive->Controller() && alive->GetState() == T_GenBase::fsBrowse && alive->isVisible())
        alive->CloseWindow();
}

void WithControlsDisabled(T_GenForm &form, const std::function<void()> &work)
{
    const bool previous = form.Controller() && form.Controller()->ControlsDisabled();
    form.SetControlsDisabled(true);
    const auto restore = qScopeGuard([&form, previous] { form.SetControlsDisabled(previous); });
    work();
}
