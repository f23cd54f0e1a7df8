#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the drivers of the Sarema XT models and of the Sarema XS and
// First by their device-type codes; false when the factory refused a code.
bool RegisterSaremaDrivers(TFiscalDriverFactory &factory);
