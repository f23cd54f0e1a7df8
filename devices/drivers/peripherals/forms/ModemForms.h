#pragma once

// Registers the windows of the caller-id modems: the NetMod terminal's
// parameter dialog (terminal dialog kind 4) and the message box of a failed
// CAPI registration.
void RegisterModemForms();
