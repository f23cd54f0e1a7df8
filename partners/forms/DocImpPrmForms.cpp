/*
 * Two settings windows share a base that builds the common controls, the VAT grid and the general
 * page. PrmFDS serves as an editing buffer selected from DUAL: LoadParams fills it and the check
 * boxes from APPINFO, and SaveParams writes them back under each window's own keys. The VAT rows
 * take another path, since VatRefFDS reads and writes VATREF with its own SQL. Each derived
 * constructor must add to PrmFDS the fields the base has already bound its controls to, and place
 * the check-field, code page and ledger group combos, which the base creates but does not lay out.
 */
#include "DocImpPrmForms.h"

#include "OrderingControls.h"

#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace docimpprmforms {
namespace {

// Needed for the VAT grid, which shows its own dataset; the single-value controls are bound to
// MasterSource() instead.
TDataSource *SourceOf(TDataSet *dataSet, QObject *parent)
{
    auto *source = new TDataSource(parent);
    source->SetDataSet(dataSet);
    return source;
}

// The LoadParams methods read this text back through FlagValue, so the two have to agree on the
// characters.
QString Flag(bool on)
{
    return QString(FlagChar(on, u'F'));
}

} // namespace
} // namespace docimpprmforms


// The initializers depend on the member order in the class: m_itemForm is built on ItemImportBox,
// so ItemImportBox has to stay declared before it. The widgets created here without a parent get
// one when they are added to a layout or a tab.
TDocImpPrmBase::TDocImpPrmBase(int vatSource, const QStringList &checkFields, QWidget *parent)
    : T_ParamForm(parent)
    , impItCbox(new QCheckBox(tr("Έλεγχος / Εισαγωγή αγνώστων ειδών")))
    , PrefixCBox(nullptr)
    , PrefOtherEdt(new TDBEdit)
    , ChkFldCBox(nullptr)
    , CodePageCBox(nullptr)
    , GlGroupCBox(nullptr)
    , VatRefFDS(new TFIBDataSet(this))
    , GlGroupFDS(new TFIBDataSet(this))
    , VatGrid(new TFDBGrid)
    , Pages(new QTabWidget(PanData))
    , VatTab(new QWidget)
    , ItemImportBox(new QWidget)
    , m_general(new QWidget)
    , m_itemForm(new QFormLayout(ItemImportBox))
    , m_otherForm(new QFormLayout)
    , m_codePages(new TLookupDataSet(
          {QStringLiteral("0=928"), QStringLiteral("1=437"), QStringLiteral("2=869"), QStringLiteral("3=851")}, this))
{
    setWindowTitle(tr("Παράμετροι Εισαγωγής Παραστατικών"));
    // Each entry is "key=text", and the key is what reaches APPINFO. Only the text goes through
    // tr(), so a translation cannot change the stored number.
    auto *prefixes = new TLookupDataSet(
        {QStringLiteral("0=-"), QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδ/ση Προμηθευτή")}, this);
    auto *checks = new TLookupDataSet(checkFields, this);
    GlGroupFDS->SetSelectSQL(QStringLiteral("SELECT IGG_ID, IGG_DESC FROM ITEMGLGROUP ORDER BY IGG_ID"));
    GlGroupFDS->AddField(QStringLiteral("IGG_ID"), ftInteger);
    GlGroupFDS->AddField(QStringLiteral("IGG_DESC"), ftString, 50);

    VatRefFDS->SetName(QStringLiteral("VatRefFDS"));
    // The LEFT JOIN keeps a mapping row in the grid even when its VAT_ID matches no VAT row;
    // VAT_CODE and VAT_DATA are then null. The source is written into the text, so the window with
    // 100 never lists the rows of 102.
    VatRefFDS->SetSelectSQL(QStringLiteral("SELECT VF.VR_ID, VF.RM_ID, VF.VAT_ID, VF.VR_DATA, V.VAT_CODE, V.VAT_DATA "
                                           "FROM VATREF VF LEFT JOIN VAT V ON V.VAT_ID = VF.VAT_ID "
                                           "WHERE VF.RM_ID = %1 ORDER BY VF.VR_ID")
                                .arg(vatSource));
    // Only the four VATREF columns are written. VAT_CODE and VAT_DATA come from the join and have
    // no place in these statements.
    VatRefFDS->SetInsertSQL(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VAT_ID, VR_DATA) "
                                           "VALUES (:VR_ID, :RM_ID, :VAT_ID, :VR_DATA)"));
    // The row is found by the key it had when read, and RM_ID is left out, so an edit cannot move
    // a row to another source.
    VatRefFDS->SetModifySQL(QStringLiteral("UPDATE VATREF SET VAT_ID = :VAT_ID, VR_DATA = :VR_DATA "
                                           "WHERE VR_ID = :OLD_VR_ID"));
    VatRefFDS->SetDeleteSQL(QStringLiteral("DELETE FROM VATREF WHERE VR_ID = :OLD_VR_ID"));
    // Hidden from the user but still needed as fields, because the insert and update statements
    // take their parameters from these names.
    for (const char *name : {"VR_ID", "RM_ID", "VAT_ID"})
        VatRefFDS->AddField(QLatin1String(name), ftInteger).SetVisible(false);
    VatRefFDS->AddField(QStringLiteral("VR_DATA"), ftString, 15);
    auto *vatList = new TFIBDataSet(this);
    vatList->SetSelectSQL(QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT /*FLT1*/ ORDER BY VAT_CODE"));
    TField &vatCode = VatRefFDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    vatCode.SetOrigin(QStringLiteral("VAT_CODE"));
    vatCode.SetLookupDataSet(vatList);
    // Read-only because the percentage belongs to the VAT table and none of the statements above
    // would store a change to it.
    VatRefFDS->AddField(QStringLiteral("VAT_DATA"), ftFloat).SetReadOnly(true);
    // Without RM_ID a new row would not match the select's WHERE and would be missing at the next
    // opening. vatSource is captured by value because the handler runs after the constructor has
    // returned.
    VatRefFDS->OnNewRecord = [this, vatSource](TDataSet &row) {
        row.FieldByName(QStringLiteral("VR_ID")).SetValue(fb::GeneratorValue(IBTransaction(), QStringLiteral("VATREF_SEQ")));
        row.FieldByName(QStringLiteral("RM_ID")).SetAsInteger(vatSource);
    };
    // Ties the VAT rows to the form's record as a detail. The select takes no parameter from the
    // master, as RM_ID is already fixed in its text.
    VatRefFDS->SetDataSource(&MasterSource());
    VatGrid->SetDataSource(docimpprmforms::SourceOf(VatRefFDS, this));
    VatGrid->SetColumns({{QStringLiteral("VAT_CODE"), tr("Κωδ.ΦΠΑ"), 70, true},
                         {QStringLiteral("VAT_DATA"), tr("ΦΠΑ %"), 70, true},
                         {QStringLiteral("VR_DATA"), tr("Κωδ.ΦΠΑ BackOffice"), 150, true}});

    TDataSource *source = &MasterSource();
    // PREFID, CHKFIELDID, CPAGE and GLID are bound by name here, before the derived constructor
    // adds them to PrmFDS. Renaming one means changing both derived selects and field lists as
    // well.
    PrefixCBox = OrderingListBox(source, "PREFID", prefixes, "Key", "Value", this);
    ChkFldCBox = OrderingListBox(source, "CHKFIELDID", checks, "Key", "Value", this);
    CodePageCBox = OrderingListBox(source, "CPAGE", m_codePages, "Key", "Value", this);
    GlGroupCBox = OrderingListBox(source, "GLID", GlGroupFDS, "IGG_ID", "IGG_DESC", this);
    PrefOtherEdt->SetDataSource(source);
    PrefOtherEdt->SetDataField(QStringLiteral("PREFOTHER"));
    // Matches the VARCHAR(9) and the field size of PREFOTHER in both derived buffers; the three
    // have to change together.
    PrefOtherEdt->setMaxLength(9);

    auto *layoutGeneral = new QVBoxLayout(m_general);
    // The check box stays outside ItemImportBox. Inside it, switching the box off would disable
    // the check box too, and it could not be switched on again.
    layoutGeneral->addWidget(impItCbox);
    m_itemForm->setContentsMargins(0, 0, 0, 0);
    m_itemForm->addRow(tr("Σύνθεση κωδικού"), PrefixCBox);
    m_itemForm->addRow(tr("Πρόθεμα κωδικού"), PrefOtherEdt);
    layoutGeneral->addWidget(ItemImportBox);
    // Rows added through OtherForm() lie outside ItemImportBox, so they stay editable while item
    // import is off.
    layoutGeneral->addLayout(m_otherForm);
    layoutGeneral->addStretch();
    Pages->addTab(m_general, tr("Γενικά"));
    (new QVBoxLayout(VatTab))->addWidget(VatGrid);
    Pages->addTab(VatTab, tr("Αντιστοίχιση ΦΠΑ"));
    (new QVBoxLayout(PanData))->addWidget(Pages);
    // clicked fires for the user's action but not for setChecked(), so loading the stored value
    // does not mark the form as modified. LoadParams therefore has to call
    // EnableItemImportControls itself.
    connect(impItCbox, &QCheckBox::clicked, this, &TDocImpPrmBase::ItemBoxClick);
}

TDocImpPrmBase::~TDocImpPrmBase() = default;

// Finds the fixed lists through their QObject parent, so a list created without this form above it
// would stay closed and its combo empty. GlGroupFDS, FtpFDS and UnitFDS are opened separately, by
// the methods that need them.
void TDocImpPrmBase::FormCreate()
{
    for (TLookupDataSet *list : findChildren<TLookupDataSet *>())
        if (!list->Active())
            list->Open();
    T_ParamForm::FormCreate();
}

void TDocImpPrmBase::ItemBoxClick()
{
    SetModified(true);
    // The call is virtual: in TDocImpPrmForm it also refreshes the row of the separator edit.
    EnableItemImportControls();
}

void TDocImpPrmBase::EnableItemImportControls()
{
    const bool on = impItCbox->isChecked();
    ItemImportBox->setEnabled(on);
    // The page is hidden, not removed, so indexOf still finds it when the box is ticked again, and
    // the VAT rows are left untouched.
    Pages->setTabVisible(Pages->indexOf(VatTab), on);
}

// Opens the list on first use, then maps the two "no group" values to null, which leaves the combo
// without a choice. For example 0 and -1 clear the field, while 5 is set as 5.
void TDocImpPrmBase::LoadGlGroup(const QString &field, int value)
{
    if (!GlGroupFDS->Active())
        GlGroupFDS->Open();
    TField &glField = PrmFDS->FieldByName(field);
    if (value == 0 || value == -1)
        glField.Clear();
    else
        glField.SetAsInteger(value);
}

// The way back is not symmetric: null is stored as -1, so a stored 0 becomes -1 after a load and a
// save. LoadGlGroup reads both as no group.
int TDocImpPrmBase::StoredGlGroup(const QString &field) const
{
    const TField &glField = PrmFDS->FieldByName(field);
    return glField.IsNull() ? -1 : glField.AsInteger();
}

// Fixes the VATREF source to 100 and offers three check fields, with keys starting at 1;
// LoadParams falls back to 1 when nothing is stored.
TDocImpPrmForm::TDocImpPrmForm(QWidget *parent)
    : TDocImpPrmBase(100,
                     {QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδικός"),
                      QStringLiteral("3=") + tr("Κωδ. Προμηθευτή")},
                     parent)
    , SepCBox(nullptr)
    , SepOtherEdt(new TDBEdit)
    , FtpCBox(nullptr)
    , FtpFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("DocImpPrmForm"));
    // The casts give each buffer column its type, and their lengths match the AddField sizes
    // below. No table stands behind these columns, so a new setting also needs its lines in
    // LoadParams and SaveParams.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(1 AS INTEGER) AS CSID, CAST(0 AS INTEGER) AS PREFID, CAST(1 AS INTEGER) AS CHKFIELDID, "
        "CAST('' AS VARCHAR(9)) AS PREFOTHER, CAST('' AS VARCHAR(1)) AS CSOTHER, CAST(NULL AS INTEGER) AS GLID, "
        "CAST('' AS VARCHAR(64)) AS FTPFOLDER, CAST('' AS VARCHAR(64)) AS FTPFILE, CAST(NULL AS INTEGER) AS FTPID, "
        "CAST(0 AS INTEGER) AS CPAGE FROM DUAL"));
    for (const char *name : {"CSID", "PREFID", "CHKFIELDID", "GLID", "FTPID", "CPAGE"})
        PrmFDS->AddField(QLatin1String(name), ftInteger);
    PrmFDS->AddField(QStringLiteral("PREFOTHER"), ftString, 9);
    PrmFDS->AddField(QStringLiteral("CSOTHER"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("FTPFOLDER"), ftString, 64);
    PrmFDS->AddField(QStringLiteral("FTPFILE"), ftString, 64);
    FtpFDS->SetSelectSQL(QStringLiteral("SELECT FTP_ID, FTP_DESC FROM FTP ORDER BY FTP_DESC"));
    FtpFDS->AddField(QStringLiteral("FTP_ID"), ftInteger);
    FtpFDS->AddField(QStringLiteral("FTP_DESC"), ftString, 39);

    TDataSource *source = &MasterSource();
    // Key 4 is the one ApplySeparatorVisibility tests for; renumbering the list would break both
    // that test and the values already stored in DOCSEP.
    auto *separators = new TLookupDataSet(
        {QStringLiteral("0=") + tr("Χαρακτήρας (Space)"), QStringLiteral("1=") + tr("Χαρακτήρας (Tab)"),
         QStringLiteral("2=") + tr("Χαρακτήρας (;)"), QStringLiteral("3=") + tr("Χαρακτήρας (,)"),
         QStringLiteral("4=") + tr("Άλλο")},
        this);
    SepCBox = OrderingListBox(source, "CSID", separators, "Key", "Value", this);
    FtpCBox = OrderingListBox(source, "FTPID", FtpFDS, "FTP_ID", "FTP_DESC", this);
    SepOtherEdt->SetDataSource(source);
    SepOtherEdt->SetDataField(QStringLiteral("CSOTHER"));
    SepOtherEdt->setMaxLength(1);
    // These rows go into ItemImportBox, so the separator, check field and code page are disabled
    // together with item import.
    ItemForm()->addRow(tr("Διαχωρ. στηλών"), SepCBox);
    ItemForm()->addRow(QString(), SepOtherEdt);
    ItemForm()->addRow(tr("Έλεγχος αγν. ειδών με"), ChkFldCBox);
    ItemForm()->addRow(tr("Κωδικοσελίδα"), CodePageCBox);
    OtherForm()->addRow(tr("Προτεινόμενη Λογιστική Ομάδα"), GlGroupCBox);
    OtherForm()->addRow(tr("Όνομα Αρχείου"), new TDBEdit(nullptr, source, QStringLiteral("FTPFILE"), QStringLiteral("FtpFileEdt")));
    OtherForm()->addRow(tr("Φάκελος"), new TDBEdit(nullptr, source, QStringLiteral("FTPFOLDER"), QStringLiteral("FtpFolderEdt")));
    OtherForm()->addRow(tr("Επιλογή FTP"), FtpCBox);
    // Runs for a choice in the combo and also when LoadParams sets CSID, so the separator edit
    // follows either way.
    PrmFDS->FieldByName(QStringLiteral("CSID")).OnChange = [this](TField &) { ApplySeparatorVisibility(); };
    resize(560, 400);
}

