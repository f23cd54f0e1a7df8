/*
 * Edits one application setting, SELLERSALES_GROUP, through a look-up combo. PrmFDS serves as a
 * one-row buffer: LoadParams puts the stored group into SLGROUP, the combo changes it, and
 * SaveParams writes it back.
 */
#include "SellerSalesPrm.h"

#include <items/parties/SellerCommission.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/AppInfo.h>

#include <QFormLayout>
#include <QGroupBox>

TSellerSalesPrmFrm::TSellerSalesPrmFrm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("SellerSalesPrmFrm"));
    setWindowTitle(tr("Παράμετροι Πωλήσεων Πωλητών"));
    // The 1 only gives the row an integer column to edit; LoadParams overwrites it with the
    // setting.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(1 AS INTEGER) AS SLGROUP FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("SLGROUP"), ftInteger);

    GroupFDS = new TFIBDataSet(this);
    GroupFDS->setObjectName(QStringLiteral("GroupFDS"));
    GroupFDS->SetTag(-1);
    // The feature tables are themselves listed as rows of table 0. The cast makes the key an
    // integer like SLGROUP, and the IN list keeps it to codes that convert.
    GroupFDS->SetSelectSQL(QStringLiteral("SELECT CAST(IF_CODE AS INTEGER) AS TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                          "WHERE IF_TBNO = 0 AND IF_CODE IN ('1', '2', '3', '4') ORDER BY IF_CODE"));
    auto *source = new TDataSource(this);
    source->SetDataSet(GroupFDS);
    GroupCombo = new TDBLookupComboBox(PanData);
    GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
    GroupCombo->SetListSource(source);
    GroupCombo->SetKeyField(QStringLiteral("TBNO"));
    GroupCombo->SetListField(QStringLiteral("IF_DESC"));
    GroupCombo->SetDataSource(&MasterSource());
    GroupCombo->SetDataField(QStringLiteral("SLGROUP"));
    auto *box = new QGroupBox(tr("Επιλογή Ομάδας Προμηθειών"), PanData);
    auto *form = new QFormLayout(box);
    form->addRow(tr("Ομάδα"), GroupCombo);
    auto *layout = new QFormLayout(PanData);
    layout->addRow(box);
    resize(420, 160);
}

TSellerSalesPrmFrm::~TSellerSalesPrmFrm() = default;

void TSellerSalesPrmFrm::FormCreate()
{
    T_ParamForm::FormCreate();
    // Tag -1 keeps this list out of the base window's own opening, so it is opened explicitly.
    GroupFDS->Open();
}

void TSellerSalesPrmFrm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("SLGROUP")).SetAsInteger(SellerSalesGroup());
}

void TSellerSalesPrmFrm::SaveParams()
{
    SetAppInfoInt(QStringLiteral("SELLERSALES_GROUP"), PrmFDS->FieldByName(QStringLiteral("SLGROUP")).AsInteger());
}
