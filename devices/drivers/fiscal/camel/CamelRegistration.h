#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the Camel fiscal printer driver (code 111); false when the
// factory refused the code.
bool RegisterCamelDrivers(TFiscalDriverFactory &factory);
