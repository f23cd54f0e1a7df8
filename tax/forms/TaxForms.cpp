#include "TaxForms.h"

#include "MyDataBooksForm.h"
#include "MyDataExpensesForm.h"
#include "MyfForm.h"
#include "MyfParamForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TMYFForm"), [] { return new TMYFForm; });
    registry.Register(QStringLiteral("TMYFParamForm"), [] { return new TMYFParamForm; });
    registry.Register(QStringLiteral("TMyDataExpensesForm"), [] { return new TMyDataExpensesForm; });
    registry.Register(QStringLiteral("TMyDataIncomesForm"), [] { return new TMyDataIncomesForm; });
    registry.Register(QStringLiteral("TMyData2Form"), [] { return new TMyData2Form; });
}