TDocImpPrmForm::~TDocImpPrmForm() = default;

void TDocImpPrmForm::FormCreate()
{
    FtpFDS->Open();
    TDocImpPrmBase::FormCreate();
}

// Copies APPINFO into the buffer row, with a default for each missing key. The check box is set
// after the fields, and the control states are refreshed last because they depend on both.
void TDocImpPrmForm::LoadParams()
{
    TDataSet &row = *PrmFDS;
    const auto setInt = [&row](const char *field, const char *key, int defaultValue) {
        row.FieldByName(QLatin1String(field)).SetAsInteger(GetAppInfoInt(QLatin1String(key), defaultValue));
    };
    const auto setText = [&row](const char *field, const char *key) {
        row.FieldByName(QLatin1String(field)).SetAsString(GetAppInfoValue(QLatin1String(key), QString()));
    };
    setInt("PREFID", "ITCODE_PREFIX", 0);
    setText("PREFOTHER", "ITCODE_PREFIX_OTHER");
    setInt("CSID", "DOCSEP", 1);
    setText("CSOTHER", "DOCSEP_OTHER");
    setInt("CHKFIELDID", "CHKFIELD", 1);
    setInt("CPAGE", "IMPDOCCODEPAGE", 0);
    LoadGlGroup(QStringLiteral("GLID"), GetAppInfoInt(QStringLiteral("IMPGLGROUP"), -1));
    setText("FTPFOLDER", "IMPFTPFOLDER");
    setText("FTPFILE", "IMPFTPFILE");
    const int ftp = GetAppInfoInt(QStringLiteral("IMPFTPID"), -1);
    // Any negative number means no FTP entry. Unlike the ledger group, 0 counts as an id here: -1
    // clears the field, 0 and 7 are kept.
    if (ftp < 0)
        row.FieldByName(QStringLiteral("FTPID")).Clear();
    else
        row.FieldByName(QStringLiteral("FTPID")).SetAsInteger(ftp);
    impItCbox->setChecked(FlagValue(GetAppInfoValue(QStringLiteral("IMPORT_ITEM"), QStringLiteral("F"))));
    EnableItemImportControls();
    ApplySeparatorVisibility();
}

