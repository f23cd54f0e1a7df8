#pragma once

class TFormRegistry;

// Registers the connector kind and schedule window.
void RegisterConnectorForms(TFormRegistry &registry);
