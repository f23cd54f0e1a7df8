/*
 * Holds three dialogs around the branch update's stored scenarios: one picks a SYNCHROSET row and
 * hands its values out as TScenarioSettings, one turns a purchase series filter into ticks and
 * back, and one writes given settings into a new or existing row. The first two just return
 * values, which the caller must apply; the save dialog stores through its dataset, where a hook
 * before the post decides whether the settings go into the row. ParseSeriesFilter has to run
 * before BuildSeriesFilter, since it fills the series list that the latter reads.
 */
#include "ScenarioDialogs.h"

#include "CodePattern.h"
#include "ScenarioTexts.h"

#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormAction.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QFormLayout>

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
    // The branch ticks and filter texts grow with the number of rows they describe, hence the far
    // wider fields than for the other texts. The save dialog declares the same sizes, so a change
    // here belongs there too.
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
    // A double click accepts the current row just as OK does. With no stored scenario it is
    // ignored, because there would be no row for ReadScenario to read.
    connect(ScenarioGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (ScenarioFDS->Active() && !ScenarioFDS->IsEmpty())
            done(mrOk);
    });
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(ScenarioGrid, 1);
    resize(500, 325);
    // Opened last, once the fields, source and columns are set up, so the list is loaded before
    // the dialog is shown.
    ScenarioFDS->Open();
}

TSynchroSetLoadFrm::~TSynchroSetLoadFrm() = default;

// Copies the values out of the dataset's current row, so the result no longer depends on the
// cursor or the dialog. The caller should use it, like Code and Desc, only after the dialog was
// accepted on a row.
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
    // The column holds "T" for a ticked series and an empty text for the rest. OnGetText changes
    // only what the grid shows, so code that tests the tick must compare the stored value with "T"
    // and not the displayed word.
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
    // The leading :: selects the free function of the same name, which splits the text into codes.
    // Without it the name would resolve to this member, which returns nothing.
    const QStringList ticked = ::ParseSeriesFilter(filter);
    // Closing and reopening starts the memory table afresh, so a second call replaces the list and
    // does not append the series again.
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
        // Codes are compared exactly as read. A code in the filter that matches no listed series
        // gets no row: with "A" and "X" in the filter and only "A" and "B" in the table, "A" is
        // ticked, "B" is clear, and BuildSeriesFilter later returns a filter with "A" alone.
        SeriesMDS->FieldByName(QStringLiteral("yn")).SetAsString(ticked.contains(rows->asString(0)) ? QStringLiteral("T")
                                                                                                    : QString());
        SeriesMDS->Post();
    }
    transaction.commit();
    // The appends leave the cursor on the last series, so the list is put back to its top.
    SeriesMDS->First();
}

QString TBrUpdateImpParams::BuildSeriesFilter() const
{
    QStringList codes;
    // The walk moves the dataset's own cursor, although the method is const: afterwards the
    // current row is no longer the one the user had selected. Codes come out in list order, which
    // is by DS_CODE, and not in the order they were ticked.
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
    // Column 2 is "yn" by its place in the SetColumns list of the constructor, so reordering those
    // columns means changing this number. The index serves only for this check; the row that is
    // changed is the dataset's current one.
    if (!index.isValid() || index.column() != 2 || SeriesMDS->IsEmpty())
        return;
    TField &chosen = SeriesMDS->FieldByName(QStringLiteral("yn"));
    // The old state is read before the edit starts, then inverted: "T" becomes empty, and
    // everything else becomes "T". The grid is read-only, so this is how a tick changes by hand.
    const bool ticked = chosen.AsString() == QLatin1String("T");
    SeriesMDS->Edit();
    chosen.SetAsString(ticked ? QString() : QStringLiteral("T"));
    SeriesMDS->Post();
}

