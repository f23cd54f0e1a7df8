#include "OtherFiscalRegistration.h"

#include "TDraftPrinterDM.h"

bool RegisterOtherFiscalDrivers(TFiscalDriverFactory &factory)
{
    bool ok = factory.Register(104, [] { return std::make_unique<TDraftPrinterDM>(); });
    ok = factory.Register(112, [] { return std::make_unique<TPosiflex7000DM>(); }) && ok;
    return ok;
}
