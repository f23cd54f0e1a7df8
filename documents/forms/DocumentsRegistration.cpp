#include "DocumentsRegistration.h"

#include "AccountInventory.h"
#include "CloseRemain.h"
#include "DocSeriesForm.h"
#include "DocSideTables.h"
#include "StockInventory.h"

void RegisterDocumentsForms(TFormRegistry &registry)
{
    RegisterDocSeriesForms(registry);
    RegisterDocSideTables(registry);
    RegisterCloseRemainForms(registry);
    RegisterAccountInventoryForms(registry);
    RegisterStockInventoryForms(registry);
}
