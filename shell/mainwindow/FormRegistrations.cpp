/*
 * Fills the form registry, mostly by passing it to the registration function of each module in
 * turn. Two dialogs are registered directly, each as a class name with a lambda that creates it,
 * so registering them builds no window.
 */
#include "FormRegistrations.h"

#include "UtilityCommands.h"

#include <items/forms/AccountForms.h>
#include <items/forms/AutoBarcodeForms.h>
#include <items/forms/ItemForm.h>
#include <items/forms/ItemSideForms.h>
#include <items/forms/PriceRecalcForm.h>
#include <items/forms/ProductMass.h>
#include <framework/output/OutputForms.h>
#include <framework/params/FiscYDel.h>
#include <framework/params/ParamWindows.h>
#include <framework/params/StockMvC.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/VatForm.h>
#include <framework/users/UserForms.h>

void RegisterProgramForms(TFormRegistry &registry)
{
    RegisterShellForms(registry);
    RegisterUserForms(registry);
    RegisterParamForms(registry);
    // The two modal dialogs of the fiscal years that the utilities menu runs by name.
    registry.Register(QStringLiteral("TFiscalYearDelete"), [] { return new TFiscalYearDelete; });
    // The name is the key the menu looks up, so it must match there exactly. Each call of the
    // lambda returns a new dialog without a parent, and nothing here deletes it.
    registry.Register(QStringLiteral("TMoveStockCost"), [] { return new TMoveStockCost; });
    RegisterOutputForms(registry);
    RegisterVatForm(registry);
    RegisterItemForms(registry);
    RegisterItemSideForms(registry);
    RegisterPartyForms(registry);
    RegisterItemBarcodeForms(registry);
    RegisterPriceRecalcForms(registry);
    RegisterProductionForms(registry);
}
