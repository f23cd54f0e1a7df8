#include "DocumentsRegistration.h"

#include "DocSideTables.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSideTables(registry);
}
