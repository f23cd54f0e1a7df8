#pragma once

class TFormRegistry;

// Registers the windows of the trading parties: TCustomerForm, TSupplierForm,
// TAccountExpForm, TAccountIncForm, the sellers' TSellerForm,
// TSalesCommitionFrm and TSellerSalesPrmFrm, and
// the production parameters TProductPrmFrm.
void RegisterPartyForms(TFormRegistry &registry);
