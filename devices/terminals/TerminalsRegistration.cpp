/*
 * Connects the terminal windows, device holders and order transfer to the rest of the program
 * through registries and a hook. RegisterTerminalsForms and InstallTerminalsHooks only store
 * factories and a function, so nothing is created until one of them is called.
 * ReceiveOrdersFromTerminal is the function behind the hook: it goes from the user's choice to the
 * holder, to its driver and finally to the file reader.
 */
#include "TerminalsRegistration.h"

#include "PriceCheckForm.h"
#include "PriceCheckerTerminalDM.h"
#include "StoreTerminalDM.h"
#include "TerminalTransfer.h"
#include "StoreImpForm.h"
#include "TerminalListForms.h"
#include "TerminalMessageForm.h"
#include "TerminalUpdateForms.h"

#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <documents/import/TerminalImport.h>

#include <core/appfolder.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>

#include <framework/recordforms/ProjClss.h>

void RegisterTerminalsForms(TFormRegistry &registry)
{
    // The string is the key by which a window is asked for, so it has to stay the same even if the
    // class is renamed.
    registry.Register(QStringLiteral("TStoreTerminals"), [] { return new TStoreTerminals; });
    registry.Register(QStringLiteral("TOrderTerminals"), [] { return new TOrderTerminals; });
    registry.Register(QStringLiteral("TESLTerminals"), [] { return new TESLTerminals; });
    registry.Register(QStringLiteral("TNetModTerminal"), [] { return new TNetModTerminal; });
    registry.Register(QStringLiteral("TPriceCheckers"), [] { return new TPriceCheckers; });
    registry.Register(QStringLiteral("TStoreUpdForm"), [] { return new TStoreUpdForm; });
    registry.Register(QStringLiteral("TOrderTermUpdForm"), [] { return new TOrderTermUpdForm; });
    registry.Register(QStringLiteral("TStoreImpForm"), [] { return new TStoreImpForm; });
    registry.Register(QStringLiteral("TPriceCheckForm"), [] { return new TPriceCheckForm; });
    registry.Register(QStringLiteral("TWaiterTermMsg"), [] { return new TWaiterTermMsg; });
}

bool ReceiveOrdersFromTerminal(QList<TTerminalOrder> &orders, QString &error)
{
    const std::unique_ptr<fb::Transaction> transaction = NewWindowTransaction();
    const std::vector<TTransferTerminal> terminals = ReadTransferTerminals(*transaction, HolderKind::StoreTerminal);
    // Ended before the selector opens, so that no transaction stays open while the user decides.
    if (transaction->isActive())
        transaction->commit();
    const int chosen = ChooseOneLine(nullptr, TransferTerminalLines(terminals));
    // Covers the -1 of a cancelled choice. error is left as the caller passed it, so the caller
    // must hand it in empty to recognise a cancellation.
    if (chosen < 0 || chosen >= int(terminals.size()))
        return false;
    const TTransferTerminal &terminal = terminals.at(size_t(chosen));
    T_TerminalDeviceDM *holder = FindTerminalHolder(terminal.RowId);
    if (!holder || !holder->Driver) {
        error = NoDriverText(holder, terminal.Description);
        return false;
    }
    T_DeviceDM &driver = *holder->Driver;
    // In place before Receive, so that errors raised during the transfer reach the user; there is
    // no log here, hence the null pointer.
    const TDriverErrorTakeover messages(driver, nullptr);
    TCursorGuard hourglass;
    // A failed transfer has shown the driver's error already.
    if (!driver.Receive(1))
        return false;
    // Runs only after Receive has succeeded. The file is located by the program folder and the
    // driver's DeviceNumber, and the reader's result and error text go straight to the caller.
    return ReadPalmOrderFile()(TerminalOrderFileName(ProgramFolder(), driver.DeviceNumber), orders, error);
}

void InstallTerminalsHooks()
{
    DeviceHolderFactory().Register(HolderKind::PriceChecker, [] { return std::make_unique<TPriceCheckerTerminalDM>(); });
    // These five kinds share one holder class. The factory does not capture kind, so the holder is
    // not told here which of them it was made for.
    for (const int kind : {HolderKind::StoreTerminal, HolderKind::OrderTerminal, HolderKind::ShelfLabels,
                           HolderKind::NetworkModem, HolderKind::Advertiser})
        DeviceHolderFactory().Register(kind, [] { return std::make_unique<TStoreTerminalDM>(); });
    // The call yields a reference to the stored function; assigning to it replaces whatever was
    // installed before.
    ReceiveTerminalOrders() = ReceiveOrdersFromTerminal;
}
