/*
 * Gives the driver factory a creator function for each of four Casio models.
 */
#include "CasioRegistration.h"

#include "TCasio3000DM.h"
#include "TCasio300TDM.h"

bool RegisterCasioDrivers(TFiscalDriverFactory &factory)
{
    bool all = factory.Register(4, [] { return std::make_unique<TCasio3000DM>(); });
    // Register stands left of && so that it still runs after an earlier refusal.
    all = factory.Register(15, [] { return std::make_unique<TCasio4000DM>(); }) && all;
    all = factory.Register(16, [] { return std::make_unique<TCasio5000DM>(); }) && all;
    all = factory.Register(2, [] { return std::make_unique<TCasio300TDM>(); }) && all;
    return all;
}
