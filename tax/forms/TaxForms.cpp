#include "TaxForms.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    (void)registry;
}
