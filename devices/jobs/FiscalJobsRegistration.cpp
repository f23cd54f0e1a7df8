/*
 * Registers makers for the two forms and the fiscal printer holder; nothing is created until a
 * maker is called.
 */
#include "FiscalJobsRegistration.h"
#include "FiscalPrinterDM.h"
#include "FiscalPrinterForms.h"

#include <devices/holders/T_TerminalsDM.h>
#include <framework/recordforms/ProjClss.h>

void RegisterFiscalJobsForms(TFormRegistry &registry)
{
    // The string is the lookup key, so it must match the name callers ask for.
    registry.Register(QStringLiteral("TFiscalPrintersForm"), [] { return new TFiscalPrintersForm; });
    registry.Register(QStringLiteral("TFiscalPrinterControl"), [] { return new TFiscalPrinterControl; });
}

void InstallFiscalJobsHooks()
{
    DeviceHolderFactory().Register(
        HolderKind::FiscalPrinter, [] { return std::make_unique<TFiscalPrinterDM>(); });
}
