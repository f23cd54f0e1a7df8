#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the drivers of the serial fiscal printers and registers of this
// folder (the SAM4S models, the FASY FPU, the Epson FP81, the DSA4000 on-line
// register, the iPalm, the Sharp ER-455) by their device-type codes; false
// when the factory refused a code.
bool RegisterSerialFiscalDrivers(TFiscalDriverFactory &factory);
