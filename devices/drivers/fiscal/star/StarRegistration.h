#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the Star SP300 fiscal printer driver (code 106); false when the
// factory refused the code.
bool RegisterStarDrivers(TFiscalDriverFactory &factory);
