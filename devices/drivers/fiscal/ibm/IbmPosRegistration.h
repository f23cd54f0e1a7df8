#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the IBM 4694 POS (108) and the SureMark 4610 (116); false when
// the factory refused a code.
bool RegisterIbmPosDrivers(TFiscalDriverFactory &factory);
