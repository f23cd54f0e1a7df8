/*
 * Passes print requests to whichever engine has been installed in the handler slots. Each slot is
 * a static std::function returned by reference, so assigning through the accessor installs the
 * engine for every later call. The calls test their slot each time they run, and those that answer
 * a bool show an error message and return false while it is empty.
 */
#include "PrintVForm.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

TPrintVFormHandler &PrintVFormHandler()
{
    static TPrintVFormHandler handler;
    return handler;
}

namespace {

bool NoEngine()
{
    ShowMessageKind(
        QCoreApplication::translate("PrintVForm", "Δεν έχει ορισθεί φόρμα εκτύπωσης"), QString(), MessageIcon::Error);
    return false;
}

} // namespace

bool PrintVForm(const TPrintVFormRequest &request)
{
    if (PrintVFormHandler())
        return PrintVFormHandler()(request);
    return NoEngine();
}

TBeginVFormPrintHandler &BeginVFormPrintHandler()
{
    static TBeginVFormPrintHandler handler;
    return handler;
}

TEndVFormPrintHandler &EndVFormPrintHandler()
{
    static TEndVFormPrintHandler handler;
    return handler;
}

TPrintVFormForFeatureHandler &PrintVFormForFeatureHandler()
{
    static TPrintVFormForFeatureHandler handler;
    return handler;
}

bool BeginVFormPrint(fb::Transaction *transaction, int kind, int printerId, int formId, const QString &title,
                     bool loadNow)
{
    if (BeginVFormPrintHandler())
        return BeginVFormPrintHandler()({transaction, kind, printerId, formId, title, loadNow});
    return NoEngine();
}

void EndVFormPrint()
{
    // Closing a run without an engine is silent, because BeginVFormPrint has its own message for
    // that case.
    if (EndVFormPrintHandler())
        EndVFormPrintHandler()();
}

bool PrintVFormForFeature(const TPrintVFormRequest &request, int featureId, const QString &featureField)
{
    if (PrintVFormForFeatureHandler())
        return PrintVFormForFeatureHandler()(request, featureId, featureField);
    return NoEngine();
}
