#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the driver of every Micrelec-protocol model by its device-type
// code; false when the factory refused a code.
bool RegisterMicrelecDrivers(TFiscalDriverFactory &factory);
