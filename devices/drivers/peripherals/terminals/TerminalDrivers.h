#pragma once

// Registers the store-terminal drivers with the program: the Casio DT-X5 (1001),
// the TEC H-9000 (1101), the EM-30 emitter (1110) and the Shuttle SG-15 (1401)
// in TerminalDriverFactory(), and the Casio item-file reader behind
// ReadTerminalItemsFile().
void RegisterStoreTerminalDrivers();