TSynchroSetSaveFrm::TSynchroSetSaveFrm(const QString &currentCode, const TScenarioSettings &settings, QWidget *parent)
    : T_GenDbForm(parent)
    , ScenarioFDS(new TFIBDataSet(this))
    , EdCode(new TDBEdit(PanData))
    , EdDesc(new TDBEdit(PanData))
    , m_currentCode(currentCode)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("SynchroSetSaveFrm"));
    setWindowTitle(tr("Αποθήκευση σεναρίου"));
    SetFormMode(2);
    SetFormOpenMode(1);
    ScenarioFDS->SetName(QStringLiteral("ScenarioFDS"));
    // The field origins set below are written with the alias SS of this statement, so alias and
    // origins must change together.
    ScenarioFDS->SetSelectSQL(QStringLiteral("SELECT * FROM SYNCHROSET SS /*FLT1*/ ORDER BY /*ORD1*/ SS.SS_CODE"));
    ScenarioFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO SYNCHROSET (SS_CODE, SS_DESC, SS_IMPCHECK, SS_EXPCHECK, SS_BRANCHCHECK, SS_COMMIT, SI_CODE, "
        "SS_IMPFILTERS, SS_EXPFILTERS) VALUES (:SS_CODE, :SS_DESC, :SS_IMPCHECK, :SS_EXPCHECK, :SS_BRANCHCHECK, "
        ":SS_COMMIT, :SI_CODE, :SS_IMPFILTERS, :SS_EXPFILTERS)"));
    // The code itself can be edited, so the row is found by the code it had before the edit,
    // :OLD_SS_CODE, while :SS_CODE carries the new one. Renaming A to B thus updates row A and
    // adds no second row. The delete uses the old code for the same reason.
    ScenarioFDS->SetModifySQL(QStringLiteral(
        "UPDATE SYNCHROSET SET SS_CODE = :SS_CODE, SS_DESC = :SS_DESC, SS_IMPCHECK = :SS_IMPCHECK, "
        "SS_EXPCHECK = :SS_EXPCHECK, SS_BRANCHCHECK = :SS_BRANCHCHECK, SS_COMMIT = :SS_COMMIT, SI_CODE = :SI_CODE, "
        "SS_IMPFILTERS = :SS_IMPFILTERS, SS_EXPFILTERS = :SS_EXPFILTERS WHERE SS_CODE = :OLD_SS_CODE"));
    ScenarioFDS->SetDeleteSQL(QStringLiteral("DELETE FROM SYNCHROSET WHERE SS_CODE = :OLD_SS_CODE"));
    ScenarioFDS->AddField(QStringLiteral("SS_CODE"), ftString, 15).SetRequired(true);
    ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).SetDisplayLabel(tr("Κωδικός"));
    ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).SetOrigin(QStringLiteral("SS.SS_CODE"));
    ScenarioFDS->AddField(QStringLiteral("SS_DESC"), ftString, 63).SetDisplayLabel(tr("Περιγραφή"));
    ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).SetOrigin(QStringLiteral("SS.SS_DESC"));
    for (const char *name : {"SS_IMPCHECK", "SS_EXPCHECK"})
        ScenarioFDS->AddField(QLatin1String(name), ftString, 31);
    for (const char *name : {"SS_BRANCHCHECK", "SS_IMPFILTERS", "SS_EXPFILTERS"})
        ScenarioFDS->AddField(QLatin1String(name), ftString, 8190);
    ScenarioFDS->AddField(QStringLiteral("SS_COMMIT"), ftInteger);
    ScenarioFDS->AddField(QStringLiteral("SI_CODE"), ftString, 15);
    ScenarioFDS->Loaded();
    MasterSource().SetDataSet(ScenarioFDS);
    MasterGrid->SetColumns({{QStringLiteral("SS_CODE"), tr("Κωδικός"), 100, true},
                            {QStringLiteral("SS_DESC"), tr("Περιγραφή"), 260, true}});
    // The caption is the current row's code, or empty while the dataset is closed or has no row to
    // read from.
    FormAction().OnSetCaption = [this] {
        return ScenarioFDS->Active() && !ScenarioFDS->IsEmpty()
                   ? ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).AsString()
                   : QString();
    };
    InstallNextCodePattern(*this, *ScenarioFDS, QStringLiteral("SS_CODE"), QStringLiteral("SYNCHROSET"));
    FormAction().BeforePost = [this](bool &result) {
        const QString code = ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).AsString();
        // The tests run left to right, so the question appears only when an existing row is being
        // edited and its code is already stored. An insert, or an edit that changes the code to an
        // unused one, writes the settings unasked. After a No the settings fields stay as they are
        // in the row, yet the post still goes on, because result is true either way.
        if (ScenarioFDS->State() == dsInsert || IsScenarioCodeFree(code)
            || AskQuestion(tr("Επιβεβαίωση Αντικατάστασης Σεναρίου"), QString(), mrYes) == mrYes)
            WriteSettings();
        // Taken for both answers, since code and description are posted even when the settings are
        // not.
        SavedCode = code;
        SavedDesc = ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).AsString();
        result = true;
    };

    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->SetDataSource(&MasterSource());
    EdCode->SetDataField(QStringLiteral("SS_CODE"));
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdDesc->SetDataSource(&MasterSource());
    EdDesc->SetDataField(QStringLiteral("SS_DESC"));
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), EdCode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    resize(480, 252);
}

