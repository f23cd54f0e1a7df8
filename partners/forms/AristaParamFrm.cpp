/*
 * Edits the bridge settings through a one-row dataset that belongs to no table. LoadParams copies
 * a TZuvSettings into the fields of PrmFDS and into two check boxes, the bound controls edit those
 * fields, and SaveParams builds a new TZuvSettings from both and saves it. Two further datasets
 * feed the pick lists for document series and cash desks. The check boxes are not bound to the
 * dataset, so their clicks have to report the change themselves. A new setting needs a column in
 * the select and a line in both LoadParams and SaveParams.
 */
#include "AristaParamFrm.h"

#include <partners/zuv/ZuvSettings.h>

#include <framework/recordforms/FormLists.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The bound edits can be created in the initializer list because the base class is constructed
// first, which makes MasterSource() and PanData available.
TAristaParamForm::TAristaParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , ItemPathEdt(BoundEdit(MasterSource(), QStringLiteral("ZUV_ITEM_PATH"), PanData))
    , OpenSBtn(new QToolButton(PanData))
    , AccountEdt(BoundEdit(MasterSource(), QStringLiteral("ZUV_ACCOUNT"), PanData))
    , SalesPathEdt(BoundEdit(MasterSource(), QStringLiteral("ZUV_SALES_PATH"), PanData))
    , SpeedButton1(new QToolButton(PanData))
    , DocSeriesFDS(new TFIBDataSet(this))
    , DocSeriesSource(new TDataSource(this))
    , CashFDS(new TFIBDataSet(this))
    , CashSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("AristaParamForm"));
    setWindowTitle(tr("Παράμετροι Άριστα"));
    // Selects constants to get one row with typed, editable fields; the casts set each field's
    // type and width. The values are mere placeholders until LoadParams overwrites them, with -1
    // standing for no series.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT CAST('' AS VARCHAR(150)) AS ZUV_ITEM_PATH, CAST('' AS VARCHAR(150)) AS ZUV_SALES_PATH, "
        "CAST('' AS VARCHAR(15)) AS ZUV_ACCOUNT, CAST(-1 AS INTEGER) AS DSID, CAST('' AS VARCHAR(15)) AS ZUV_POS1, "
        "CAST('' AS VARCHAR(15)) AS ZUV_POS2, CAST(0 AS INTEGER) AS ZUV_RCPOS1, CAST(0 AS INTEGER) AS ZUV_RCPOS2, "
        "CAST(0 AS INTEGER) AS ZUV_POLLING, CAST('F' AS CHAR(1)) AS ZUV_SALES, CAST('F' AS CHAR(1)) AS ZUV_ITEM "
        "FROM DUAL"));
    DocSeriesFDS->setObjectName(QStringLiteral("DocSeriesFDS"));
    DocSeriesFDS->SetSelectSQL(QStringLiteral(
        "SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
        "WHERE DK.DK_TYPE = 2 ORDER BY DS.DS_CODE"));
    DocSeriesSource->SetDataSet(DocSeriesFDS);
    CashFDS->setObjectName(QStringLiteral("CashFDS"));
    CashFDS->SetSelectSQL(QStringLiteral("SELECT CA_POS, CA_DESC FROM CASH ORDER BY CA_POS"));
    CashSource->SetDataSet(CashFDS);

    // Both series boxes are bound to the same DSID field, one listing codes and the other
    // descriptions, so a choice in either one sets the value the other shows. The cash desk pairs
    // below work the same way on ZUV_RCPOS1 and ZUV_RCPOS2.
    const QString dsid = QStringLiteral("DSID");
    SeriesCodeCBox = BoundPick(MasterSource(), dsid, DocSeriesSource, QStringLiteral("DS_ID"), QStringLiteral("DS_CODE"),
                               PanData);
    SeriesDescCBox = BoundPick(MasterSource(), dsid, DocSeriesSource, QStringLiteral("DS_ID"), QStringLiteral("DS_DESC"),
                               PanData);
    Pos1Edt = BoundEdit(MasterSource(), QStringLiteral("ZUV_POS1"), PanData);
    RcPos1CBox = BoundPick(MasterSource(), QStringLiteral("ZUV_RCPOS1"), CashSource, QStringLiteral("CA_POS"),
                           QStringLiteral("CA_POS"), PanData);
    RcPos1DescCBox = BoundPick(MasterSource(), QStringLiteral("ZUV_RCPOS1"), CashSource, QStringLiteral("CA_POS"),
                               QStringLiteral("CA_DESC"), PanData);
    Pos2Edt = BoundEdit(MasterSource(), QStringLiteral("ZUV_POS2"), PanData);
    RcPos2CBox = BoundPick(MasterSource(), QStringLiteral("ZUV_RCPOS2"), CashSource, QStringLiteral("CA_POS"),
                           QStringLiteral("CA_POS"), PanData);
    RcPos2DescCBox = BoundPick(MasterSource(), QStringLiteral("ZUV_RCPOS2"), CashSource, QStringLiteral("CA_POS"),
                               QStringLiteral("CA_DESC"), PanData);
    PollingEdt = BoundEdit(MasterSource(), QStringLiteral("ZUV_POLLING"), PanData);
    ItemCheckBox = new QCheckBox(tr("Εξαγωγή ειδών"), PanData);
    SalesCheckBox = new QCheckBox(tr("Εισαγωγή πωλήσεων"), PanData);
    ItemCheckBox->setObjectName(QStringLiteral("dxfCheckBox1"));
    SalesCheckBox->setObjectName(QStringLiteral("dxfCheckBox2"));
    OpenSBtn->setObjectName(QStringLiteral("OpenSBtn"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    OpenSBtn->setText(QStringLiteral("..."));
    SpeedButton1->setText(QStringLiteral("..."));
    ItemPathEdt->setMinimumWidth(280);
    SalesPathEdt->setMinimumWidth(280);
    // The limits match the widths cast in the PrmFDS select, 15 for these and 150 for the two
    // paths, so typed text cannot outgrow its field. Change them together.
    for (TDBEdit *edit : {AccountEdt, Pos1Edt, Pos2Edt})
        edit->setMaxLength(15);
    ItemPathEdt->setMaxLength(150);
    SalesPathEdt->setMaxLength(150);
    PollingEdt->setMaximumWidth(60);
    for (TDBLookupComboBox *description : {SeriesDescCBox, RcPos1DescCBox, RcPos2DescCBox})
        description->setMinimumWidth(180);

    ChooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, tr("Επιλογή Φακέλου"), start);
    };

    auto *grid = new QGridLayout;
    int row = 0;
    // Puts a caption in column 0 and the widgets side by side in column 1. The lambda captures
    // locals by reference, so it is usable only inside this constructor.
    const auto addRow = [&](const QString &caption, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(new QLabel(caption, PanData), row, 0);
        auto *line = new QHBoxLayout;
        for (QWidget *widget : widgets)
            line->addWidget(widget);
        line->addStretch();
        // The row counter advances only here, after the caption was placed, so that caption and
        // widgets share a row: the first call fills row 0 and leaves 1 for the next.
        grid->addLayout(line, row++, 1);
    };
    addRow(tr("Διαδρομή εξαγωγής αρχείου ειδών"), {ItemPathEdt, OpenSBtn});
    addRow(tr("Πελάτης λιανικής"), {AccountEdt});
    addRow(tr("Διαδρομή εισαγωγής αρχείου πωλήσεων"), {SalesPathEdt, SpeedButton1});
    addRow(tr("Προτεινόμενη σειρά"), {SeriesCodeCBox, SeriesDescCBox});
    addRow(tr("Ταμείο-1"), {Pos1Edt, RcPos1CBox, RcPos1DescCBox});
    addRow(tr("Ταμείο-2"), {Pos2Edt, RcPos2CBox, RcPos2DescCBox});
    addRow(tr("Aυτόματη ενημέρωση κάθε"), {PollingEdt, new QLabel(tr("λεπτά"), PanData)});
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(grid);
    layout->addWidget(ItemCheckBox);
    layout->addWidget(SalesCheckBox);
    layout->addStretch();

    connect(OpenSBtn, &QToolButton::clicked, this, [this] { OpenSBtnClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // The clicked signal comes from the user's action and not from setChecked, so LoadParams can
    // set the boxes without marking the record as modified.
    connect(ItemCheckBox, &QCheckBox::clicked, this, [this] { dxfCheckBox1Click(); });
    connect(SalesCheckBox, &QCheckBox::clicked, this, [this] { dxfCheckBox1Click(); });
    resize(720, 420);
}

TAristaParamForm::~TAristaParamForm() = default;

void TAristaParamForm::FormCreate()
{
    T_ParamForm::FormCreate();
    // The constructor only prepares the two lookup queries; until they are opened here, the pick
    // lists have no rows to offer.
    DocSeriesFDS->Open();
    CashFDS->Open();
}

void TAristaParamForm::LoadParams()
{
    const TZuvSettings s = TZuvSettings::Load();
    // Takes the field name as a plain literal and the value as a QVariant, so one helper serves
    // text and integer fields.
    const auto set = [this](const char *field, const QVariant &value) {
        PrmFDS->FieldByName(QString::fromLatin1(field)).SetValue(value);
    };
    set("ZUV_ITEM_PATH", s.ItemPath);
    set("ZUV_SALES_PATH", s.SalesPath);
    set("ZUV_ACCOUNT", s.Account);
    set("DSID", s.DsId);
    set("ZUV_POS1", s.Pos1);
    set("ZUV_POS2", s.Pos2);
    set("ZUV_RCPOS1", s.RcPos1);
    set("ZUV_RCPOS2", s.RcPos2);
    set("ZUV_POLLING", s.Polling);
    // These two flags live in the check boxes alone, and SaveParams reads them back from there.
    ItemCheckBox->setChecked(s.Items);
    SalesCheckBox->setChecked(s.Sales);
}

void TAristaParamForm::SaveParams()
{
    const auto text = [this](const char *field) { return PrmFDS->FieldByName(QString::fromLatin1(field)).AsString(); };
    const auto number = [this](const char *field) {
        return PrmFDS->FieldByName(QString::fromLatin1(field)).AsInteger();
    };
    // Starts from a default object and not from the stored settings, so a member that is not
    // assigned below would reach Save() with its default value.
    TZuvSettings s;
    s.ItemPath = text("ZUV_ITEM_PATH");
    s.SalesPath = text("ZUV_SALES_PATH");
    s.Account = text("ZUV_ACCOUNT");
    // A cleared series box leaves the field null. That is stored as -1, the same value the select
    // uses for no series, so that it is not mistaken for a real DS_ID such as 0.
    s.DsId = PrmFDS->FieldByName(QStringLiteral("DSID")).IsNull() ? -1 : number("DSID");
    s.Pos1 = text("ZUV_POS1");
    s.Pos2 = text("ZUV_POS2");
    s.RcPos1 = number("ZUV_RCPOS1");
    s.RcPos2 = number("ZUV_RCPOS2");
    s.Polling = number("ZUV_POLLING");
    s.Items = ItemCheckBox->isChecked();
    s.Sales = SalesCheckBox->isChecked();
    s.Save();
}

void TAristaParamForm::BrowseInto(const QString &field)
{
    // The dialog starts from the path now in the field. Cancelling returns before Edit(), so the
    // record is not put into edit state for nothing.
    const QString chosen = ChooseFolder(PrmFDS->FieldByName(field).AsString());
    if (chosen.isEmpty())
        return;
    // A field can only be written while the dataset is editing or inserting; calling Edit() just
    // when needed leaves an edit already under way as it is.
    if (PrmFDS->State() != dsEdit && PrmFDS->State() != dsInsert)
        PrmFDS->Edit();
    QString folder = QDir::toNativeSeparators(chosen);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    PrmFDS->FieldByName(field).SetAsString(folder);
}

void TAristaParamForm::OpenSBtnClick()
{
    BrowseInto(QStringLiteral("ZUV_ITEM_PATH"));
}

void TAristaParamForm::SpeedButton1Click()
{
    BrowseInto(QStringLiteral("ZUV_SALES_PATH"));
}

void TAristaParamForm::dxfCheckBox1Click()
{
    // Serves both check boxes. Without it, a change to a box alone would go unnoticed, since no
    // dataset field changes with it.
    SetModified(true);
}
