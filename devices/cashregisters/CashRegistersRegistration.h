#pragma once

class TFormRegistry;

// What the on-line cash registers give the program: their windows by the
// class names the menus use, the cash-register holder of the device
// registry, and the start-up purge of the trace log.
void RegisterCashRegistersForms(TFormRegistry &registry);
void InstallCashRegistersHooks();
// The station service of the start-up: the purge window over the deletion of
// the trace rows older than TRACELOG_DAYS days. Always true: a failed purge
// never stops the start-up.
bool RunTraceLogPurge();
