#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the drivers of the receipt printers run as fiscal printers (the
// draft printer and the Posiflex 7000) by their device-type codes; false when
// the factory refused a code.
bool RegisterOtherFiscalDrivers(TFiscalDriverFactory &factory);
