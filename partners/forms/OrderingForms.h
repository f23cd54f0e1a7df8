#pragma once

class TFormRegistry;

// Registers the supplier ordering windows under their class names.
void RegisterOrderingForms(TFormRegistry &registry);
