#include "TaxForms.h"

#include "MyfForm.h"
#include "MyfParamForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TMYFForm"), [] { return new TMYFForm; });
    registry.Register(QStringLiteral("TMYFParamForm"), [] { return new TMYFParamForm; });
}