TSynchroSetSaveFrm::~TSynchroSetSaveFrm() = default;

bool TSynchroSetSaveFrm::IsScenarioCodeFree(const QString &code)
{
    // The count runs in the form's own transaction, so it also sees rows this form has written
    // there but not yet committed. While a row is edited under its unchanged code, that row itself
    // is counted and the code is not free.
    return fb::SelectValue(IBTransaction(), QStringLiteral("SELECT COUNT(*) FROM SYNCHROSET WHERE SS_CODE = :C"),
                           {{QStringLiteral("C"), code}})
               .toInt()
           == 0;
}

bool TSynchroSetSaveFrm::CurrentDiffers()
{
    // The comparison below reads the columns by position, and their order here is not that of
    // TScenarioSettings: the filters come before the branch ticks. A column added or moved in the
    // select shifts the numbers in the return statement.
    const auto row = fb::SelectRows(IBTransaction(),
                                    QStringLiteral("SELECT SS_IMPCHECK, SS_EXPCHECK, SS_IMPFILTERS, SS_EXPFILTERS, "
                                                   "SS_BRANCHCHECK, SI_CODE, SS_COMMIT FROM SYNCHROSET WHERE SS_CODE = :C"),
                                    {{QStringLiteral("C"), m_currentCode}});
    // A current scenario that is no longer stored counts as not different, so FormShow does not
    // try to find it.
    if (!row->next())
        return false;
    // One differing value is enough. A null SS_COMMIT is compared as 0, the default of
    // TScenarioSettings::Commit, so a row without a value does not count as changed against
    // default settings.
    return row->asString(0) != m_settings.ImpCheck || row->asString(1) != m_settings.ExpCheck
           || row->asString(2) != m_settings.ImpFilters || row->asString(3) != m_settings.ExpFilters
           || row->asString(4) != m_settings.BranchCheck || row->asString(5) != m_settings.ItemScenario
           || (row->isNull(6) ? 0 : int(row->asInt64(6))) != m_settings.Commit;
}

void TSynchroSetSaveFrm::FormShow()
{
    T_GenDbForm::FormShow();
    // The base class runs first, so whichever row it stops on, this move comes last. The empty
    // code is tested first and saves the query. When the stored scenario equals the settings, the
    // cursor stays where the base class left it.
    if (!m_currentCode.isEmpty() && ScenarioFDS->Active() && CurrentDiffers())
        ScenarioFDS->Locate(QStringLiteral("SS_CODE"), m_currentCode);
}

void TSynchroSetSaveFrm::WriteSettings()
{
    // Works on the row that is being posted, so the dataset must already be in insert or edit
    // state, and nothing is posted here. SS_CODE and SS_DESC are left out because they come from
    // the two edit boxes.
    const auto set = [this](const char *name, const QVariant &value) {
        ScenarioFDS->FieldByName(QLatin1String(name)).SetValue(value);
    };
    set("SS_IMPCHECK", m_settings.ImpCheck);
    set("SS_EXPCHECK", m_settings.ExpCheck);
    set("SS_IMPFILTERS", m_settings.ImpFilters);
    set("SS_EXPFILTERS", m_settings.ExpFilters);
    set("SS_BRANCHCHECK", m_settings.BranchCheck);
    set("SI_CODE", m_settings.ItemScenario);
    set("SS_COMMIT", m_settings.Commit);
}
