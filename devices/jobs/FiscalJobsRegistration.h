#pragma once

class TFormRegistry;

// What the fiscal printers give the program: the printers list and the
// control panel by class name, and the printer holder class of the registry.
void RegisterFiscalJobsForms(TFormRegistry &registry);
void InstallFiscalJobsHooks();
