#include "DocumentsRegistration.h"

#include "AccountInventory.h"
#include "CloseRemain.h"
#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "LoyaltyForms.h"
#include "SalesLoyalty.h"
#include "StockDocForm.h"
#include "StockInventory.h"
#include "TermImpPrmForm.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterLoyaltyForms(registry);
    RegisterTermImpPrmForm(registry);
    RegisterCloseRemainForms(registry);
    RegisterAccountInventoryForms(registry);
    RegisterStockInventoryForms(registry);
    RegisterStockDocForms(registry);
}

void InstallDocumentsHooks()
{
    InstallLoyaltyHooks();
}
