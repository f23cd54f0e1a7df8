/*
 * Holds four windows for the accounting settings and registers them together with the export
 * window. Two parameter windows move values to and from the stored settings through LoadParams and
 * SaveParams; one keeps them in plain widgets, the other in dataset fields. Two table windows edit
 * through DataTable and MasterGrid. The VAT window shows a union of two column sets, so it fills
 * in missing VATGLREF rows in FormCreate and writes each edited row back through its own update
 * handler.
 */
#include "GlSettingsForms.h"

#include "GlExportFiles.h"
#include "GlPrnFrm.h"

#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/AppInfo.h>
#include <core/data/EAbort.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// These two accounts replace a missing or empty stored value in TAccountGLPrmForm::LoadParams.
const QString DefaultCustomerAccount = QStringLiteral("30-00-0000");
const QString DefaultSupplierAccount = QStringLiteral("50-00-0000");

// Paints a VAT row's cells by its rate set: K rows light green, N rows light blue.
class TRateSetDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the brush from the model, so the row colour has to be set after it.
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 0 must stay TYP, the first column TVatGLReference gives to MasterGrid; it decides
        // the colour of every cell in the row. A value other than N, an empty one too, is painted
        // as K.
        const QString set = index.sibling(index.row(), 0).data().toString();
        option->backgroundBrush = set == u"N" ? QColor(0xF0, 0xF8, 0xFF) : QColor(0xF2, 0xFF, 0xF2);
    }
};

} // namespace

TGeneralGLPrmForm::TGeneralGLPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , FileNameEdit(new QLineEdit(PanData))
    , AccFileNameEdit(new QLineEdit(PanData))
    , SpeedButton1(new QPushButton(QStringLiteral("..."), PanData))
    , SpeedButton2(new QPushButton(QStringLiteral("..."), PanData))
    , OverallCBox(new QCheckBox(tr("Υπολογισμός ΦΠΑ από το σύνολο"), PanData))
{
    setObjectName(QStringLiteral("GeneralGLPrmForm"));
    setWindowTitle(tr("Γενικές Παράμετροι Λογιστικής"));
    // The values of this window live in plain widgets, so the dataset gets just one placeholder
    // column.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS D FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("D"), ftInteger);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    AccFileNameEdit->setObjectName(QStringLiteral("AccFileNameEdit"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    OverallCBox->setObjectName(QStringLiteral("OverallCBox"));
    auto *grid = new QGridLayout(PanData);
    grid->addWidget(new QLabel(tr("Προτεινόμενο όνομα αρχείου παραστατικών"), PanData), 0, 0, 1, 2);
    grid->addWidget(FileNameEdit, 1, 0);
    grid->addWidget(SpeedButton1, 1, 1);
    grid->addWidget(new QLabel(tr("Προτεινόμενο όνομα αρχείου συναλλασσόμενων"), PanData), 2, 0, 1, 2);
    grid->addWidget(AccFileNameEdit, 3, 0);
    grid->addWidget(SpeedButton2, 3, 1);
    grid->addWidget(OverallCBox, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(5, 1);
    FileNameEdit->setMinimumWidth(320);

    AskFileName = [this](const QString &current) {
        return QFileDialog::getSaveFileName(this, tr("Αποθήκευση Αρχείου"), current);
    };
    // textChanged also fires when LoadParams sets the text, which is why Changed tests Loading().
    // The check box uses clicked, which setChecked does not emit.
    connect(FileNameEdit, &QLineEdit::textChanged, this, &TGeneralGLPrmForm::Changed);
    connect(AccFileNameEdit, &QLineEdit::textChanged, this, &TGeneralGLPrmForm::Changed);
    connect(OverallCBox, &QCheckBox::clicked, this, &TGeneralGLPrmForm::Changed);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButtonClick(FileNameEdit); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButtonClick(AccFileNameEdit); });
}

void TGeneralGLPrmForm::FormShow()
{
    T_ParamForm::FormShow();
    SetClientSize(QSize(460, 200));
}

void TGeneralGLPrmForm::Changed()
{
    if (!Loading())
        SetModified(true);
}

