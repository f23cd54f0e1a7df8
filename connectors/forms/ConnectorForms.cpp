#include "ConnectorForms.h"

#include "AtlantisPrmFrm.h"
#include "RemTypeFrm.h"
#include "ZeuxiPrmFrm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterConnectorForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRemoteTypeForm"), [] { return new TRemoteTypeForm; });
    registry.Register(QStringLiteral("TRemoteAtlantisPrmForm"), [] { return new TRemoteAtlantisPrmForm; });
    registry.Register(QStringLiteral("TRemoteZeuxiPrmForm"), [] { return new TRemoteZeuxiPrmForm; });
}
