#pragma once

class TFormRegistry;

// The program's composition root. Each subsystem offers its windows through one
// registration header; nothing below the program's top knows the subsystems above it.

// Registers every window the program offers by class name: the main window's own
// maintenance and display windows, the operators' and parameter windows, the report
// list and mail settings, the VAT categories and the windows of items and trading
// parties. A menu command stays disabled until its window is registered.
void RegisterProgramForms(TFormRegistry &registry);

// Registers the program's windows in FormRegistry() and fills the program-wide hooks
// that the subsystems answer. The program block runs it once, before the main window
// exists.
void ComposeProgram();
