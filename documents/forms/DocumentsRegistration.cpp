#include "DocumentsRegistration.h"

#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "LoyaltyForms.h"
#include "SalesLoyalty.h"
#include "TermImpPrmForm.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterLoyaltyForms(registry);
    RegisterTermImpPrmForm(registry);
}

void InstallDocumentsHooks()
{
    InstallLoyaltyHooks();
}
