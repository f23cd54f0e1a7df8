/*
 * Adds the supplier's code to the shared download parameters, as an edit bound to ACCCODE, which
 * LoadParams fills from the setting DISC_ACCCODE and SaveParams writes back.
 */
#include "DiscountParamForm.h"

#include <framework/recordforms/FormLists.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QFormLayout>

TDiscountParamForm::TDiscountParamForm(QWidget *parent)
    : TSupplierDownloadParamForm(QStringLiteral("DISC_"), parent)
{
    setObjectName(QStringLiteral("DiscountParamForm"));
    setWindowTitle(tr("Παράμετροι προσφορών"));
    TDBEdit *supplier = BoundEdit(MasterSource(), QStringLiteral("ACCCODE"), PanData);
    supplier->setMaxLength(15);
    Rows->addRow(tr("Κωδικός προμηθευτή"), supplier);
}

void TDiscountParamForm::LoadParams()
{
    TSupplierDownloadParamForm::LoadParams();
    // Set after the base class has loaded its own values into PrmFDS; the code is blank when the
    // setting does not exist.
    PrmFDS->FieldByName(QStringLiteral("ACCCODE")).SetAsString(GetAppInfoValue(QStringLiteral("DISC_ACCCODE"), QString()));
}

void TDiscountParamForm::SaveParams()
{
    TSupplierDownloadParamForm::SaveParams();
    SetAppInfoValue(QStringLiteral("DISC_ACCCODE"), PrmFDS->FieldByName(QStringLiteral("ACCCODE")).AsString());
}
