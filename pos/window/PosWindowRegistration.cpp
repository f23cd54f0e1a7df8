#include "PosWindowRegistration.h"

#include "TRetailGridForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPosWindowForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRetailGridForm"), [] { return new TRetailGridForm; });
}
