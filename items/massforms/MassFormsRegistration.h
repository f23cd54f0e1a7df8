#pragma once

class TFormRegistry;

// Registers the windows of the mass item tools by class name.
void RegisterMassItemForms(TFormRegistry &registry);
