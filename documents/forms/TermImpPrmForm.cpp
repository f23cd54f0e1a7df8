/*
 * Lets the user edit the TERM_* application settings and the VAT translation rows of source 103 in
 * one window. The parameter record is a single row of constants selected from DUAL, so it stores
 * nothing itself: LoadParams fills its fields from the settings and SaveParams writes them back.
 * The check box is not bound to that record, so loading, saving and marking the window as changed
 * are done for it by hand. The VAT rows are real table rows with SQL of their own, tied to the
 * master source.
 */
#include "TermImpPrmForm.h"

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each call creates a new source owned by the given parent, so two controls never share one
// through this helper.
TDataSource *SourceOf(TDataSet *dataSet, QObject *parent)
{
    auto *source = new TDataSource(parent);
    source->SetDataSet(dataSet);
    return source;
}

} // namespace

TTermImpPrmForm::TTermImpPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , impItCbox(new QCheckBox(tr("Έλεγχος / Εισαγωγή αγνώστων ειδών")))
    , PrefixCBox(new TDBLookupComboBox)
    , PrefOtherEdt(new TDBEdit)
    , ChkFldCBox(new TDBLookupComboBox)
    , CodePageCBox(new TDBLookupComboBox)
    , GlGroupCBox(new TDBLookupComboBox)
    , VatRefFDS(new TFIBDataSet(this))
    , GlGroupFDS(new TFIBDataSet(this))
    , VatGrid(new TFDBGrid)
    , Pages(new QTabWidget(PanData))
    , VatTab(new QWidget)
    , ItemImportBox(new QWidget)
    , m_prefixes(new TLookupDataSet({QStringLiteral("0=-"), QStringLiteral("1=Barcode"),
                                     QStringLiteral("2=") + tr("Κωδ/ση Προμηθευτή")},
                                    this))
    , m_checkFields(new TLookupDataSet({QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδικός"),
                                        QStringLiteral("3=") + tr("Κωδ. Προμηθευτή")},
                                       this))
    , m_codePages(new TLookupDataSet(
          {QStringLiteral("0=928"), QStringLiteral("1=437"), QStringLiteral("2=869"), QStringLiteral("3=851")}, this))
{
    setObjectName(QStringLiteral("TermImpPrmForm"));
    setWindowTitle(tr("Παράμετροι Εισαγωγής Παραστατικών"));
    // The constants only give the record its columns and types; LoadParams overwrites them. They
    // match the defaults used there: 0, empty text, 1, 0 and no group.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(0 AS INTEGER) AS PREFID, CAST('' AS VARCHAR(9)) AS PREFOTHER, "
                                        "CAST(1 AS INTEGER) AS CHKFIELDID, CAST(0 AS INTEGER) AS CPAGE, "
                                        "CAST(NULL AS INTEGER) AS GLID FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("PREFID"), ftInteger);
    PrmFDS->AddField(QStringLiteral("PREFOTHER"), ftString, 9);
    PrmFDS->AddField(QStringLiteral("CHKFIELDID"), ftInteger);
    PrmFDS->AddField(QStringLiteral("CPAGE"), ftInteger).SetRequired(true);
    PrmFDS->AddField(QStringLiteral("GLID"), ftInteger);

    GlGroupFDS->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMGLGROUP ORDER BY IGG_ID"));

    // The terminal VAT translation: a detail of the parameter record, stored with it.
    VatRefFDS->SetName(QStringLiteral("VatRefFDS"));
    // The left join keeps a translation row in the grid even when its VAT_ID has no partner in
    // VAT. The fixed 103 must agree with the value OnNewRecord assigns, otherwise a newly added
    // row would be missing the next time the list is read.
    VatRefFDS->SetSelectSQL(QStringLiteral("SELECT VF.VR_ID, VF.RM_ID, VF.VAT_ID, VF.VR_DATA, V.VAT_CODE, V.VAT_DATA "
                                           "FROM VATREF VF LEFT JOIN VAT V ON V.VAT_ID = VF.VAT_ID "
                                           "WHERE VF.RM_ID = 103 ORDER BY VF.VR_ID"));
    // Insert and update name only columns of VATREF. VAT_CODE and VAT_DATA come from the joined
    // table and are shown but not written.
    VatRefFDS->SetInsertSQL(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VAT_ID, VR_DATA) "
                                           "VALUES (:VR_ID, :RM_ID, :VAT_ID, :VR_DATA)"));
    VatRefFDS->SetModifySQL(QStringLiteral("UPDATE VATREF SET VAT_ID = :VAT_ID, VR_DATA = :VR_DATA "
                                           "WHERE VR_ID = :OLD_VR_ID"));
    VatRefFDS->SetDeleteSQL(QStringLiteral("DELETE FROM VATREF WHERE VR_ID = :OLD_VR_ID"));
    VatRefFDS->AddField(QStringLiteral("VR_ID"), ftInteger).SetVisible(false);
    VatRefFDS->AddField(QStringLiteral("RM_ID"), ftInteger).SetVisible(false);
    VatRefFDS->AddField(QStringLiteral("VAT_ID"), ftInteger).SetVisible(false);
    VatRefFDS->AddField(QStringLiteral("VR_DATA"), ftString, 15);
    auto *vatList = new TFIBDataSet(this);
    vatList->SetSelectSQL(QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT /*FLT1*/ ORDER BY VAT_CODE"));
    TField &vatCode = VatRefFDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    vatCode.SetOrigin(QStringLiteral("VAT_CODE"));
    vatCode.SetLookupDataSet(vatList);
    VatRefFDS->AddField(QStringLiteral("VAT_DATA"), ftFloat).SetReadOnly(true);
    // Both values are filled here because their fields are hidden and the user cannot enter them:
    // the key from the sequence, and the source number that makes the row match the WHERE clause
    // of the select.
    VatRefFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("VR_ID")).SetValue(fb::GeneratorValue(IBTransaction(), QStringLiteral("VATREF_SEQ")));
        row.FieldByName(QStringLiteral("RM_ID")).SetAsInteger(103);
    };
    // The select has no parameter, so the master record does not narrow the rows; the link is
    // there to make them a detail of it.
    VatRefFDS->SetDataSource(&MasterSource());
    VatGrid->SetDataSource(SourceOf(VatRefFDS, this));
    VatGrid->SetColumns({{QStringLiteral("VAT_CODE"), tr("Κωδ.ΦΠΑ"), 70, true},
                         {QStringLiteral("VAT_DATA"), tr("ΦΠΑ %"), 70, true},
                         {QStringLiteral("VR_DATA"), tr("Κωδ.ΦΠΑ BackOffice"), 150, true}});

    // Each box works with two sources: the master record holds the chosen key, and the list source
    // supplies the text shown for it. With PREFID = 1, for example, the box finds Key 1 in
    // m_prefixes and shows "Barcode".
    const auto bindList = [this](TDBLookupComboBox *box, const char *field, TDataSet *list, const char *key,
                                 const char *shown) {
        box->SetDataSource(&MasterSource());
        box->SetDataField(QLatin1String(field));
        box->SetListSource(SourceOf(list, this));
        box->SetKeyField(QLatin1String(key));
        box->SetListField(QLatin1String(shown));
    };
    bindList(PrefixCBox, "PREFID", m_prefixes, "Key", "Value");
    bindList(ChkFldCBox, "CHKFIELDID", m_checkFields, "Key", "Value");
    bindList(CodePageCBox, "CPAGE", m_codePages, "Key", "Value");
    bindList(GlGroupCBox, "GLID", GlGroupFDS, "IGG_ID", "IGG_DESC");
    PrefOtherEdt->SetDataSource(&MasterSource());
    PrefOtherEdt->SetDataField(QStringLiteral("PREFOTHER"));
    // The limit equals the field size and the VARCHAR(9) in the select; change all three together.
    PrefOtherEdt->setMaxLength(9);

    auto *general = new QWidget;
    auto *layoutGeneral = new QVBoxLayout(general);
    // The check box stays outside ItemImportBox, since disabling that box would otherwise leave no
    // way to switch the settings on again.
    layoutGeneral->addWidget(impItCbox);
    // The unknown-item settings in a box of their own: disabling it keeps the data
    // controls' own state (they follow the record) and their values.
    auto *itemForm = new QFormLayout(ItemImportBox);
    itemForm->setContentsMargins(0, 0, 0, 0);
    itemForm->addRow(tr("Σύνθεση κωδικού"), PrefixCBox);
    itemForm->addRow(tr("Πρόθεμα κωδικού"), PrefOtherEdt);
    itemForm->addRow(tr("Έλεγχος αγν. ειδών με"), ChkFldCBox);
    itemForm->addRow(tr("Κωδικοσελίδα"), CodePageCBox);
    layoutGeneral->addWidget(ItemImportBox);
    auto *groupForm = new QFormLayout;
    groupForm->addRow(tr("Προτεινόμενη Λογιστική Ομάδα"), GlGroupCBox);
    layoutGeneral->addLayout(groupForm);
    layoutGeneral->addStretch();
    Pages->addTab(general, tr("Γενικά"));
    auto *vatLayout = new QVBoxLayout(VatTab);
    vatLayout->addWidget(VatGrid);
    Pages->addTab(VatTab, tr("Αντιστοίχιση ΦΠΑ"));
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);
    // The clicked signal comes only from user action, not from setChecked, so LoadParams can set
    // the box without marking the window as changed.
    connect(impItCbox, &QCheckBox::clicked, this, &TTermImpPrmForm::impItCboxClick);
    resize(520, 340);
}