// Writes every key whatever the check box says, so the item settings are kept while import is
// switched off.
void TDocImpPrmForm::SaveParams()
{
    const TDataSet &row = *PrmFDS;
    const auto intOf = [&row](const char *field) { return row.FieldByName(QLatin1String(field)).AsInteger(); };
    const auto textOf = [&row](const char *field) { return row.FieldByName(QLatin1String(field)).AsString(); };
    SetAppInfoValue(QStringLiteral("IMPORT_ITEM"), docimpprmforms::Flag(impItCbox->isChecked()));
    SetAppInfoInt(QStringLiteral("ITCODE_PREFIX"), intOf("PREFID"));
    SetAppInfoValue(QStringLiteral("ITCODE_PREFIX_OTHER"), textOf("PREFOTHER"));
    SetAppInfoInt(QStringLiteral("DOCSEP"), intOf("CSID"));
    SetAppInfoValue(QStringLiteral("DOCSEP_OTHER"), textOf("CSOTHER"));
    SetAppInfoInt(QStringLiteral("CHKFIELD"), intOf("CHKFIELDID"));
    SetAppInfoInt(QStringLiteral("IMPDOCCODEPAGE"), intOf("CPAGE"));
    SetAppInfoInt(QStringLiteral("IMPGLGROUP"), StoredGlGroup(QStringLiteral("GLID")));
    SetAppInfoValue(QStringLiteral("IMPFTPFOLDER"), textOf("FTPFOLDER"));
    SetAppInfoValue(QStringLiteral("IMPFTPFILE"), textOf("FTPFILE"));
    const TField &ftp = row.FieldByName(QStringLiteral("FTPID"));
    // Null goes out as -1, which LoadParams turns back into null.
    SetAppInfoInt(QStringLiteral("IMPFTPID"), ftp.IsNull() ? -1 : ftp.AsInteger());
}

