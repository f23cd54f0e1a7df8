#pragma once

#include <functional>

// Registers the peripheral drivers' windows with the program: the card-terminal
// dialog behind PeripheralRegistry().EftDialog and its display-only wait window
// behind PeripheralRegistry().EftWaitWindow, the terminal pairing behind
// StationHooks().PairCardTerminal and the cash-machine payment window behind
// CashPaymentDisplay(), and the maker's screen displays (ScreenDisplays 1 and
// 2). providerLogOn tells whether the "/PROVIDER" switch is on
// (the card-terminal log runs with it or with "/DEBUG").
void RegisterPeripheralForms(std::function<bool()> providerLogOn);
