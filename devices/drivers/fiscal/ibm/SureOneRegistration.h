#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the IBM SureOne serial printer (102); false when the factory refused the code.
bool RegisterSureOneDriver(TFiscalDriverFactory &factory);
