#include "ProgramComposition.h"

#include <framework/output/OutputForms.h>
#include <framework/params/ParamWindows.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/VatForm.h>
#include <framework/users/UserForms.h>
#include <documents/forms/DocumentsRegistration.h>
#include <items/forms/ItemsRegistration.h>
#include <printforms/engine/PrintFormsRegistration.h>
#include <reports/ReportsRegistration.h>
#include <reports/printers/PrinterForms.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/UtilityCommands.h>

void RegisterProgramForms(TFormRegistry &registry)
{
    RegisterShellForms(registry);
    RegisterUserForms(registry);
    RegisterParamForms(registry);
    RegisterOutputForms(registry);
    RegisterVatForm(registry);
    RegisterItemsForms(registry);
    RegisterDocumentsForms(registry);
    RegisterReportsForms(registry);
}

void ComposeProgram()
{
    RegisterProgramForms(FormRegistry());
    InstallOutputHooks();
    InstallItemsHooks();
    InstallPrintFormsHooks();
    registerReportServices();
    InstallPrinterChoiceDialogs();
    MainMenuInstaller() = InstallMainMenus;
}
