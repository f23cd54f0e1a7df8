#include "DocumentsRegistration.h"

#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "SalesDocForm.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterSalesDocForms(registry);
}
