/*
 * Puts four driver makers into the factory under codes 104, 112, 148 and 37, going on after a
 * refusal so the other codes still register.
 */
#include "OtherFiscalRegistration.h"

#include "TCTR400FiscalDM.h"
#include "TDraftPrinterDM.h"

bool RegisterOtherFiscalDrivers(TFiscalDriverFactory &factory)
{
    bool ok = factory.Register(104, [] { return std::make_unique<TDraftPrinterDM>(); });
    ok = factory.Register(112, [] { return std::make_unique<TPosiflex7000DM>(); }) && ok;
    ok = factory.Register(148, [] { return std::make_unique<TCTR400FiscalDM>(); }) && ok;
    ok = factory.Register(37, [] { return std::make_unique<TCTR400OnLineDM>(); }) && ok;
    return ok;
}