void TDocImpPrmForm::EnableItemImportControls()
{
    TDocImpPrmBase::EnableItemImportControls();
    ApplySeparatorVisibility();
}

// Active() is tested first, so CSID is not read while the buffer is closed; the row is then
// hidden. With CSID 4 the edit appears, with 2 it goes. Hiding does not clear CSOTHER, so a
// character typed earlier is still saved.
void TDocImpPrmForm::ApplySeparatorVisibility()
{
    const bool other = PrmFDS->Active() && PrmFDS->FieldByName(QStringLiteral("CSID")).AsInteger() == 4;
    ItemForm()->setRowVisible(SepOtherEdt, other);
}

// Uses VATREF source 102 and offers no supplier code among the check fields, so only keys 1 and 2
// can be picked.
TMasImpPrmForm::TMasImpPrmForm(QWidget *parent)
    : TDocImpPrmBase(102, {QStringLiteral("1=Barcode"), QStringLiteral("2=") + tr("Κωδικός")}, parent)
    , PluBox(new QCheckBox(tr("Ζυγιζόμενα είδη")))
    , UnitCBox(nullptr)
    , UnitFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("MasImpPrmForm"));
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(0 AS INTEGER) AS PREFID, CAST(1 AS INTEGER) AS CHKFIELDID, CAST('' AS VARCHAR(9)) AS PREFOTHER, "
        "CAST(NULL AS INTEGER) AS SUID, CAST(NULL AS INTEGER) AS GLID, CAST(0 AS INTEGER) AS CPAGE FROM DUAL"));
    for (const char *name : {"PREFID", "CHKFIELDID", "SUID", "GLID", "CPAGE"})
        PrmFDS->AddField(QLatin1String(name), ftInteger);
    PrmFDS->AddField(QStringLiteral("PREFOTHER"), ftString, 9);
    // The units are sorted by SU_CODE although the combo shows SU_DESC, so the list need not look
    // alphabetical.
    UnitFDS->SetSelectSQL(QStringLiteral("SELECT SU_ID, SU_DESC FROM STOCKUNIT ORDER BY SU_CODE"));
    UnitFDS->AddField(QStringLiteral("SU_ID"), ftInteger);
    UnitFDS->AddField(QStringLiteral("SU_DESC"), ftString, 19);
    UnitCBox = OrderingListBox(&MasterSource(), "SUID", UnitFDS, "SU_ID", "SU_DESC", this);
    ItemForm()->addRow(tr("Έλεγχος αγν. ειδών με"), ChkFldCBox);
    ItemForm()->addRow(tr("Κωδικοσελίδα"), CodePageCBox);
    auto *suggested = new QGroupBox(tr("Προτεινόμενες Τιμές"));
    auto *suggestedForm = new QFormLayout(suggested);
    suggestedForm->addRow(tr("Μονάδα Μέτρησης"), UnitCBox);
    suggestedForm->addRow(tr("Λογιστική Ομάδα"), GlGroupCBox);
    OtherForm()->addRow(QString(), PluBox);
    OtherForm()->addRow(suggested);
    // Shares the slot so that a click marks the form as modified. The enabling it repeats depends
    // on impItCbox alone, so this box changes no other control.
    connect(PluBox, &QCheckBox::clicked, this, &TDocImpPrmBase::ItemBoxClick);
    resize(520, 380);
}

