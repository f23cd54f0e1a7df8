#pragma once

class TFormRegistry;

// What the station set-up gives the program: the POS group form and the
// station's connection and application parameter windows by class name, and
// the fiscal devices' and terminals' parameter dialogs by parameter-form kind.
void RegisterStationForms(TFormRegistry &registry);
void InstallStationHooks();
