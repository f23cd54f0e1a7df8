#include "StationRegistration.h"

#include "Cash2Form.h"
#include "PosPrForms.h"
#include "PayModeForms.h"
#include "PosFunctionForms.h"
#include "PosSetupForm.h"
#include "TableStatusForm.h"
#include "models/CasioPrmForms.h"
#include "models/FiscalModelForms.h"
#include "models/TerminalModelForms.h"
#include "models/TerminalPrmForms.h"

#include <devices/holders/ParamForms.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <framework/recordforms/ProjClss.h>

namespace {

// The maker of a fiscal device dialog; nothing for a holder that is not a fiscal device's.
template <typename Form>
TParamFormRegistry::Maker FiscalForm()
{
    return [](T_TerminalDeviceDM &holder) -> std::unique_ptr<T_ModalForm> {
        auto *device = qobject_cast<T_FiscalDeviceDM *>(&holder);
        if (!device)
            return nullptr;
        auto form = std::make_unique<Form>();
        form->Device = device;
        return form;
    };
}

template <typename Form>
TParamFormRegistry::Maker TerminalForm()
{
    return [](T_TerminalDeviceDM &holder) -> std::unique_ptr<T_ModalForm> {
        auto form = std::make_unique<Form>();
        form->Device = &holder;
        return form;
    };
}

} // namespace

void RegisterStationForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TPosSetupForm"), [] { return new TPosSetupForm; });
    registry.Register(QStringLiteral("TPosPrForm"), [] { return new TPosPrForm; });
    registry.Register(QStringLiteral("TPosAppPrForm"), [] { return new TPosAppPrForm; });
    registry.Register(QStringLiteral("TMacroFunctionForm"), [] { return new TMacroFunctionForm; });
    registry.Register(QStringLiteral("TPosFunctionForm"), [] { return new TPosFunctionForm; });
    registry.Register(QStringLiteral("TPOSRightsForm"), [] { return new TPOSRightsForm; });
    registry.Register(QStringLiteral("TPaymodeForm"), [] { return new TPaymodeForm; });
    registry.Register(QStringLiteral("TCreditCardForm"), [] { return new TCreditCardForm; });
    registry.Register(QStringLiteral("TCoinForm"), [] { return new TCoinForm; });
    registry.Register(QStringLiteral("TPosItemUnKnownForm"), [] { return new TPosItemUnKnownForm; });
    registry.Register(QStringLiteral("TWTableStatuslFrm"), [] { return new TWTableStatuslFrm; });
}

void InstallStationHooks()
{
    // Each fiscal model's dialog by the parameter-form kind its driver declares;
    // kind 0, the station set-up form, edits every model without a dialog of its own.
    TParamFormRegistry &fiscal = FiscalParamForms();
    fiscal.Register(0, FiscalForm<T_Cash2Form>());
    fiscal.Register(1, FiscalForm<TNoPosPrm>());
    fiscal.Register(2, FiscalForm<TDraftPrinter>());
    fiscal.Register(3, FiscalForm<TMicrelecPrm>());
    fiscal.Register(4, FiscalForm<TSaremaPrm>());
    fiscal.Register(5, FiscalForm<TEutronPrm>());
    fiscal.Register(6, FiscalForm<TSharp455Prm>());
    fiscal.Register(7, FiscalForm<TSAM4SPrm>());
    fiscal.Register(8, FiscalForm<TIBMPos4694>());
    fiscal.Register(9, FiscalForm<TIBMPos4610>());
    fiscal.Register(10, FiscalForm<TCasio300TPrm>());
    fiscal.Register(11, FiscalForm<TCasio3000Prm>());
    fiscal.Register(12, FiscalForm<TCTR400Prm>());
    fiscal.Register(13, FiscalForm<TPosiflex7000>());
    fiscal.Register(14, FiscalForm<TSaremaXPrm>());
    fiscal.Register(15, FiscalForm<TiPalmPrm>());
    // The terminals' own dialogs (kind 4, the network modem's, belongs to its driver).
    TParamFormRegistry &terminals = TerminalParamForms();
    terminals.Register(1, TerminalForm<TELABELSEM30Prm>());
    terminals.Register(5, TerminalForm<TPriceChekerPrm>());
    terminals.Register(6, TerminalForm<TAdvertiserParamForm>());
}
