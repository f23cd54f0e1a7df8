/*
 * Passes the one registry to five registration functions, each adding its own group of windows.
 */
#include "ItemSideForms.h"

void RegisterItemSideForms(TFormRegistry &registry)
{
    RegisterSideTableForms(registry);
    RegisterFeatureForms(registry);
    RegisterFeatureParamForms(registry);
    RegisterUnitColourForms(registry);
    RegisterColourSizeForms(registry);
}
