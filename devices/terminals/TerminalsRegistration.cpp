#include "TerminalsRegistration.h"

#include "PriceCheckForm.h"
#include "PriceCheckerTerminalDM.h"
#include "StoreImpForm.h"
#include "TerminalListForms.h"
#include "TerminalMessageForm.h"
#include "TerminalUpdateForms.h"

#include <devices/holders/T_TerminalsDM.h>

#include <framework/recordforms/ProjClss.h>

void RegisterTerminalsForms(TFormRegistry &registry)
{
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

void InstallTerminalsHooks()
{
    DeviceHolderFactory().Register(HolderKind::PriceChecker, [] { return std::make_unique<TPriceCheckerTerminalDM>(); });
}