TMasImpPrmForm::~TMasImpPrmForm() = default;

// The unit list is opened here, before SUID is set. A negative MAS_STOCKUNIT leaves the unit
// empty, while 0 is taken as an id.
void TMasImpPrmForm::LoadParams()
{
    if (!UnitFDS->Active())
        UnitFDS->Open();
    TDataSet &row = *PrmFDS;
    row.FieldByName(QStringLiteral("PREFID")).SetAsInteger(GetAppInfoInt(QStringLiteral("MAS_ITCODE_PREFIX"), 0));
    row.FieldByName(QStringLiteral("PREFOTHER"))
        .SetAsString(GetAppInfoValue(QStringLiteral("MAS_ITCODE_PREFIX_OTHER"), QString()));
    row.FieldByName(QStringLiteral("CHKFIELDID")).SetAsInteger(GetAppInfoInt(QStringLiteral("MAS_CHKFIELD"), 1));
    row.FieldByName(QStringLiteral("CPAGE")).SetAsInteger(GetAppInfoInt(QStringLiteral("MAS_IMPDOCCODEPAGE"), 0));
    const int unit = GetAppInfoInt(QStringLiteral("MAS_STOCKUNIT"), -1);
    if (unit < 0)
        row.FieldByName(QStringLiteral("SUID")).Clear();
    else
        row.FieldByName(QStringLiteral("SUID")).SetAsInteger(unit);
    LoadGlGroup(QStringLiteral("GLID"), GetAppInfoInt(QStringLiteral("MAS_GLGROUP"), -1));
    impItCbox->setChecked(FlagValue(GetAppInfoValue(QStringLiteral("MAS_IMPORT_ITEM"), QStringLiteral("F"))));
    PluBox->setChecked(FlagValue(GetAppInfoValue(QStringLiteral("MAS_IMPORT_PLUITEM"), QStringLiteral("F"))));
    // Has to follow setChecked(), which does not trigger the click slot.
    EnableItemImportControls();
}

