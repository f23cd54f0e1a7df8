#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the PlatoPos 950 (101) and 210 (109) and the Micro POS (115) by
// their device-type codes; false when the factory refused a code.
bool RegisterPlatoPosDrivers(TFiscalDriverFactory &factory);
