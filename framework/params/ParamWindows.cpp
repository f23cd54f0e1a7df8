/*
 * Ties each window's class name to a function that creates it, so that the registry can open
 * windows by text alone.
 */
#include "ParamWindows.h"

#include "FisYear.h"
#include "FiscYDel.h"
#include "GenPrm.h"
#include "PurchPrm.h"
#include "SalesPrm.h"
#include "StockMvC.h"

#include <framework/recordforms/ProjClss.h>

void RegisterParamForms(TFormRegistry &registry)
{
    // Nothing is built here: each lambda creates a new form, without a parent, when it is called.
    // The text must match the name callers ask for.
    registry.Register(QStringLiteral("TGenPrmForm"), [] { return new TGenPrmForm; });
    registry.Register(QStringLiteral("TSalesPrmForm"), [] { return new TSalesPrmForm; });
    registry.Register(QStringLiteral("TPurchasePrmForm"), [] { return new TPurchasePrmForm; });
    registry.Register(QStringLiteral("TFiscalYearForm"), [] { return new TFiscalYearForm; });
    // The two modal dialogs of the fiscal years that the utilities menu runs by name.
    registry.Register(QStringLiteral("TFiscalYearDelete"), [] { return new TFiscalYearDelete; });
    registry.Register(QStringLiteral("TMoveStockCost"), [] { return new TMoveStockCost; });
}
