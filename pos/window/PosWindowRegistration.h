#pragma once

class TFormRegistry;

// Registers the sales window under "TRetailGridForm", the class the menu opens
// for touch mode 0, until the grid window takes that name.
void RegisterPosWindowForms(TFormRegistry &registry);
