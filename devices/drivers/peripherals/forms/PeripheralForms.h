#pragma once

#include <functional>

// Registers the peripheral drivers' windows with the program: the card-terminal
// dialog behind PeripheralRegistry().EftDialog and the terminal pairing behind
// StationHooks().PairCardTerminal. providerLogOn tells whether the "/PROVIDER"
// switch is on (the card-terminal log runs with it or with "/DEBUG").
void RegisterPeripheralForms(std::function<bool()> providerLogOn);
