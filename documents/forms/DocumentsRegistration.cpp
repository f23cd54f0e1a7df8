#include "DocumentsRegistration.h"

#include "AccountDocForm.h"
#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "ProductionDocForm.h"
#include "PurchaseDocForm.h"
#include "ReceiptForm.h"
#include "SalesDocForm.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterAccountDocForms(registry);
    RegisterReceiptForms(registry);
    RegisterProductionDocForm(registry);
    RegisterSalesDocForms(registry);
    RegisterPurchaseForms(registry);
}

void InstallDocumentsHooks()
{
    InstallProductionDocuments();
}
