#pragma once

#include "devices/holders/DriverFactories.h"

// Registers the letter-protocol drivers by their device-type codes: the
// Sarema e-journal register (35) and Grillo (36), the Ditron 258 fiscal
// printer (138) and the Sarema DI50/EJ (147); false when the factory refused
// a code.
bool RegisterLetterDrivers(TFiscalDriverFactory &factory);
