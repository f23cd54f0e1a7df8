#pragma once

class TFormRegistry;

// Registers every window the program offers by class name: the shell's
// maintenance and display windows, the operators' and the parameter windows,
// the report list and mail settings, the VAT categories and the windows of
// items and trading parties. The program block runs it once, before the menus
// are installed; a menu command stays disabled until its window is registered.
void RegisterProgramForms(TFormRegistry &registry);
