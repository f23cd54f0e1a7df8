/*
 * Creates the update module at most once per window: a repeated call finds the existing child and
 * still reports success.
 */
#include "RemoteUpdateService.h"

#include <shell/mainwindow/ParentForm.h>

#include <connectors/erp/RemUpdDM.h>

#include <core/ui/Dlgs.h>

bool StartRemoteUpdate(TParentForm &form)
{
    if (form.findChild<TRemoteUpdateDM *>())
        return true;
    auto *update = new TRemoteUpdateDM(&form);
    // The form owns the update, so the captured reference outlives it.
    update->StatusText = [&form](const QString &text) { form.ShowStatusText(text); };
    update->Notice = [](const QString &text) { ShowTransientMessage(text, QString(), MessageIcon::Warning); };
    return true;
}