// A path picked in the dialog goes in through setText, so textChanged carries it to Changed and
// the form counts as modified. An empty answer leaves the edit alone.
void TGeneralGLPrmForm::SpeedButtonClick(QLineEdit *edit)
{
    const QString chosen = AskFileName(edit->text());
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TGeneralGLPrmForm::LoadParams()
{
    // TArticlePrintForm::FormShow reads these three keys too, so a key renamed here and in
    // SaveParams must be renamed there.
    FileNameEdit->setText(GetAppInfoValue(QStringLiteral("SAVEGLDEFFILE"), DefaultGlDocumentsFile()));
    AccFileNameEdit->setText(GetAppInfoValue(QStringLiteral("SAVEACCGLDEFFILE"), DefaultGlPartiesFile()));
    OverallCBox->setChecked(FlagValue(GetAppInfoValue(QStringLiteral("GL_OVERALL"), QStringLiteral("F"))));
}

void TGeneralGLPrmForm::SaveParams()
{
    SetAppInfoValue(QStringLiteral("SAVEGLDEFFILE"), FileNameEdit->text());
    SetAppInfoValue(QStringLiteral("SAVEACCGLDEFFILE"), AccFileNameEdit->text());
    SetAppInfoValue(QStringLiteral("GL_OVERALL"), OverallCBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

TAccountGLPrmForm::TAccountGLPrmForm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("AccountGLPrmForm"));
    setWindowTitle(tr("Παράμετροι Λογιστικής Συναλλασσόμενων"));
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT CAST('' AS VARCHAR(31)) AS CUSTOMERGL, CAST('' AS VARCHAR(31)) AS SUPPLIERGL FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("CUSTOMERGL"), ftString, 31).SetRequired(true);
    PrmFDS->AddField(QStringLiteral("SUPPLIERGL"), ftString, 31).SetRequired(true);
    auto *grid = new QGridLayout(PanData);
    // The edits are bound to the dataset fields by name, so LoadParams and SaveParams work on the
    // fields and leave the edits alone.
    auto *cust = new TDBEdit(PanData, &MasterSource(), QStringLiteral("CUSTOMERGL"), QStringLiteral("CustGl"));
    auto *supp = new TDBEdit(PanData, &MasterSource(), QStringLiteral("SUPPLIERGL"), QStringLiteral("SuppGl"));
    grid->addWidget(new QLabel(tr("Κωδ. Πελάτη"), PanData), 0, 0);
    grid->addWidget(cust, 0, 1);
    grid->addWidget(new QLabel(tr("Κωδ. Προμηθευτή"), PanData), 1, 0);
    grid->addWidget(supp, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    cust->setMinimumWidth(220);
}

void TAccountGLPrmForm::FormShow()
{
    T_ParamForm::FormShow();
    SetClientSize(QSize(420, 160));
}

void TAccountGLPrmForm::LoadParams()
{
    // The fallback is applied twice: GetAppInfoValue gets it for a key that is not stored, and the
    // test after it covers a key stored with an empty value. An empty CUSTOMER_GLACCOUNT thus
    // shows 30-00-0000, and neither required field starts out blank.
    const auto load = [this](const char *column, const char *key, const QString &fallback) {
        QString value = GetAppInfoValue(QLatin1String(key), fallback);
        if (value.isEmpty())
            value = fallback;
        PrmFDS->FieldByName(QLatin1String(column)).SetAsString(value);
    };
    load("CUSTOMERGL", "CUSTOMER_GLACCOUNT", DefaultCustomerAccount);
    load("SUPPLIERGL", "SUPPLIER_GLACCOUNT", DefaultSupplierAccount);
}

void TAccountGLPrmForm::SaveParams()
{
    SetAppInfoValue(QStringLiteral("CUSTOMER_GLACCOUNT"), PrmFDS->FieldByName(QStringLiteral("CUSTOMERGL")).AsString());
    SetAppInfoValue(QStringLiteral("SUPPLIER_GLACCOUNT"), PrmFDS->FieldByName(QStringLiteral("SUPPLIERGL")).AsString());
}

TItemGlGroup::TItemGlGroup(QWidget *parent) : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("ItemGlGroup"));
    setWindowTitle(tr("Παράμετροι Λογιστικής Αποθήκης"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMGLGROUP"));
    // IGG_ID is the key, so the column list names the other three. A further editable column needs
    // an entry here, an AddField call and a grid column; the select picks it up by its asterisk.
    SetTableStatements(*DataTable, QStringLiteral("ITEMGLGROUP"), QStringLiteral("IGG_ID"),
                       {QStringLiteral("IGG_DESC"), QStringLiteral("IGG_GLSALCODE"), QStringLiteral("IGG_GLPURCODE")},
                       QStringLiteral("ITEMGLGROUP_SEQ"));
    DataTable->AddField(QStringLiteral("IGG_ID"), ftInteger).SetReadOnly(true);
    DataTable->AddField(QStringLiteral("IGG_DESC"), ftString, 31);
    DataTable->AddField(QStringLiteral("IGG_GLSALCODE"), ftString, 15);
    DataTable->AddField(QStringLiteral("IGG_GLPURCODE"), ftString, 15);
    DataTable->Loaded();
    MasterGrid->SetColumns({{QStringLiteral("IGG_ID"), tr("Κωδ."), 50, true},
                            {QStringLiteral("IGG_DESC"), tr("Περιγραφή"), 220, true},
                            {QStringLiteral("IGG_GLSALCODE"), tr("Κωδ. Πωλήσεων"), 120, true},
                            {QStringLiteral("IGG_GLPURCODE"), tr("Κωδ. Αγορών"), 120, true}});
}

TVatGLReference::TVatGLReference(QWidget *parent) : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("VatGLReference"));
    setWindowTitle(tr("Παράμετροι Λογιστικής ΦΠΑ"));
    // Each VAT row comes out twice: as K with the plain columns and as N with those ending in 2. A
    // union takes its column names from the first select, so VG_SALE2 arrives as VG_SALE and both
    // halves share one set of fields. The left joins keep a VAT row that has no VATGLREF row.
    // Sorting by columns 1 and 3 puts the K rows before the N rows, each group by VAT_CODE; three
    // VAT rows give six lines.
    DataTable->SetSelectSQL(QStringLiteral(
        "SELECT CAST('K' AS CHAR(1)) AS TYP, V.VAT_ID, V.VAT_CODE, V.VAT_DATA, G.VG_SALE, G.VG_PURCH, G.VG_VATSALE, "
        "G.VG_VATPURCH FROM VAT V LEFT JOIN VATGLREF G ON G.VAT_ID=V.VAT_ID "
        "UNION ALL SELECT CAST('N' AS CHAR(1)), V.VAT_ID, V.VAT_CODE, V.VAT_DATA2, G.VG_SALE2, G.VG_PURCH2, "
        "G.VG_VATSALE2, G.VG_VATPURCH2 FROM VAT V LEFT JOIN VATGLREF G ON G.VAT_ID=V.VAT_ID ORDER BY 1, 3"));
    // A union has no single table to write to. These three statements change no data; edits reach
    // VATGLREF through DataTableUpdateRecord.
    const QString dummy = QStringLiteral("SELECT D FROM DUAL");
    DataTable->SetInsertSQL(dummy);
    DataTable->SetDeleteSQL(dummy);
    DataTable->SetModifySQL(dummy);
    DataTable->AddField(QStringLiteral("TYP"), ftString, 1).SetReadOnly(true);
    // Hidden from the user but needed: DataTableUpdateRecord finds the VATGLREF row by it.
    DataTable->AddField(QStringLiteral("VAT_ID"), ftInteger).SetVisible(false);
    DataTable->AddField(QStringLiteral("VAT_CODE"), ftString, 1).SetReadOnly(true);
    DataTable->AddField(QStringLiteral("VAT_DATA"), ftFloat).SetReadOnly(true);
    for (const char *column : {"VG_SALE", "VG_PURCH", "VG_VATSALE", "VG_VATPURCH"})
        DataTable->AddField(QLatin1String(column), ftString, 15);
    DataTable->FieldByName(QStringLiteral("VAT_DATA")).SetDisplayFormat(QStringLiteral("0.000"));
    DataTable->Loaded();
    // No row can be added: the rows are the VAT rows.
    DataTable->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    DataTable->OnUpdateRecord = [this](const TFIBUpdate &update) { return DataTableUpdateRecord(update); };
    MasterGrid->SetColumns({{QStringLiteral("TYP"), tr("T"), 24, true},
                            {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 40, true},
                            {QStringLiteral("VAT_DATA"), tr("ΦΠΑ%"), 70, true},
                            {QStringLiteral("VG_SALE"), tr("Κωδ. Πωλήσεων"), 110, true},
                            {QStringLiteral("VG_PURCH"), tr("Κωδ. Αγορών"), 110, true},
                            {QStringLiteral("VG_VATSALE"), tr("Κωδ. ΦΠΑ Πωλ"), 110, true},
                            {QStringLiteral("VG_VATPURCH"), tr("Κωδ. ΦΠΑ Αγ"), 110, true}});
    // A view does not own its delegate, so the grid is made its parent and deletes it.
    MasterGrid->setItemDelegate(new TRateSetDelegate(MasterGrid));
}

