#include "DocumentsRegistration.h"

#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "LoyaltyForms.h"
#include "SalesLoyalty.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterLoyaltyForms(registry);
}

void InstallDocumentsHooks()
{
    InstallLoyaltyHooks();
}
