#include "DocumentsRegistration.h"

#include "CloseRemain.h"
#include "DocSeriesForm.h"
#include "DocSideTables.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterCloseRemainForms(registry);
}
