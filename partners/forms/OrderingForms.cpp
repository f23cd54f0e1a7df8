/*
 * Fills the form registry with factories, so a window can be created from its class name alone.
 */
#include "OrderingForms.h"

#include "CompareForm.h"
#include "DocImpExcelForm.h"
#include "DocImpPrmForms.h"
#include "OrderForm.h"
#include "OrderParamForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterOrderingForms(TFormRegistry &registry)
{
    // The text is the look-up key and must match what callers ask for; the factory makes a new,
    // parentless window on each call.
    registry.Register(QStringLiteral("TOrderParamForm"), [] { return new TOrderParamForm; });
    registry.Register(QStringLiteral("TOrderForm"), [] { return new TOrderForm; });
    registry.Register(QStringLiteral("TCompareForm"), [] { return new TCompareForm; });
    registry.Register(QStringLiteral("TDocImpPrmForm"), [] { return new TDocImpPrmForm; });
    registry.Register(QStringLiteral("TMasImpPrmForm"), [] { return new TMasImpPrmForm; });
    registry.Register(QStringLiteral("TExcelParamForm"), [] { return new TExcelParamForm; });
}
