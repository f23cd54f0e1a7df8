/*
 * Specialises the account window for suppliers, including their default ACC_GLCODE.
 */
#include "SupplierForm.h"

#include <items/parties/AccountRules.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/AppInfo.h>

TSupplierForm::TSupplierForm(QWidget *parent) : TAccountForm(atSupplier, parent)
{
    setObjectName(QStringLiteral("SupplierForm"));
    setWindowTitle(tr("Προμηθευτές"));
}

void TSupplierForm::FormActionDefaultValues(TDataSet &dataSet)
{
    // Base defaults go first, so the supplier's code, 50-00-0000 unless configured otherwise,
    // replaces theirs.
    TAccountForm::FormActionDefaultValues(dataSet);
    dataSet.FieldByName(QStringLiteral("ACC_GLCODE"))
        .SetAsString(GetAppInfoValue(QStringLiteral("SUPPLIER_GLACCOUNT"), QStringLiteral("50-00-0000")));
}
