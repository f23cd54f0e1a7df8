#include "SmileForms.h"
#include "OrdConv2.h"

#include <framework/recordforms/ProjClss.h>

void RegisterSmileForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TOrderConv2Form"), [] { return new TOrderConv2Form; });
}
