#pragma once

class TFormRegistry;

// Registers the windows of the item side tables with the window registry under
// their class names: features and their parameter windows, stock units,
// colours, colour and size parameters, departments, volume ratios, weighing
// categories and groups, and the customer price lists.
void RegisterItemSideForms(TFormRegistry &registry);

// The same, one file's windows at a time.
void RegisterSideTableForms(TFormRegistry &registry);
void RegisterFeatureForms(TFormRegistry &registry);
void RegisterFeatureParamForms(TFormRegistry &registry);
void RegisterUnitColourForms(TFormRegistry &registry);
void RegisterColourSizeForms(TFormRegistry &registry);
