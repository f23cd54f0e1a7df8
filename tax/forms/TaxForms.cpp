#include "TaxForms.h"

#include "AccountAfmForm.h"
#include "AfmInfoForms.h"
#include "BranchInfoParamForm.h"
#include "CpvCodesForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    (void)registry;
    registry.Register(QStringLiteral("TAFMInfoParamForm"), [] { return new TAFMInfoParamForm; });
    registry.Register(QStringLiteral("TBranchInfoParamForm"), [] { return new TBranchInfoParamForm; });
    registry.Register(QStringLiteral("TCustomerAfmForm"), [] { return new TCustomerAfmForm; });
    registry.Register(QStringLiteral("TSupplierAFMForm"), [] { return new TSupplierAFMForm; });
    registry.Register(QStringLiteral("TCPVCodesForm"), [] { return new TCPVCodesForm; });
}
