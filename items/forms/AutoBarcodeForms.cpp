/*
 * Ties each window's name to a function that builds a new window, without a parent, on every call.
 */
#include "AutoBarcodeForms.h"

#include "AutoBarcodeForm.h"
#include "AutoBarcodePrm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterItemBarcodeForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TAutoItemBarcodePrm"), [] { return new TAutoItemBarcodePrm; });
    registry.Register(QStringLiteral("TAutoCreateItemBarcode"), [] { return new TAutoCreateItemBarcode; });
}
