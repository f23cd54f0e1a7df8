#include "ParamWindows.h"

#include "FisYear.h"
#include "FiscYDel.h"
#include "GenPrm.h"
#include "PurchPrm.h"
#include "SalesPrm.h"
#include "StockMvC.h"

#include <framework/recordforms/GenForm.h>
#include <framework/recordforms/ProjClss.h>

void RegisterParamForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TGenPrmForm"), [] { return new TGenPrmForm; });
    registry.Register(QStringLiteral("TSalesPrmForm"), [] { return new TSalesPrmForm; });
    registry.Register(QStringLiteral("TPurchasePrmForm"), [] { return new TPurchasePrmForm; });
    registry.Register(QStringLiteral("TFiscalYearForm"), [] { return new TFiscalYearForm; });
    // The two modal dialogs of the fiscal years that the utilities menu runs by name.
    registry.Register(QStringLiteral("TFiscalYearDelete"), [] { return new TFiscalYearDelete; });
    registry.Register(QStringLiteral("TMoveStockCost"), [] { return new TMoveStockCost; });
}

void OpenParamWindow(const QString &className, int rightId)
{
    TFormRegistry &registry = FormRegistry();
    if (!registry.IsRegistered(className))
        RegisterParamForms(registry);
    if (registry.OpenChild(className, rightId))
        return;
    if (QWidget *window = registry.Create(className)) {
        if (auto *form = qobject_cast<T_GenForm *>(window))
            form->SetTag(rightId);
        window->show();
    }
}

void OpenGeneralParamsWindow()
{
    OpenParamWindow(QStringLiteral("TGenPrmForm"), 991101);
}

void OpenSalesParamsWindow()
{
    OpenParamWindow(QStringLiteral("TSalesPrmForm"), 49901);
}

void OpenPurchaseParamsWindow()
{
    OpenParamWindow(QStringLiteral("TPurchasePrmForm"), 59901);
}

void OpenFiscalYearWindow()
{
    OpenParamWindow(QStringLiteral("TFiscalYearForm"), 997001);
}

void OpenFiscalYearDeleteDialog()
{
    TFiscalYearDelete dialog;
    dialog.exec();
}

void OpenMoveStockCostDialog()
{
    TMoveStockCost dialog;
    dialog.exec();
}
