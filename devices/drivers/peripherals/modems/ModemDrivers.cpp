/*
 * Enters factories for the modem and terminal drivers in their registries, so that a driver object
 * is created only when its factory is called.
 */
#include "ModemDrivers.h"

#include "FritzTerminalDM.h"
#include "IntrNetModDm.h"
#include "NetModTerminalDM.h"

#include <devices/holders/DriverFactories.h>
#include <devices/peripherals/PeripheralRegistry.h>

void RegisterModemDrivers()
{
    TPeripheralRegistry &registry = PeripheralRegistry();
    // The point-of-sale module passed to the factory is not needed by this driver.
    registry.Modems[1] = [](T_PointOfSalesDM &) { return std::make_unique<TNetModTerminalDM>(); };
    registry.Modems[2] = [](T_PointOfSalesDM &) { return std::make_unique<TFritzTerminalDM>(); };
    registerTerminalDrivers({{1011, [] { return std::make_unique<TIntrNetModDm>(); }}});
}
