#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the Eutron base drivers and the models they serve by their
// device-type codes; false when the factory refused a code.
bool RegisterEutronDrivers(TFiscalDriverFactory &factory);
