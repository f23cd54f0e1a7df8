#include "TaxForms.h"

#include "ProviderFrm.h"
#include "ProviderPrm.h"

#include <tax/providers/InvProvider.h>

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    // The provider windows make their provider from the registry (again without effect).
    RegisterInvProviders();
    registry.Register(QStringLiteral("TProviderForm"), [] { return new TProviderForm; });
    registry.Register(QStringLiteral("TProviderParamForm"), [] { return new TProviderParamForm; });
}
