/*
 * Maps class-name strings to factories in a form registry supplied by the caller. Registering
 * builds no window: each entry holds a lambda without captures, and a window with default
 * constructor arguments comes into being when that lambda is called. The string key and the class
 * it creates are spelled alike in each entry.
 */
#include "AccountForms.h"

#include "AccountExpForm.h"
#include "AccountIncForm.h"
#include "CustomerForm.h"
#include "ProductionPrm.h"
#include "SellerCommitionForm.h"
#include "SellerForm.h"
#include "SellerSalesPrm.h"
#include "SupplierForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPartyForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCustomerForm"), [] { return new TCustomerForm; });
    registry.Register(QStringLiteral("TSupplierForm"), [] { return new TSupplierForm; });
    registry.Register(QStringLiteral("TAccountExpForm"), [] { return new TAccountExpForm; });
    registry.Register(QStringLiteral("TAccountIncForm"), [] { return new TAccountIncForm; });
    registry.Register(QStringLiteral("TSellerForm"), [] { return new TSellerForm; });
    registry.Register(QStringLiteral("TSalesCommitionFrm"), [] { return new TSalesCommitionFrm; });
    registry.Register(QStringLiteral("TSellerSalesPrmFrm"), [] { return new TSellerSalesPrmFrm; });
    registry.Register(QStringLiteral("TProductPrmFrm"), [] { return new TProductPrmFrm; });
}
