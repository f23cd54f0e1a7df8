#pragma once

class TFormRegistry;

// Registers the windows of this folder by class name: TGenPrmForm, TSalesPrmForm,
// TPurchasePrmForm, TFiscalYearForm and the dialogs TFiscalYearDelete and
// TMoveStockCost.
void RegisterParamForms(TFormRegistry &registry);
