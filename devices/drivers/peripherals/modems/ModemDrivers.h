#pragma once

// Registers the caller-id modems with the program: the NetMod modem (model 1)
// and the ISDN caller id (model 2) in PeripheralRegistry().Modems, and the
// NetMod network terminal (model 1011) with the terminal drivers.
void RegisterModemDrivers();
