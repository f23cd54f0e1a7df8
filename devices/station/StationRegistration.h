#pragma once

class TFormRegistry;

// What the station set-up gives the program: the POS group form and the
// station's connection and application parameter windows by class name, and
// the station set-up form as the parameter dialog of kind 0.
void RegisterStationForms(TFormRegistry &registry);
void InstallStationHooks();
