#include "PrintVForm.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

TPrintVFormHandler &PrintVFormHandler()
{
    static TPrintVFormHandler handler;
    return handler;
}

bool PrintVForm(const TPrintVFormRequest &request)
{
    if (PrintVFormHandler())
        return PrintVFormHandler()(request);
    ShowMessageKind(
        QCoreApplication::translate("PrintVForm", "Δεν έχει ορισθεί φόρμα εκτύπωσης"), QString(), MessageIcon::Error);
    return false;
}
