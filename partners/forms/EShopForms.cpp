/*
 * Ties each form name to a factory that creates a new window without a parent.
 */
#include "EShopForms.h"

#include "EShopParamForm.h"
#include "EShopSyncForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterEShopForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TMagentoForm"), [] { return new TMagentoForm; });
    registry.Register(QStringLiteral("TEShopForm"), [] { return new TEShopForm; });
}
