/*
 * Edits the ordering profiles, the rows of ORDERPARAM, on three tabs for general data, item file
 * import and order export. The constructor declares datasets and fields first, then builds the
 * widgets bound to them, and last hooks field changes and clicks to the methods that show or hide
 * rows. The three check boxes are not bound to data: LoadParams() copies their flags out of the
 * row and SaveParams() writes them back. The Apply methods read the modes of the current row, so
 * they run both when a profile is loaded and when a mode changes.
 */
#include "OrderParamForm.h"

#include "OrderingControls.h"

#include <partners/ordering/OkMarketsMode.h>
#include <partners/ordering/OrderFiles.h>

#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/numbers/NumberText.h>
#include <core/settings/AppSettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orderparamform {
namespace {

// Indexed by the position picked in PlaceholderBox, so the order and number of entries must match
// the items added there: position 0, <Ημερομηνία>, gives :DATE and position 3, <Κατάστημα>, gives
// :COMPANY.
const char *const Placeholders[] = {":DATE", ":TIME", ":SHOPNO", ":COMPANY", ":SN", ":AFM"};

// The columns of ORDERPARAM itself, handed to SetTableStatements() apart from the key ORP_ID.
// ACC_CODE and ACC_NAME are left out because they come from the joined ACCOUNT table. A new
// profile column has to be added here as well as among the fields. Note the prefix of
// ORD_EXPFILETYPE, which differs from the rest.
QStringList ProfileColumns()
{
    return {QStringLiteral("ORP_CODE"),        QStringLiteral("ORP_DESC"),           QStringLiteral("ACC_ID"),
            QStringLiteral("ORP_AUTO"),        QStringLiteral("ORP_NUMBER"),         QStringLiteral("ORP_IMPMODE"),
            QStringLiteral("ORP_IMPFTPID"),    QStringLiteral("ORP_IMPFOLDER"),      QStringLiteral("ORP_IMPFILE"),
            QStringLiteral("ORP_IMPCODEPAGE"), QStringLiteral("ORP_IMPSEPINDEX"),    QStringLiteral("ORP_IMPSEPCHAR"),
            QStringLiteral("ORP_EXPMODE"),     QStringLiteral("ORP_EXPFTPID"),       QStringLiteral("ORP_EXPFOLDER"),
            QStringLiteral("ORP_EXPSEPINDEX"), QStringLiteral("ORP_EXPSEPCHAR"),     QStringLiteral("ORP_EXPEMAILSEND"),
            QStringLiteral("ORP_EXPEMAILSHOW"), QStringLiteral("ORP_EXPEMAILSUBJECT"),
            QStringLiteral("ORP_EXPEMAILRECEIVER"), QStringLiteral("ORD_EXPFILETYPE"), QStringLiteral("ORP_EXPFILE")};
}

// Makes an edit bound to one field of the source. It has no parent yet; the layout it is added to
// gives it one. A maxLength of 0 leaves the length of the edit alone, as for the integer
// ORP_NUMBER.
TDBEdit *Edit(TDataSource *source, const char *field, int maxLength)
{
    auto *edit = new TDBEdit(nullptr, source, QLatin1String(field), QLatin1String(field));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

} // namespace
} // namespace orderparamform

