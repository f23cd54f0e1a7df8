/*
 * Ties each terminal kind number to a function that creates its driver, and sets the reader for
 * item files.
 */
#include "TerminalDrivers.h"
#include "CasioDTX5DM.h"
#include "CasioItemsFile.h"
#include "ELabelsDM.h"
#include "ShuttleSG15DM.h"
#include "TecH9000DM.h"
#include "TecTransferCommand.h"

#include <devices/holders/DriverFactories.h>
#include <devices/terminals/StoreItemImport.h>

void RegisterStoreTerminalDrivers()
{
    // Kind 1101 gets the maker function itself, so the transfer setting is read at InitDevice, not
    // at creation.
    registerTerminalDrivers({
        {1001, [] { return std::make_unique<TCasioDTX5DM>(); }},
        {1101, [] { return std::make_unique<TTECH9000DM>(&MakeConfiguredTecTransfer); }},
        {1110, [] { return std::make_unique<TELABELSDM>(); }},
        {1401, [] { return std::make_unique<TShuttleSG15DM>(); }},
    });
    ReadTerminalItemsFile() = &ReadCasioItemsFile;
}
