/*
 * Edits one application setting, the document series proposed for production, through the
 * data-bound controls of the parameter form. The dataset behind it has a single made-up row;
 * LoadParams puts the stored value into it and SaveParams writes it back.
 */
#include "ProductionPrm.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/AppInfo.h>

#include <QFormLayout>

TProductPrmFrm::TProductPrmFrm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("ProductPrmFrm"));
    setWindowTitle(tr("Παράμετροι Παραγωγής"));
    // The row comes from DUAL and starts at -1, which LoadParams then replaces with the stored
    // series.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(-1 AS INTEGER) AS DS_ID FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("DS_ID"), ftInteger);

    SeriesFDS = new TFIBDataSet(this);
    SeriesFDS->setObjectName(QStringLiteral("SeriesFDS"));
    SeriesFDS->SetTag(-1);
    SeriesFDS->SetSelectSQL(QStringLiteral("SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS "
                                           "JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID WHERE DK.DK_TYPE = 9 ORDER BY DS.DS_DESC"));
    auto *source = new TDataSource(this);
    source->SetDataSet(SeriesFDS);
    SeriesCombo = new TDBLookupComboBox(PanData);
    SeriesCombo->setObjectName(QStringLiteral("SeriesCombo"));
    SeriesCombo->SetListSource(source);
    SeriesCombo->SetKeyField(QStringLiteral("DS_ID"));
    SeriesCombo->SetListField(QStringLiteral("DS_DESC"));
    // The combo has two sources: SeriesFDS supplies the choices, while the chosen DS_ID goes into
    // the parameter row that SaveParams reads.
    SeriesCombo->SetDataSource(&MasterSource());
    SeriesCombo->SetDataField(QStringLiteral("DS_ID"));
    auto *layout = new QFormLayout(PanData);
    layout->addRow(tr("Προτεινόμενη σειρά "), SeriesCombo);
    resize(420, 140);
}

TProductPrmFrm::~TProductPrmFrm() = default;

void TProductPrmFrm::FormCreate()
{
    T_ParamForm::FormCreate();
    SeriesFDS->Open();
}

void TProductPrmFrm::LoadParams()
{
    // The default of -1 applies when no series has been stored yet.
    PrmFDS->FieldByName(QStringLiteral("DS_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("PRODUCE_DOCSERIES"), -1));
}

void TProductPrmFrm::SaveParams()
{
    SetAppInfoInt(QStringLiteral("PRODUCE_DOCSERIES"), PrmFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger());
}
