/*
 * Connects the OK Markets dialogs to the rest of the program in two ways: as factories that open a
 * window by its class name, and as jobs that run an export without showing one. A job builds the
 * form on the stack, loads the shop number, opens the range and exports, in that order, since the
 * export works on what the earlier calls stored.
 */
#include "OKForms.h"
#include "OKExpGLFrm.h"
#include "OKExpSalesFrm.h"
#include "OKImpItemFrm.h"
#include "OKImpPurchasesFrm.h"
#include "OKItemDrawLabelFrm.h"
#include "OKMixMatchFrm.h"
#include "OKPrintDrawLabelsFrm.h"
#include "OKPrm.h"

#include <framework/recordforms/ProjClss.h>

#include <QDate>

void RegisterOkMarketsForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TOkImportItemForm"), [] { return new TOkImportItemForm; });
    registry.Register(QStringLiteral("TOKExportSalesForm"), [] { return new TOKExportSalesForm; });
    registry.Register(QStringLiteral("TOKParamForm"), [] { return new TOKParamForm; });
    registry.Register(QStringLiteral("TOKMixMatchForm"), [] { return new TOKMixMatchForm; });
    registry.Register(QStringLiteral("TOKExportGLForm"), [] { return new TOKExportGLForm; });
    registry.Register(QStringLiteral("TOKImportPurchasesForm"), [] { return new TOKImportPurchasesForm; });
    registry.Register(QStringLiteral("TOKItemDrawLabelForm"), [] { return new TOKItemDrawLabelForm; });
    registry.Register(QStringLiteral("TOKPrintDrawLabelsForm"), [] { return new TOKPrintDrawLabelsForm; });
}

bool OkMarketsSalesJob(const QDate &from, const QDate &to)
{
    TOKExportSalesForm form;
    form.ShowMessages = false;
    form.LoadShopNo();
    // The end is excluded: from 1 March to 2 March sends the 1st only, so consecutive runs can
    // share a boundary date without sending a day twice.
    form.OpenList(from, to, false);
    return form.ExportAndSend();
}

bool OkMarketsAccountingJob(const QDate &from, const QDate &to)
{
    TOKExportGLForm form;
    form.LoadShopNo();
    form.OpenQueries(from, to);
    return form.ExportAndSend();
}
