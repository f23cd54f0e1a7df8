#pragma once

// Registers the advertiser screen with the program: the window of type 1 in
// PeripheralRegistry().Advertisers, the manager-driving terminal (model 1701)
// and the weather look-up behind StationHooks().CurrentTemperature.
void RegisterAdvertiser();
