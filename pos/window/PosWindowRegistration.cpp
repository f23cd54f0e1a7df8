/*
 * Pairs two window class names with factory functions, each of which makes a new window whenever
 * it is called.
 */
#include "PosWindowRegistration.h"

#include "TRetailGridForm.h"
#include "TRetailGridTouchForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPosWindowForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRetailGridForm"), [] { return new TRetailGridForm; });
    registry.Register(QStringLiteral("TRetailGridTouchForm"), [] { return new TRetailGridTouchForm; });
}
