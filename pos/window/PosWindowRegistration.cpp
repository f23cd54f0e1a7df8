#include "PosWindowRegistration.h"

#include "TRetailDBForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPosWindowForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRetailGridForm"), [] { return new TRetailDBForm; });
}
