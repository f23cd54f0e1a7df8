/*
 * Binds code 111 to a maker that builds a new driver each time.
 */
#include "CamelRegistration.h"

#include "TCamelFiscalDM.h"

bool RegisterCamelDrivers(TFiscalDriverFactory &factory)
{
    return factory.Register(111, [] { return std::make_unique<TCamelFiscalDM>(); });
}
