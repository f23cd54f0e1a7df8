#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the Casio batch registers by their device-type codes: 4 the FE3000,
// 15 the FE4000, 16 the FE5000 and 2 the FE300T; false when the factory refused a code.
bool RegisterCasioDrivers(TFiscalDriverFactory &factory);
