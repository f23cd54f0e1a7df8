#pragma once

class TFormRegistry;

// What the device holders give the program: their windows by class name (the
// device status list, the single selector, the terminal parameter dialog) and
// the holder classes and dialogs of their own kinds.
void RegisterDevicesForms(TFormRegistry &registry);
void InstallDevicesHooks();