// The order of the steps matters: fields are added before anything looks them up by name, and the
// master source gets its dataset before the widgets are bound to it. The lookup lists are filled
// but not opened here; FormCreate() opens them.
TOrderParamForm::TOrderParamForm(QWidget *parent)
    : T_DualParamForm(parent)
    , OrderParamFDS(new TFIBDataSet(this))
    , SupplierFDS(new TFIBDataSet(this))
    , FtpFDS(new TFIBDataSet(this))
    , Pages(new QTabWidget)
    , AutoBox(new QCheckBox(tr("Αυτόματη αρίθμηση")))
    , EmailSendBox(new QCheckBox(tr("Αποστολή Email")))
    , EmailShowBox(new QCheckBox(tr("Προεπισκόπηση Email")))
    , PlaceholderBox(new QComboBox)
    , PreviewLabel(new QLabel)
    , m_import(new QFormLayout)
    , m_export(new QFormLayout)
    , m_fileTypes(new TLookupDataSet({QStringLiteral("0=") + tr("Αρχείο Text"), QStringLiteral("1=") + tr("Αρχείο Excel")},
                                     this))
{
    using namespace orderparamform;
    setObjectName(QStringLiteral("OrderParamForm"));
    setWindowTitle(tr("Παράμετροι Παραγγελιών"));

    for (TFIBDataSet *dataSet : {OrderParamFDS, SupplierFDS, FtpFDS})
        dataSet->SetTransaction(&IBTransaction());
    OrderParamFDS->setObjectName(QStringLiteral("OrderParamFDS"));
    // The outer join keeps profiles that have no supplier. The ACC_TYPE test belongs to the join
    // condition for the same reason: in a WHERE clause it would drop those profiles, since their
    // joined columns are null. From ACCOUNT just the code and name are selected, so ACC_ID appears
    // once, as the profile's own.
    OrderParamFDS->SetSelectSQL(QStringLiteral(
        "SELECT O.*, ACC.ACC_CODE, ACC.ACC_NAME FROM ORDERPARAM O "
        "LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID = O.ACC_ID AND ACC.ACC_TYPE = 1 /*FLT1*/ ORDER BY /*ORD1*/ O.ORP_CODE"));
    SetTableStatements(*OrderParamFDS, QStringLiteral("ORDERPARAM"), QStringLiteral("ORP_ID"), ProfileColumns(),
                       QStringLiteral("ORDERPARAM_SEQ"));
    TFIBDataSet &profile = *OrderParamFDS;
    profile.AddField(QStringLiteral("ORP_ID"), ftInteger).SetVisible(false);
    profile.AddField(QStringLiteral("ORP_CODE"), ftString, 15).SetRequired(true);
    profile.FieldByName(QStringLiteral("ORP_CODE")).SetDisplayLabel(tr("Κωδικός"));
    profile.FieldByName(QStringLiteral("ORP_CODE")).SetOrigin(QStringLiteral("O.ORP_CODE"));
    profile.AddField(QStringLiteral("ORP_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    profile.FieldByName(QStringLiteral("ORP_DESC")).SetOrigin(QStringLiteral("O.ORP_DESC"));
    profile.AddField(QStringLiteral("ACC_ID"), ftInteger);
    profile.AddField(QStringLiteral("ORP_AUTO"), ftString, 1);
    // The format has six zeros, so 42 is displayed as 000042 while the stored value stays a plain
    // integer.
    profile.AddField(QStringLiteral("ORP_NUMBER"), ftInteger).SetDisplayFormat(QStringLiteral("000000"));
    for (const char *name : {"ORP_IMPMODE", "ORP_IMPFTPID", "ORP_IMPCODEPAGE", "ORP_IMPSEPINDEX", "ORP_EXPMODE",
                             "ORP_EXPFTPID", "ORP_EXPSEPINDEX", "ORD_EXPFILETYPE"})
        profile.AddField(QLatin1String(name), ftInteger);
    for (const char *name : {"ORP_IMPFOLDER", "ORP_IMPFILE", "ORP_EXPFOLDER", "ORP_EXPEMAILSUBJECT",
                             "ORP_EXPEMAILRECEIVER", "ORP_EXPFILE"})
        profile.AddField(QLatin1String(name), ftString, 64);
    // One character each: a separator typed by the user, or a flag kept as "T" or "F".
    for (const char *name : {"ORP_IMPSEPCHAR", "ORP_EXPSEPCHAR", "ORP_EXPEMAILSEND", "ORP_EXPEMAILSHOW"})
        profile.AddField(QLatin1String(name), ftString, 1);

    // The supplier by code or name among the supplier accounts.
    SupplierFDS->SetName(QStringLiteral("SupplierFDS"));
    // Uses the same account type as the join of the profile query, so a supplier chosen from this
    // list is also found when the profile is read again.
    SupplierFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_ID, ACC.ACC_CODE, ACC.ACC_NAME FROM ACCOUNT ACC "
                                             "WHERE /*FLT1*/ ACC.ACC_TYPE = 1 ORDER BY ACC.ACC_CODE"));
    SupplierFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    SupplierFDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15);
    SupplierFDS->AddField(QStringLiteral("ACC_NAME"), ftString, 39);
    // Code and name are both looked up in SupplierFDS, so the user can find a supplier by either.
    // Neither column is in ProfileColumns(); the profile's own link to the supplier is ACC_ID.
    for (const auto &[name, size, origin] : {std::tuple{"ACC_CODE", 15, "ACC.ACC_CODE"},
                                             std::tuple{"ACC_NAME", 39, "ACC.ACC_NAME"}}) {
        TField &field = profile.AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        field.SetOrigin(QLatin1String(origin));
        field.SetLookupDataSet(SupplierFDS);
    }
    // A new profile starts with automatic numbering on, its counter at 0 and both email flags off.
    // The modes are left unset, so no export destination is assumed until the user chooses one.
    profile.OnNewRecord = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("ORP_NUMBER")).SetAsInteger(0);
        row.FieldByName(QStringLiteral("ORP_AUTO")).SetAsString(QStringLiteral("T"));
        row.FieldByName(QStringLiteral("ORP_EXPEMAILSEND")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("ORP_EXPEMAILSHOW")).SetAsString(QStringLiteral("F"));
    };
    profile.Loaded();
    MasterSource().SetDataSet(OrderParamFDS);
    MasterGrid->SetColumns({{QStringLiteral("ORP_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("ORP_DESC"), tr("Περιγραφή"), 200, true}});

    // One list serves both the import and the export FTP boxes: the profile stores FTP_ID and the
    // user sees FTP_DESC.
    FtpFDS->SetName(QStringLiteral("FtpFDS"));
    FtpFDS->SetSelectSQL(QStringLiteral("SELECT FTP_ID, FTP_DESC FROM FTP ORDER BY FTP_DESC"));
    FtpFDS->AddField(QStringLiteral("FTP_ID"), ftInteger);
    FtpFDS->AddField(QStringLiteral("FTP_DESC"), ftString, 39);

    TDataSource *source = &MasterSource();
    // The number before the equals sign is the key stored in the profile, the text after it is
    // what the user sees. Import and export share the list, and the Apply methods test these keys
    // directly: 0 local, 1 FTP, 2 central.
    auto *modes = new TLookupDataSet({QStringLiteral("0=") + tr("Τοπικά"), QStringLiteral("1=FTP"),
                                      QStringLiteral("2=") + tr("Κεντρικό")},
                                     this);
    // The profile stores the position, not the code page number: choosing 437 stores 1. Reordering
    // the list would change the meaning of saved profiles.
    auto *codePages = new TLookupDataSet(
        {QStringLiteral("0=928"), QStringLiteral("1=437"), QStringLiteral("2=869"), QStringLiteral("3=851")}, this);
    // Key 4 is the one that needs a character typed by the user; ApplySeparatorVisibility()
    // compares with it. Keys 0 to 3 already name their separator.
    const QStringList separatorLines{QStringLiteral("0=") + tr("Χαρακτήρας (Space)"),
                                     QStringLiteral("1=") + tr("Χαρακτήρας (Tab)"),
                                     QStringLiteral("2=") + tr("Χαρακτήρας (;)"),
                                     QStringLiteral("3=") + tr("Χαρακτήρας (,)"), QStringLiteral("4=") + tr("Άλλο")};
    auto *separators = new TLookupDataSet(separatorLines, this);
    ImpModeBox = OrderingListBox(source, "ORP_IMPMODE", modes, "Key", "Value", this);
    ImpCodePageBox = OrderingListBox(source, "ORP_IMPCODEPAGE", codePages, "Key", "Value", this);
    ImpSepBox = OrderingListBox(source, "ORP_IMPSEPINDEX", separators, "Key", "Value", this);
    ImpFtpBox = OrderingListBox(source, "ORP_IMPFTPID", FtpFDS, "FTP_ID", "FTP_DESC", this);
    ExpModeBox = OrderingListBox(source, "ORP_EXPMODE", modes, "Key", "Value", this);
    ExpFileTypeBox = OrderingListBox(source, "ORD_EXPFILETYPE", m_fileTypes, "Key", "Value", this);
    ExpSepBox = OrderingListBox(source, "ORP_EXPSEPINDEX", separators, "Key", "Value", this);
    ExpFtpBox = OrderingListBox(source, "ORP_EXPFTPID", FtpFDS, "FTP_ID", "FTP_DESC", this);
    ImpSepEdit = Edit(source, "ORP_IMPSEPCHAR", 1);
    ExpSepEdit = Edit(source, "ORP_EXPSEPCHAR", 1);
    ExpFileEdit = Edit(source, "ORP_EXPFILE", 64);
    m_impFile = Edit(source, "ORP_IMPFILE", 64);
    m_impFolder = Edit(source, "ORP_IMPFOLDER", 64);
    m_expFolder = Edit(source, "ORP_EXPFOLDER", 64);
    m_subject = Edit(source, "ORP_EXPEMAILSUBJECT", 64);
    m_receiver = Edit(source, "ORP_EXPEMAILRECEIVER", 64);
    PlaceholderBox->setObjectName(QStringLiteral("PlaceholderBox"));
    PlaceholderBox->addItems({tr("<Ημερομηνία>"), tr("<Ώρα>"), tr("<Αρ. Καταστήματος>"), tr("<Κατάστημα>"),
                              tr("<Serial Number>"), tr("<Α.Φ.Μ.>")});
    // Nothing is selected at rest, because the box is not bound to a field: it acts as a menu that
    // appends to the file name.
    PlaceholderBox->setCurrentIndex(-1);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    PreviewLabel->setFrameShape(QFrame::StyledPanel);
    PreviewLabel->setMinimumWidth(260);

    auto *general = new QWidget;
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Κωδικός"), Edit(source, "ORP_CODE", 15));
    generalForm->addRow(tr("Περιγραφή"), Edit(source, "ORP_DESC", 39));
    auto *supplier = new QHBoxLayout;
    TDBEdit *supplierCode = Edit(source, "ACC_CODE", 15);
    TDBEdit *supplierName = Edit(source, "ACC_NAME", 39);
    supplier->addWidget(supplierCode, 1);
    supplier->addWidget(supplierName, 2);
    generalForm->addRow(tr("Προμηθευτής"), supplier);
    generalForm->addRow(QString(), AutoBox);
    generalForm->addRow(tr("Αριθμός"), Edit(source, "ORP_NUMBER", 0));

    auto *importPage = new QWidget;
    auto *importGroup = new QGroupBox(tr("Παράμετροι εισαγωγής αρχείου ειδών"));
    // The layout is installed on the group while still empty, so each field added below becomes a
    // child of the group and is destroyed with it.
    importGroup->setLayout(m_import);
    m_import->addRow(tr("Επιλογή"), ImpModeBox);
    m_import->addRow(tr("Όνομα Αρχείου"), m_impFile);
    m_import->addRow(tr("Κωδικοσελίδα"), ImpCodePageBox);
    m_import->addRow(tr("Φάκελος"), m_impFolder);
    m_import->addRow(tr("Διαχωρ. στηλών"), ImpSepBox);
    m_import->addRow(QString(), ImpSepEdit);
    m_import->addRow(tr("Επιλογή FTP"), ImpFtpBox);
    (new QVBoxLayout(importPage))->addWidget(importGroup);

    auto *exportPage = new QWidget;
    auto *exportGroup = new QGroupBox(tr("Παράμετροι εξάγωγης παραγγελίας"));
    exportGroup->setLayout(m_export);
    m_export->addRow(tr("Επιλογή"), ExpModeBox);
    m_export->addRow(tr("Φάκελος"), m_expFolder);
    // The file name and the placeholder box share one row through a nested layout. That row and
    // the preview below it are not touched by ApplyExportMode(), so they stay visible in every
    // export mode.
    auto *fileName = new QHBoxLayout;
    fileName->addWidget(ExpFileEdit, 2);
    fileName->addWidget(PlaceholderBox, 1);
    m_export->addRow(tr("Όνομα αρχείου"), fileName);
    m_export->addRow(QString(), PreviewLabel);
    m_export->addRow(tr("Τύπος Αρχείου"), ExpFileTypeBox);
    m_export->addRow(tr("Διαχωρ. στηλών"), ExpSepBox);
    m_export->addRow(QString(), ExpSepEdit);
    m_export->addRow(tr("Επιλογή FTP"), ExpFtpBox);
    m_export->addRow(QString(), EmailSendBox);
    m_export->addRow(QString(), EmailShowBox);
    m_export->addRow(tr("Θέμα Email"), m_subject);
    m_export->addRow(tr("Παραλήπτης Email"), m_receiver);
    (new QVBoxLayout(exportPage))->addWidget(exportGroup);

    // Each page scrolls on its own, as the export page has many more rows than the others. The
    // resizable setting lets a page follow the width of its tab, and the scroll area takes
    // ownership of the page.
    for (auto [page, title] : {std::pair{general, tr("Στοιχεία")}, std::pair{importPage, tr("Εισαγωγή")},
                               std::pair{exportPage, tr("Εξαγωγή")}}) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        Pages->addTab(scroll, title);
    }
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);

    // The clicked signal comes from the user and not from setChecked(), so LoadParams() can fill
    // the boxes without marking the profile as modified.
    for (QCheckBox *box : {AutoBox, EmailSendBox, EmailShowBox})
        connect(box, &QCheckBox::clicked, this, &TOrderParamForm::BoxClicked);
    // The email rows follow the box at once; its flag reaches the row later, in SaveParams().
    connect(EmailSendBox, &QCheckBox::clicked, this, &TOrderParamForm::ApplyEmailVisibility);
    connect(PlaceholderBox, &QComboBox::activated, this, &TOrderParamForm::AppendPlaceholder);
    // These handlers cover edits within the current profile. Changing to another profile is
    // covered by LoadParams(), which calls the same methods.
    profile.FieldByName(QStringLiteral("ORP_IMPMODE")).OnChange = [this](TField &) { ApplyImportMode(); };
    profile.FieldByName(QStringLiteral("ORP_EXPMODE")).OnChange = [this](TField &) { ApplyExportMode(); };
    for (const char *name : {"ORP_IMPSEPINDEX", "ORP_EXPSEPINDEX"})
        profile.FieldByName(QLatin1String(name)).OnChange = [this](TField &) { ApplySeparatorVisibility(); };
    // The file type decides the extension shown in the preview, so the preview is rebuilt here as
    // well as when the name pattern changes.
    profile.FieldByName(QStringLiteral("ORD_EXPFILETYPE")).OnChange = [this](TField &) {
        ApplySeparatorVisibility();
        RefreshPreview();
    };
    profile.FieldByName(QStringLiteral("ORP_EXPFILE")).OnChange = [this](TField &) { RefreshPreview(); };
    resize(670, 426);
}

TOrderParamForm::~TOrderParamForm() = default;

// Extends and opens the lists before the base class does its own creation work, so they are ready
// by then. The extra file type, stored as 10, is offered just in OK-Markets mode and must be added
// before the list is opened.
void TOrderParamForm::FormCreate()
{
    if (OkMarketsMode())
        m_fileTypes->SetData(m_fileTypes->Data() << QStringLiteral("10=OK-Markets"));
    // Finds the lists through their parent, the form, so a list created with this form as its
    // parent needs no opening of its own. Those already active are left alone.
    for (TLookupDataSet *list : findChildren<TLookupDataSet *>())
        if (!list->Active())
            list->Open();
    FtpFDS->Open();
    T_DualParamForm::FormCreate();
}

// Marks the profile as modified for boxes that are not bound to data and so cannot report a change
// through the dataset. Clicks during loading are ignored.
void TOrderParamForm::BoxClicked()
{
    if (!Loading())
        SetModified(true);
}

// Sets the boxes first, because ApplyExportMode() ends in ApplyEmailVisibility(), which reads
// EmailSendBox. In the reverse order the email rows would follow the previous profile's tick.
void TOrderParamForm::LoadParams()
{
    const TDataSet &row = *OrderParamFDS;
    AutoBox->setChecked(FlagValue(row.FieldByName(QStringLiteral("ORP_AUTO")).AsString()));
    EmailSendBox->setChecked(FlagValue(row.FieldByName(QStringLiteral("ORP_EXPEMAILSEND")).AsString()));
    EmailShowBox->setChecked(FlagValue(row.FieldByName(QStringLiteral("ORP_EXPEMAILSHOW")).AsString()));
    ApplyImportMode();
    ApplyExportMode();
    ApplySeparatorVisibility();
    RefreshPreview();
}

// The reverse of LoadParams() for the three unbound boxes; the other values reach the row through
// their bound widgets. Unlike AppendPlaceholder(), it does not switch the row to edit state, and
// relies on the caller for that.
void TOrderParamForm::SaveParams()
{
    TDataSet &row = *OrderParamFDS;
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    row.FieldByName(QStringLiteral("ORP_AUTO")).SetAsString(flag(AutoBox->isChecked()));
    row.FieldByName(QStringLiteral("ORP_EXPEMAILSEND")).SetAsString(flag(EmailSendBox->isChecked()));
    row.FieldByName(QStringLiteral("ORP_EXPEMAILSHOW")).SetAsString(flag(EmailShowBox->isChecked()));
}

// Shows or hides a whole form row, label included, given a widget in it. When the widget sits in a
// nested layout, its neighbours go with it. A widget found in neither place changes nothing.
void TOrderParamForm::SetRowVisible(QFormLayout *form, QWidget *field, bool visible)
{
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(field, &row, &role);
    // The form knows just the widgets placed directly in it and reports -1 for others.
    // ExpFileEdit, for example, is inside the horizontal layout shared with PlaceholderBox, so the
    // nested layouts have to be searched.
    if (row < 0) {
        // A field inside a row's own layout.
        for (int i = 0; i < form->rowCount(); ++i) {
            // A row may hold a widget or nothing in this role, hence the checks before indexOf().
            // The loop need not stop at a match, since a widget belongs to one row at most.
            QLayoutItem *item = form->itemAt(i, QFormLayout::FieldRole);
            if (item && item->layout() && item->layout()->indexOf(field) >= 0)
                row = i;
        }
    }
    if (row >= 0)
        form->setRowVisible(row, visible);
}

// Shows the import rows that fit the mode. Mode 0 shows file name, code page, folder and
// separator; mode 1 adds the FTP choice; mode 2 hides all five, as no file is described there.
void TOrderParamForm::ApplyImportMode()
{
    const TField &mode = OrderParamFDS->FieldByName(QStringLiteral("ORP_IMPMODE"));
    if (mode.IsNull() || mode.AsInteger() < 0 || mode.AsInteger() > 2)
        return;
    const int value = mode.AsInteger();
    for (QWidget *field : {static_cast<QWidget *>(m_impFile), static_cast<QWidget *>(ImpCodePageBox),
                           static_cast<QWidget *>(m_impFolder), static_cast<QWidget *>(ImpSepBox)})
        SetRowVisible(m_import, field, value != 2);
    SetRowVisible(m_import, ImpFtpBox, value == 1);
    // The row for the typed separator depends on the mode as well as on the separator chosen, so
    // it is worked out again.
    ApplySeparatorVisibility();
}

// Hides every row that depends on the mode and then shows those that apply, so nothing lingers
// from the previous mode. Mode 0 gives folder, file type, separator and the email box; mode 1
// gives the FTP choice in place of the email box; mode 2 or an unset mode gives none of them.
void TOrderParamForm::ApplyExportMode()
{
    const TField &mode = OrderParamFDS->FieldByName(QStringLiteral("ORP_EXPMODE"));
    // An unset mode becomes -1 so that it cannot be taken for 0, the local mode.
    const int value = mode.IsNull() ? -1 : mode.AsInteger();
    for (QWidget *field : {static_cast<QWidget *>(m_expFolder), static_cast<QWidget *>(ExpFileTypeBox),
                           static_cast<QWidget *>(ExpSepBox), static_cast<QWidget *>(ExpSepEdit),
                           static_cast<QWidget *>(ExpFtpBox), static_cast<QWidget *>(EmailSendBox)})
        SetRowVisible(m_export, field, false);
    if (value == 0 || value == 1) {
        for (QWidget *field : {static_cast<QWidget *>(m_expFolder), static_cast<QWidget *>(ExpFileTypeBox),
                               static_cast<QWidget *>(ExpSepBox)})
            SetRowVisible(m_export, field, true);
        // The cast gives both branches of the conditional a common pointer type.
        SetRowVisible(m_export, value == 0 ? static_cast<QWidget *>(EmailSendBox) : ExpFtpBox, true);
    }
    // Both calls must come after the hiding above: the typed separator and the email details
    // depend on further choices, and are decided there.
    ApplySeparatorVisibility();
    ApplyEmailVisibility();
}

// Preview, subject and receiver are shown when the mode is local and sending is ticked. With mode
// 1 they stay hidden even if the box is still ticked from before. The box is read instead of
// ORP_EXPEMAILSEND, because the field is not updated until SaveParams().
void TOrderParamForm::ApplyEmailVisibility()
{
    const TField &mode = OrderParamFDS->FieldByName(QStringLiteral("ORP_EXPMODE"));
    const bool shown = !mode.IsNull() && mode.AsInteger() == 0 && EmailSendBox->isChecked();
    for (QWidget *field : {static_cast<QWidget *>(EmailShowBox), static_cast<QWidget *>(m_subject),
                           static_cast<QWidget *>(m_receiver)})
        SetRowVisible(m_export, field, shown);
}

// Shows the one-character edit when the separator index is 4 and the mode works with a file. An
// unset import mode counts as a file mode, while an unset export mode does not: index 4 with no
// mode chosen shows the import edit and hides the export one.
void TOrderParamForm::ApplySeparatorVisibility()
{
    const TDataSet &row = *OrderParamFDS;
    const TField &importMode = row.FieldByName(QStringLiteral("ORP_IMPMODE"));
    const bool importList = importMode.IsNull() || importMode.AsInteger() != 2;
    SetRowVisible(m_import, ImpSepEdit,
                  importList && row.FieldByName(QStringLiteral("ORP_IMPSEPINDEX")).AsInteger() == 4);
    const TField &exportMode = row.FieldByName(QStringLiteral("ORP_EXPMODE"));
    const bool exportFile = !exportMode.IsNull() && (exportMode.AsInteger() == 0 || exportMode.AsInteger() == 1);
    SetRowVisible(m_export, ExpSepEdit,
                  exportFile && row.FieldByName(QStringLiteral("ORP_EXPSEPINDEX")).AsInteger() == 4);
}

// Adds the chosen placeholder to the end of the file name pattern, wherever the cursor is: "ORD"
// with position 0 becomes "ORD:DATE".
void TOrderParamForm::AppendPlaceholder(int index)
{
    if (index < 0 || index >= int(std::size(orderparamform::Placeholders)))
        return;
    TDataSet &row = *OrderParamFDS;
    if (!row.Active())
        return;
    // A field can be changed only while its row is being edited or inserted. A row already in one
    // of these states is left in it, so pending changes are kept.
    if (row.State() != dsEdit && row.State() != dsInsert)
        row.Edit();
    TField &pattern = row.FieldByName(QStringLiteral("ORP_EXPFILE"));
    pattern.SetAsString(pattern.AsString() + QLatin1String(orderparamform::Placeholders[index]));
    SetModified(true);
    // Returns the box to its resting state. This does not call the method again, since activated
    // is sent for user choices and not for setCurrentIndex().
    PlaceholderBox->setCurrentIndex(-1);
}

// Shows the file name an order would get from the current pattern: placeholders replaced, then the
// extension of the file type. The pattern in the row is not changed. Without an open dataset there
// is no row to read, so the label is emptied.
void TOrderParamForm::RefreshPreview()
{
    const TDataSet &row = *OrderParamFDS;
    if (!row.Active()) {
        PreviewLabel->clear();
        return;
    }
    const QString pattern = row.FieldByName(QStringLiteral("ORP_EXPFILE")).AsString();
    const int type = row.FieldByName(QStringLiteral("ORD_EXPFILETYPE")).AsInteger();
    PreviewLabel->setText(ReplaceFilePlaceholders(pattern) + OrderFileExtension(type));
}
