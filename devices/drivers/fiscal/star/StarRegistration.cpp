/*
 * Hands the factory a lambda that builds a fresh TStarSP300DM per call.
 */
#include "StarRegistration.h"

#include "TStarSP300DM.h"

bool RegisterStarDrivers(TFiscalDriverFactory &factory)
{
    return factory.Register(106, [] { return std::make_unique<TStarSP300DM>(); });
}
