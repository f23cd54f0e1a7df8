/*
 * Hands the factory one creator for each device-type code and reports whether all three codes were
 * accepted.
 */
#include "PlatoPosRegistration.h"

#include "MicroPosDM.h"
#include "PlatoPos210DM.h"

bool RegisterPlatoPosDrivers(TFiscalDriverFactory &factory)
{
    bool all = factory.Register(101, [] { return std::make_unique<TPlatoPos950DM>(); });
    // Register stands before && so that it runs even after an earlier refusal.
    all = factory.Register(109, [] { return std::make_unique<TPlatoPos210DM>(); }) && all;
    all = factory.Register(115, [] { return std::make_unique<TMicroPosDM>(); }) && all;
    return all;
}
