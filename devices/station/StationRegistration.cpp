/*
 * Makes the station's windows available through two registries, one finding a form by its class
 * name and the other finding a device's parameter dialog by kind number. Both receive factories,
 * so a window is built when it is asked for, not at registration.
 */
#include "StationRegistration.h"

#include "Cash2Form.h"
#include "PosPrForms.h"
#include "PayModeForms.h"
#include "PosFunctionForms.h"
#include "PosSetupForm.h"
#include "TableStatusForm.h"

#include <devices/holders/ParamForms.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <framework/recordforms/ProjClss.h>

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
    // The station set-up form edits every fiscal device whose model asks for no dialog of its own.
    FiscalParamForms().Register(0, [](T_TerminalDeviceDM &holder) -> std::unique_ptr<T_ModalForm> {
        // The factory is handed the broader terminal type, while T_Cash2Form works on a fiscal
        // device; a holder that is not one gets a null result and no dialog.
        auto *device = qobject_cast<T_FiscalDeviceDM *>(&holder);
        if (!device)
            return nullptr;
        auto form = std::make_unique<T_Cash2Form>();
        // The form works on the caller's own device, so the holder must outlive it.
        form->Device = device;
        return form;
    });
}
