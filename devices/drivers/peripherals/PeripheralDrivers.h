#pragma once

// Registers the peripheral drivers of this folder with the program: the
// handheld order-file reader behind ReadPalmOrderFile().
void RegisterPeripheralDrivers();
