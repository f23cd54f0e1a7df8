#include "ScenarioDialogs.h"

#include "ScenarioTexts.h"

#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/ModalResult.h>

#include <QLabel>
#include <QVBoxLayout>

bool ScenariosExist(fb::Transaction &transaction)
{
    return fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM SYNCHROSET")).toInt() > 0;
}

TSynchroSetLoadFrm::TSynchroSetLoadFrm(QWidget *parent)
    : T_ModalForm(parent)
    , ScenarioFDS(new TFIBDataSet(this))
    , ScenarioSource(new TDataSource(this))
    , ScenarioGrid(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("SynchroSetLoadFrm"));
    setWindowTitle(tr("Ανάκτηση αποθηκευμένου σεναρίου"));
    ScenarioFDS->SetName(QStringLiteral("ScenarioFDS"));
    ScenarioFDS->SetSelectSQL(QStringLiteral("SELECT * FROM SYNCHROSET ORDER BY SS_CODE"));
    ScenarioFDS->AddField(QStringLiteral("SS_CODE"), ftString, 15);
    ScenarioFDS->AddField(QStringLiteral("SS_DESC"), ftString, 63);
    for (const char *name : {"SS_IMPCHECK", "SS_EXPCHECK"})
        ScenarioFDS->AddField(QLatin1String(name), ftString, 31);
    for (const char *name : {"SS_BRANCHCHECK", "SS_IMPFILTERS", "SS_EXPFILTERS"})
        ScenarioFDS->AddField(QLatin1String(name), ftString, 8190);
    ScenarioFDS->AddField(QStringLiteral("SS_COMMIT"), ftInteger);
    ScenarioFDS->AddField(QStringLiteral("SI_CODE"), ftString, 15);
    ScenarioSource->SetDataSet(ScenarioFDS);
    ScenarioGrid->setObjectName(QStringLiteral("ScenarioGrid"));
    ScenarioGrid->SetDataSource(ScenarioSource);
    ScenarioGrid->SetReadOnly(true);
    ScenarioGrid->SetRowSelect(true);
    ScenarioGrid->SetColumns({{QStringLiteral("SS_CODE"), tr("Κωδικός"), 110, true},
                              {QStringLiteral("SS_DESC"), tr("Περιγραφή"), 320, true}});
    connect(ScenarioGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (ScenarioFDS->Active() && !ScenarioFDS->IsEmpty())
            done(mrOk);
    });
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(ScenarioGrid, 1);
    resize(500, 325);
    ScenarioFDS->Open();
}

TSynchroSetLoadFrm::~TSynchroSetLoadFrm() = default;

TScenarioSettings TSynchroSetLoadFrm::ReadScenario() const
{
    const auto text = [this](const char *name) { return ScenarioFDS->FieldByName(QLatin1String(name)).AsString(); };
    TScenarioSettings settings;
    settings.ImpCheck = text("SS_IMPCHECK");
    settings.ExpCheck = text("SS_EXPCHECK");
    settings.BranchCheck = text("SS_BRANCHCHECK");
    settings.ImpFilters = text("SS_IMPFILTERS");
    settings.ExpFilters = text("SS_EXPFILTERS");
    settings.ItemScenario = text("SI_CODE");
    settings.Commit = ScenarioFDS->FieldByName(QStringLiteral("SS_COMMIT")).AsInteger();
    return settings;
}

QString TSynchroSetLoadFrm::Code() const
{
    return ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).AsString();
}

QString TSynchroSetLoadFrm::Desc() const
{
    return ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).AsString();
}

TBrUpdateImpParams::TBrUpdateImpParams(QWidget *parent)
    : T_ModalForm(parent)
    , SeriesMDS(new TdxMemData(this))
    , SeriesSource(new TDataSource(this))
    , SeriesGrid(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("BrUpdateImpParams"));
    setWindowTitle(tr("Παράμετροι Εισαγωγής"));
    SeriesMDS->setObjectName(QStringLiteral("SeriesMDS"));
    SeriesMDS->AddField(QStringLiteral("DS_CODE"), ftString, 7);
    SeriesMDS->AddField(QStringLiteral("DS_DESC"), ftString, 41);
    TField &chosen = SeriesMDS->AddField(QStringLiteral("yn"), ftString, 3);
    chosen.OnGetText = [](TField &field, QString &text, bool) {
        text = field.AsString() == QLatin1String("T") ? tr("Ναι") : tr("Όχι");
    };
    SeriesMDS->Open();
    SeriesSource->SetDataSet(SeriesMDS);
    SeriesGrid->setObjectName(QStringLiteral("SeriesGrid"));
    SeriesGrid->SetDataSource(SeriesSource);
    SeriesGrid->SetReadOnly(true);
    SeriesGrid->SetColumns({{QStringLiteral("DS_CODE"), tr("Σειρά"), 80, true},
                            {QStringLiteral("DS_DESC"), tr("Περιγραφή"), 260, true},
                            {QStringLiteral("yn"), tr("Επιλογή"), 70, true}});
    connect(SeriesGrid, &QAbstractItemView::doubleClicked, this, &TBrUpdateImpParams::SeriesGridDblClick);
    auto *page = new QLabel(tr("Παράμετροι Αγορών"), PanClient);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(page);
    layout->addWidget(SeriesGrid, 1);
    resize(460, 340);
}

TBrUpdateImpParams::~TBrUpdateImpParams() = default;

bool TBrUpdateImpParams::RowHasParameters(int row)
{
    return row == 1;
}

void TBrUpdateImpParams::ParseSeriesFilter(const QString &filter)
{
    const QStringList ticked = ::ParseSeriesFilter(filter);
    SeriesMDS->Close();
    SeriesMDS->Open();
    fb::Transaction transaction(&DataMod->IBase);
    const auto rows = fb::SelectRows(transaction, QStringLiteral("SELECT S.DS_CODE, S.DS_DESC FROM DOCSERIES S "
                                                                 "JOIN DOCKIND K ON K.DK_ID = S.DK_ID "
                                                                 "WHERE K.DK_TYPE = 1 ORDER BY S.DS_CODE"));
    while (rows->next()) {
        SeriesMDS->Append();
        SeriesMDS->FieldByName(QStringLiteral("DS_CODE")).SetAsString(rows->asString(0));
        SeriesMDS->FieldByName(QStringLiteral("DS_DESC")).SetAsString(rows->asString(1));
        SeriesMDS->FieldByName(QStringLiteral("yn")).SetAsString(ticked.contains(rows->asString(0)) ? QStringLiteral("T")
                                                                                                    : QString());
        SeriesMDS->Post();
    }
    transaction.commit();
    SeriesMDS->First();
}

QString TBrUpdateImpParams::BuildSeriesFilter() const
{
    QStringList codes;
    SeriesMDS->First();
    while (!SeriesMDS->Eof()) {
        if (SeriesMDS->FieldByName(QStringLiteral("yn")).AsString() == QLatin1String("T"))
            codes.append(SeriesMDS->FieldByName(QStringLiteral("DS_CODE")).AsString());
        SeriesMDS->Next();
    }
    return ::BuildSeriesFilter(codes);
}

void TBrUpdateImpParams::SeriesGridDblClick(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != 2 || SeriesMDS->IsEmpty())
        return;
    TField &chosen = SeriesMDS->FieldByName(QStringLiteral("yn"));
    const bool ticked = chosen.AsString() == QLatin1String("T");
    SeriesMDS->Edit();
    chosen.SetAsString(ticked ? QString() : QStringLiteral("T"));
    SeriesMDS->Post();
}