TTermImpPrmForm::~TTermImpPrmForm() = default;

void TTermImpPrmForm::LoadParams()
{
    // The group list is opened on the first load and kept open, so later loads do not read it
    // again.
    if (!GlGroupFDS->Active())
        GlGroupFDS->Open();
    PrmFDS->FieldByName(QStringLiteral("PREFID")).SetAsInteger(GetAppInfoInt(QStringLiteral("TERM_ITCODE_PREFIX"), 0));
    PrmFDS->FieldByName(QStringLiteral("PREFOTHER"))
        .SetAsString(GetAppInfoValue(QStringLiteral("TERM_ITCODE_PREFIX_OTHER"), QString()));
    PrmFDS->FieldByName(QStringLiteral("CHKFIELDID")).SetAsInteger(GetAppInfoInt(QStringLiteral("TERM_CHKFIELD"), 1));
    PrmFDS->FieldByName(QStringLiteral("CPAGE")).SetAsInteger(GetAppInfoInt(QStringLiteral("TERM_IMPDOCCODEPAGE"), 0));
    // A setting that was never stored reads as -1 and leaves GLID null; a stored 7 puts 7 in the
    // field.
    const int glGroup = GetAppInfoInt(QStringLiteral("TERM_GLGROUP"), -1);
    TField &glField = PrmFDS->FieldByName(QStringLiteral("GLID"));
    // None chosen (0 or -1) shows no group.
    if (glGroup == 0 || glGroup == -1)
        glField.Clear();
    else
        glField.SetAsInteger(glGroup);
    impItCbox->setChecked(FlagValue(GetAppInfoValue(QStringLiteral("TERM_IMPORT_ITEM"), QStringLiteral("F"))));
    // Called explicitly because setChecked does not trigger the click handler.
    EnableItemImportControls();
}

