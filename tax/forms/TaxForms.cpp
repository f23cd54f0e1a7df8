#include "TaxForms.h"

#include "ProviderFrm.h"
#include "ProviderPrm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TProviderForm"), [] { return new TProviderForm; });
    registry.Register(QStringLiteral("TProviderParamForm"), [] { return new TProviderParamForm; });
}
