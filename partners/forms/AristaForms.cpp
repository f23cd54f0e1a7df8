#include "AristaForms.h"

#include "AristaFrm.h"
#include "AristaParamFrm.h"
#include "AristaSaleFrm.h"

#include <framework/recordforms/ProjClss.h>

#include <memory>

void RegisterZuvForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TAristaParamForm"), [] { return new TAristaParamForm; });
    registry.Register(QStringLiteral("TAristaForm"), [] { return new TAristaForm; });
    registry.Register(QStringLiteral("TAristaSaleForm"), [] { return new TAristaSaleForm; });
}

void RunZuvItemsJob(const QDate &day)
{
    const std::unique_ptr<TAristaForm> form = std::make_unique<TAristaForm>();
    form->OpenItems(day, day);
    form->ExportItems();
}

void RunZuvSalesJob()
{
    const std::unique_ptr<TAristaSaleForm> form = std::make_unique<TAristaSaleForm>();
    form->ShowMessages = false;
    form->ImportSales();
}
