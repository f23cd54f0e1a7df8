#pragma once

// Registers the peripheral drivers of this folder with the program: the
// handheld order-file reader behind ReadPalmOrderFile() and the CashMatic cash
// machine, model 1 of PeripheralRegistry().CashMachines.
void RegisterPeripheralDrivers();
