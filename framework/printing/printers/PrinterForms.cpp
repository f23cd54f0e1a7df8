/*
 * Connects the printer windows to the rest of the program: one function registers the editing
 * window under its name, the other installs a callback that shows the choice dialog for the kind
 * of printer asked for.
 */
#include "PrinterForms.h"

#include "PrinterChoiceDialogs.h"
#include "PrinterForm.h"

#include <framework/recordforms/ProjClss.h>

#include <core/ModalResult.h>

void RegisterReportsForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("T_PrinterForm"), [] { return new T_PrinterForm; });
}

namespace {

// Shows dialog modally and hands its choice over after OK.
bool choose(T_PrinterChoiceForm &dialog, TPrinterChoice &choice)
{
    // On any result but OK the caller's choice stays untouched.
    if (dialog.exec() != mrOk)
        return false;
    choice.Record = dialog.Record();
    choice.Path = dialog.Path();
    choice.Copies = dialog.Copies();
    return true;
}

} // namespace

void InstallPrinterChoiceDialogs()
{
    PrinterChoiceDialog() = [](TPrinterKind kind, QWidget *parent, TPrinterChoice &choice) {
        if (kind == TPrinterKind::Graphic) {
            T_WinPrintPrmForm dialog(parent);
            return choose(dialog, choice);
        }
        T_PrintPrmForm dialog(parent);
        if (!choose(dialog, choice))
            return false;
        // These two settings exist for text printers alone; the graphic branch leaves them as the
        // caller set them.
        choice.Condensed = dialog.Condensed();
        choice.Elite = dialog.Elite();
        return true;
    };
}
