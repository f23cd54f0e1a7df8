#pragma once

class TFormRegistry;

// Puts the Smile windows into the form registry.
void RegisterSmileForms(TFormRegistry &registry);
