#pragma once

class TFormRegistry;

// What the price checkers and store terminals give the program: their windows
// by class name (the terminal lists, the item update and import windows, the
// price check and the terminal message) and the price-checker holder of the
// device registry.
void RegisterTerminalsForms(TFormRegistry &registry);
void InstallTerminalsHooks();