void TVatGLReference::FormCreate()
{
    // Gives the VAT rows their VATGLREF rows before the base class goes on. DataTableUpdateRecord
    // runs UPDATE statements, which would match nothing for a VAT row without one, and the typed
    // accounts would be lost. NOT EXISTS keeps a second opening from inserting duplicates.
    fb::Query insert(&IBTransaction1(), QStringLiteral(
        "INSERT INTO VATGLREF (VAT_ID) SELECT V.VAT_ID FROM VAT V WHERE NOT EXISTS "
        "(SELECT 1 FROM VATGLREF G WHERE G.VAT_ID=V.VAT_ID)"));
    insert.execute();
    IBTransaction1().commitRetaining();
    T_AuxForm::FormCreate();
}

TUpdateAction TVatGLReference::DataTableUpdateRecord(const TFIBUpdate &update)
{
    // An insert or delete is answered as applied without a statement being run.
    if (update.Kind() != ukModify)
        return TUpdateAction::Applied;
    // Builds the update for one rate set: suffix picks the columns, and set is compared with the
    // row's own TYP inside the WHERE. A row of the other set therefore matches nothing and the
    // count comes back 0.
    const auto run = [&](const char *suffix, const char *set) {
        fb::Query query(&IBTransaction1(), QStringLiteral(
            "UPDATE VATGLREF SET VG_SALE%1=:VG_SALE, VG_PURCH%1=:VG_PURCH, VG_VATSALE%1=:VG_VATSALE, "
            "VG_VATPURCH%1=:VG_VATPURCH WHERE VAT_ID=:VAT_ID AND :TYP='%2'").arg(QLatin1String(suffix), QLatin1String(set)));
        for (const char *name : {"VG_SALE", "VG_PURCH", "VG_VATSALE", "VG_VATPURCH", "VAT_ID", "TYP"})
            query.setParam(QLatin1String(name), update.Value(QLatin1String(name)));
        query.execute();
        return query.rowsAffected();
    };
    // The count tells which set the row belongs to. A K row is updated by the first statement,
    // count 1, and the second is not run. An N row fails 'N'='K' in the first, count 0, and the
    // second writes VG_SALE2, VG_PURCH2, VG_VATSALE2 and VG_VATPURCH2.
    if (run("", "K") == 0)
        run("2", "N");
    return TUpdateAction::Applied;
}

void RegisterGlForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TGeneralGLPrmForm"), [] { return new TGeneralGLPrmForm; });
    registry.Register(QStringLiteral("TAccountGLPrmForm"), [] { return new TAccountGLPrmForm; });
    registry.Register(QStringLiteral("TItemGlGroup"), [] { return new TItemGlGroup; });
    registry.Register(QStringLiteral("TVatGLReference"), [] { return new TVatGLReference; });
    RegisterArticlePrintForm(registry);
}
