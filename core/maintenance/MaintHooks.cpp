/*
 * Holds the callbacks that the main window lends to the maintenance code, and answers whether
 * child windows are open.
 */
#include "MaintHooks.h"

#include <core/forms/ModlFrm.h>

#include <QMdiArea>

TMaintHooks &MaintHooks()
{
    static TMaintHooks hooks;
    return hooks;
}

bool AnyChildWindowOpen()
{
    // When set, the callback decides alone and the search through the MDI areas below is skipped.
    if (MaintHooks().HasOpenChildWindows)
        return MaintHooks().HasOpenChildWindows();
    QWidget *main = ApplicationMainForm();
    if (!main)
        return false;
    const QList<QMdiArea *> areas = main->findChildren<QMdiArea *>();
    for (const QMdiArea *area : areas) {
        if (!area->subWindowList().isEmpty())
            return true;
    }
    return false;
}
