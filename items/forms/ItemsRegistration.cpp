/*
 * Gathers the registration calls of the items windows and installs the label prompt, two separate
 * steps for the caller.
 */
#include "ItemsRegistration.h"

#include "AccountForms.h"
#include "AutoBarcodeForms.h"
#include "ItemForm.h"
#include "ItemSideForms.h"
#include "LabelPrompt.h"
#include "PriceRecalcForm.h"
#include "ProductMass.h"

#include <items/labels/ItemLabelOffer.h>

void RegisterItemsForms(TFormRegistry &registry)
{
    RegisterItemForms(registry);
    RegisterItemSideForms(registry);
    RegisterPartyForms(registry);
    RegisterItemBarcodeForms(registry);
    RegisterPriceRecalcForms(registry);
    RegisterProductionForms(registry);
}

void InstallItemsHooks()
{
    // Assigns through the reference the accessor returns, replacing whatever handler was set
    // before.
    ItemLabelPromptHandler() = RunItemLabelPrompt;
}
