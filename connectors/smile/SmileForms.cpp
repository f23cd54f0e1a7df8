/*
 * Registers one factory for each Smile window under its class name. No window is built here: a
 * lambda makes a new one, without a parent, each time it is called.
 */
#include "SmileForms.h"
#include "OrdConv.h"
#include "OrdConv2.h"
#include "Smile01.h"
#include "SmileDoc.h"
#include "TrigConv.h"

#include <framework/recordforms/ProjClss.h>

void RegisterSmileForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TSmileImportDoc"), [] { return new TSmileImportDoc; });
    registry.Register(QStringLiteral("TOrderConvForm"), [] { return new TOrderConvForm; });
    registry.Register(QStringLiteral("TOrderConv2Form"), [] { return new TOrderConv2Form; });
    registry.Register(QStringLiteral("TSmileTrigPrmForm"), [] { return new TSmileTrigPrmForm; });
    registry.Register(QStringLiteral("TTrigConvForm"), [] { return new TTrigConvForm; });
}
