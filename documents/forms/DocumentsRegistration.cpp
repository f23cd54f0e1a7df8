#include "DocumentsRegistration.h"

#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "TermImpPrmForm.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterTermImpPrmForm(registry);
}
