/*
 * Gathers the documents' registrations and hooks behind two functions, so that a caller needs
 * neither the single windows nor their headers.
 */
#include "DocumentsRegistration.h"

#include "AccountDocForm.h"
#include "AccountInventory.h"
#include "BrHouseRemainForm.h"
#include "CloseRemain.h"
#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "IdleDocForms.h"
#include "LoyaltyForms.h"
#include "ProductionDocForm.h"
#include "PurchaseDocForm.h"
#include "ReUpdateForms.h"
#include "ReceiptForm.h"
#include "SalesDocForm.h"
#include "SalesLoyalty.h"
#include "StockDocForm.h"
#include "StockInventory.h"
#include "TermImpPrmForm.h"

// Each group names its own classes in its own function: RegisterIdleDocForms, for instance, adds
// two windows. A new window of an existing group belongs there, and only a new group needs a line
// here.
void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterLoyaltyForms(registry);
    RegisterTermImpPrmForm(registry);
    RegisterCloseRemainForms(registry);
    RegisterReUpdateForms(registry);
    RegisterAccountInventoryForms(registry);
    RegisterStockInventoryForms(registry);
    RegisterAccountDocForms(registry);
    RegisterReceiptForms(registry);
    RegisterProductionDocForm(registry);
    RegisterSalesDocForms(registry);
    RegisterPurchaseForms(registry);
    RegisterStockDocForms(registry);
    RegisterIdleDocForms(registry);
}

void InstallDocumentsHooks()
{
    InstallProductionDocuments();
    InstallLoyaltyHooks();
    InstallBranchStockDialog();
}
