#include "FiscalJobsRegistration.h"
#include "FiscalPrinterDM.h"

#include <devices/holders/T_TerminalsDM.h>
#include <framework/recordforms/ProjClss.h>

void RegisterFiscalJobsForms(TFormRegistry &registry)
{
    Q_UNUSED(registry);
}

void InstallFiscalJobsHooks()
{
    DeviceHolderFactory().Register(
        HolderKind::FiscalPrinter, [] { return std::make_unique<TFiscalPrinterDM>(); });
}
