/*
 * Ties the supplier windows to the rest of the program. Registration hands the form registry one
 * factory per window name, and the two start-up functions forward to the static downloads of the
 * windows, so their callers need none of the form headers.
 */
#include "PriceListForms.h"

#include "DiscountForm.h"
#include "DiscountParamForm.h"
#include "PriceListForm.h"
#include "PriceListParamForm.h"
#include "FlyerTemplateParamForm.h"
#include "Send2SalesForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterSupplierDataForms(TFormRegistry &registry)
{
    // The registry receives the means to build a window, not a window: each call of a factory
    // returns a new one without a parent.
    registry.Register(QStringLiteral("TPriceListForm"), [] { return new TPriceListForm; });
    registry.Register(QStringLiteral("TDiscountForm"), [] { return new TDiscountForm; });
    registry.Register(QStringLiteral("TPriceListParamForm"), [] { return new TPriceListParamForm; });
    registry.Register(QStringLiteral("TDiscountParamForm"), [] { return new TDiscountParamForm; });
    registry.Register(QStringLiteral("TExcelProspectusParamForm"), [] { return new TExcelProspectusParamForm; });
    registry.Register(QStringLiteral("TSend2SalesForm"), [] { return new TSend2SalesForm; });
}

bool RunSupplierPriceListDownload()
{
    return TPriceListForm::StartupDownload();
}

bool RunSupplierOffersDownload()
{
    return TDiscountForm::StartupDownload();
}
