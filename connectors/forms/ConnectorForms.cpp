/*
 * Ties the class name of each connector window to a function that creates a fresh window of that
 * class. The names are plain strings, so renaming a class does not change the name under which the
 * registry knows it.
 */
#include "ConnectorForms.h"

#include "AtlantisPrmFrm.h"
#include "DocKindPrmFrm.h"
#include "RefreshItem2Frm.h"
#include "RefreshItem3Frm.h"
#include "RefItZFrm.h"
#include "RemTypeFrm.h"
#include "StorePrmFrm.h"
#include "ZeuxiPrmFrm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterConnectorForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRemoteTypeForm"), [] { return new TRemoteTypeForm; });
    registry.Register(QStringLiteral("TRemoteKefODBCPrmForm"), [] { return new TRemoteKefODBCPrmForm; });
    registry.Register(QStringLiteral("TRemoteAsciiPrmForm"), [] { return new TRemoteAsciiPrmForm; });
    registry.Register(QStringLiteral("TRemoteVeroPrmForm"), [] { return new TRemoteVeroPrmForm; });
    registry.Register(QStringLiteral("TRemoteAtlantisPrmForm"), [] { return new TRemoteAtlantisPrmForm; });
    registry.Register(QStringLiteral("TRemoteStorePrmForm"), [] { return new TRemoteStorePrmForm; });
    registry.Register(QStringLiteral("TRemoteZeuxiPrmForm"), [] { return new TRemoteZeuxiPrmForm; });
    registry.Register(QStringLiteral("TRefreshItem2Form"), [] { return new TRefreshItem2Form; });
    registry.Register(QStringLiteral("TRefreshItem3Form"), [] { return new TRefreshItem3Form; });
    // The staging window is registered by its own source, which at the same time installs the
    // factory of its connector kind.
    RegisterStagingLink(registry);
}
