#pragma once

// Puts the makers of the KEF3 (2), ASCII (4) and Atlantis (6) connectors and of
// the Smile file module into ErpConnectorFactory().
void RegisterFileConnectors();
