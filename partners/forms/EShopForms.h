#pragma once

class TFormRegistry;

// The e-shop link's windows: "Ενημέρωση Magento" and "Παράμετροι E-Shop".
void RegisterEShopForms(TFormRegistry &registry);