// Mirrors LoadParams key by key; an empty unit or ledger group is stored as -1.
void TMasImpPrmForm::SaveParams()
{
    const TDataSet &row = *PrmFDS;
    SetAppInfoValue(QStringLiteral("MAS_IMPORT_ITEM"), docimpprmforms::Flag(impItCbox->isChecked()));
    SetAppInfoValue(QStringLiteral("MAS_IMPORT_PLUITEM"), docimpprmforms::Flag(PluBox->isChecked()));
    SetAppInfoInt(QStringLiteral("MAS_ITCODE_PREFIX"), row.FieldByName(QStringLiteral("PREFID")).AsInteger());
    SetAppInfoValue(QStringLiteral("MAS_ITCODE_PREFIX_OTHER"), row.FieldByName(QStringLiteral("PREFOTHER")).AsString());
    SetAppInfoInt(QStringLiteral("MAS_CHKFIELD"), row.FieldByName(QStringLiteral("CHKFIELDID")).AsInteger());
    SetAppInfoInt(QStringLiteral("MAS_IMPDOCCODEPAGE"), row.FieldByName(QStringLiteral("CPAGE")).AsInteger());
    const TField &unit = row.FieldByName(QStringLiteral("SUID"));
    SetAppInfoInt(QStringLiteral("MAS_STOCKUNIT"), unit.IsNull() ? -1 : unit.AsInteger());
    SetAppInfoInt(QStringLiteral("MAS_GLGROUP"), StoredGlGroup(QStringLiteral("GLID")));
}
