#pragma once

class TFormRegistry;

// Registers the windows of the batch cash registers' transfer:
// TCashRegisterUpdate and TCashRegisterSalesUpdate.
void RegisterTerminalForms(TFormRegistry &registry);
