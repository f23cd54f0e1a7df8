#pragma once

class TFormRegistry;

// Registers the windows of the tax platform under the class names the menus ask for.
void RegisterTaxForms(TFormRegistry &registry);