// The settings of the disabled box are written too, so switching the item import off does not lose
// them.
void TTermImpPrmForm::SaveParams()
{
    SetAppInfoValue(QStringLiteral("TERM_IMPORT_ITEM"), QString(FlagChar(impItCbox->isChecked(), u'F')));
    SetAppInfoInt(QStringLiteral("TERM_ITCODE_PREFIX"), PrmFDS->FieldByName(QStringLiteral("PREFID")).AsInteger());
    SetAppInfoValue(QStringLiteral("TERM_ITCODE_PREFIX_OTHER"),
                    PrmFDS->FieldByName(QStringLiteral("PREFOTHER")).AsString());
    SetAppInfoInt(QStringLiteral("TERM_CHKFIELD"), PrmFDS->FieldByName(QStringLiteral("CHKFIELDID")).AsInteger());
    SetAppInfoInt(QStringLiteral("TERM_IMPDOCCODEPAGE"), PrmFDS->FieldByName(QStringLiteral("CPAGE")).AsInteger());
    const TField &glField = PrmFDS->FieldByName(QStringLiteral("GLID"));
    // A null group is stored as -1, so a setting loaded as 0 comes back as -1 after saving.
    SetAppInfoInt(QStringLiteral("TERM_GLGROUP"), glField.IsNull() ? -1 : glField.AsInteger());
}

// The check box is no field of the record, so a click has to report the change itself.
void TTermImpPrmForm::impItCboxClick()
{
    SetModified(true);
    EnableItemImportControls();
}

void TTermImpPrmForm::EnableItemImportControls()
{
    const bool on = impItCbox->isChecked();
    ItemImportBox->setEnabled(on);
    // The tab is looked up by its widget, so reordering the tabs does not matter. Hiding it leaves
    // the VAT rows untouched.
    Pages->setTabVisible(Pages->indexOf(VatTab), on);
}

void RegisterTermImpPrmForm(TFormRegistry &registry)
{
    // Every call of the factory returns a new window without a parent.
    registry.Register(QStringLiteral("TTermImpPrmForm"), [] { return new TTermImpPrmForm; });
}
