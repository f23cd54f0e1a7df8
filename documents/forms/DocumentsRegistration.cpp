#include "DocumentsRegistration.h"

#include "DocSeriesForm.h"
#include "DocSideTables.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
}
