#include "ConnectorForms.h"

#include "RemTypeFrm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterConnectorForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRemoteTypeForm"), [] { return new TRemoteTypeForm; });
}
