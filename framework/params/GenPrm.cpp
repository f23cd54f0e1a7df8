/*
 * Edits the general application parameters on four tabs. The constructor creates an in-memory list
 * of computer names, builds the tabs around it and then hooks its events. LoadParams copies a
 * TGeneralParams into the controls; SaveParams gathers it back through Edited, adds the computer
 * names and passes it to SaveGeneralParams. User edits lead to SetModified by way of Changed for
 * the plain controls and PcListChanged for the list, and both hold back while Loading() is true.
 */
#include "GenPrm.h"

#include "GeneralParams.h"
#include "GridAppend.h"

#include <core/datacontrols/dateedit.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The spin box clamps what it is given: a stored 8 shows as 6, and 6 is what the next save writes.
QSpinBox *decimalsEdit(QWidget *parent)
{
    auto *edit = new QSpinBox(parent);
    edit->setRange(0, 6);
    return edit;
}

} // namespace

TGenPrmForm::TGenPrmForm(QWidget *parent) : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("GenPrmForm"));
    setWindowTitle(tr("Παράμετροι Εφαρμογής"));
    // The list and its source must exist before BuildPages, which binds the grid to PCSource and
    // hands PCFDS to InstallGridAppend.
    PCFDS = new TdxMemData(this);
    PCFDS->setObjectName(QStringLiteral("PCFDS"));
    PCFDS->SetTag(-1);
    PCFDS->AddField(QStringLiteral("PC"), ftString, 63).SetDisplayLabel(tr("Υπολογιστής"));
    PCSource = new TDataSource(this);
    PCSource->SetDataSet(PCFDS);
    BuildPages();
    // All three events go to the same check, which compares the names themselves, so it does no
    // harm when one edit raises more than one of them.
    PCSource->OnDataChange = [this](TField *) { PcListChanged(); };
    PCFDS->AfterPost = [this](TDataSet &) { PcListChanged(); };
    PCFDS->AfterDelete = [this](TDataSet &) { PcListChanged(); };
}

TGenPrmForm::~TGenPrmForm() = default;

void TGenPrmForm::BuildPages()
{
    Pages = new QTabWidget(PanData);
    auto *data = new QWidget(Pages);
    EdCompanyName = new QLineEdit(data);
    EdCompanyName->setMaxLength(39);
    EdShopNo = new QLineEdit(data);
    EdShopNo->setMaxLength(15);
    // The shop number is a number: letters are never typed into it.
    EdShopNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EdShopNo));
    EdLockDate = new TDateEdit(data);
    EdLockDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EdLockDate->setCalendarPopup(true);
    ChkLockDate = new QCheckBox(tr("Ημερομηνία φραγής"), data);
    EdZeroTime = new QTimeEdit(data);
    EdZeroTime->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *dataLayout = new QFormLayout(data);
    dataLayout->addRow(tr("Επωνυμία"), EdCompanyName);
    dataLayout->addRow(tr("Αριθμός Καταστήματος"), EdShopNo);
    dataLayout->addRow(tr("Ώρα έναρξης"), EdZeroTime);
    dataLayout->addRow(ChkLockDate, EdLockDate);
    Pages->addTab(data, tr("Στοιχεία"));

    auto *calc = new QWidget(Pages);
    EdVDecs = decimalsEdit(calc);
    EdPDecs = decimalsEdit(calc);
    EdCDecs = decimalsEdit(calc);
    EdQDecs = decimalsEdit(calc);
    EdDDecs = decimalsEdit(calc);
    CbCalcVat = new QComboBox(calc);
    // The order of the two items is the stored value: Edited saves the index as CalcVat, 0 for
    // calculation on the line and 1 for calculation on the totals. A new item must go at the end,
    // and LoadParams must learn to select it.
    CbCalcVat->addItem(tr("Υπολογισμός στη γραμμή, άθροιση στα σύνολα"));
    CbCalcVat->addItem(tr("Υπολογισμός στα σύνολα / επιμερισμός στη γραμμή"));
    ChkOnlineUpdate = new QCheckBox(tr("On-Line Ενημερώσεις Συν/νων"), calc);
    ChkOnlineUpdateItem = new QCheckBox(tr("On-Line Ενημερώσεις Αποθήκης"), calc);
    ChkThousandSep = new QCheckBox(tr("Διαχωριστής Χιλιάδων"), calc);
    auto *calcLayout = new QFormLayout(calc);
    calcLayout->addRow(tr("Αξιών"), EdVDecs);
    calcLayout->addRow(tr("Τιμών"), EdPDecs);
    calcLayout->addRow(tr("Κόστους"), EdCDecs);
    calcLayout->addRow(tr("Ποσοτήτων"), EdQDecs);
    calcLayout->addRow(tr("Έκπτ.%"), EdDDecs);
    calcLayout->addRow(CbCalcVat);
    calcLayout->addRow(ChkOnlineUpdate);
    calcLayout->addRow(ChkOnlineUpdateItem);
    calcLayout->addRow(ChkThousandSep);
    Pages->addTab(calc, tr("Υπολογισμοί"));

    auto *backup = new QWidget(Pages);
    ChkBackup = new QCheckBox(tr("Ερώτηση για δημιουργία αντιγράφου ασφαλείας (back up) "
                                 "στο κλείσιμο της εφαρμογής"),
                              backup);
    auto *backupLayout = new QVBoxLayout(backup);
    backupLayout->addWidget(ChkBackup);
    backupLayout->addStretch();
    Pages->addTab(backup, tr("Αντίγραφο Ασφαλείας"));

    auto *cloud = new QWidget(Pages);
    ChkCloudEnabled = new QCheckBox(tr("Αποστολή πωλήσεων στο Kestrano Analytics"), cloud);
    ChkCloudCardEnabled = new QCheckBox(tr("Αποστολή πόντων"), cloud);
    // The user, key and URL boxes are hidden but still carry the stored values from LoadParams to
    // Edited. Without them a save would write blank texts over those keys.
    EdCloudUser = new QLineEdit(cloud);
    EdCloudUser->setMaxLength(63);
    EdCloudUser->hide();
    EdCloudKey = new QLineEdit(cloud);
    EdCloudKey->setMaxLength(63);
    EdCloudKey->setEchoMode(QLineEdit::Password);
    EdCloudKey->hide();
    EdCloudUrl = new QLineEdit(cloud);
    EdCloudUrl->setMaxLength(63);
    EdCloudUrl->hide();
    PCGrid = new TDBGrid(cloud);
    PCGrid->setObjectName(QStringLiteral("PCGrid"));
    PCGrid->SetDataSource(PCSource);
    PCGrid->SetColumns({{QStringLiteral("PC"), tr("Υπολογιστής"), 200, true}});
    // Lets the user add a computer by pressing Down on the last row.
    InstallGridAppend(PCGrid, PCFDS);
    auto *cloudLayout = new QVBoxLayout(cloud);
    cloudLayout->addWidget(ChkCloudEnabled);
    cloudLayout->addWidget(ChkCloudCardEnabled);
    cloudLayout->addWidget(EdCloudUser);
    cloudLayout->addWidget(EdCloudKey);
    cloudLayout->addWidget(EdCloudUrl);
    cloudLayout->addWidget(PCGrid, 1);
    Pages->addTab(cloud, QStringLiteral("Kestrano Analytics"));

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);

    // valueChanged, timeChanged and dateChanged also fire when code sets a value, which is why
    // Changed asks Loading(). textEdited, clicked and activated come from the user alone.
    for (QSpinBox *edit : {EdVDecs, EdPDecs, EdCDecs, EdQDecs, EdDDecs})
        connect(edit, &QSpinBox::valueChanged, this, &TGenPrmForm::Changed);
    for (QLineEdit *edit : {EdCompanyName, EdShopNo, EdCloudUser, EdCloudKey, EdCloudUrl})
        connect(edit, &QLineEdit::textEdited, this, &TGenPrmForm::Changed);
    for (QCheckBox *box : {ChkLockDate, ChkOnlineUpdate, ChkOnlineUpdateItem, ChkThousandSep, ChkBackup,
                           ChkCloudEnabled, ChkCloudCardEnabled})
        connect(box, &QCheckBox::clicked, this, &TGenPrmForm::Changed);
    connect(EdZeroTime, &QTimeEdit::timeChanged, this, &TGenPrmForm::Changed);
    connect(EdLockDate, &QDateEdit::dateChanged, this, &TGenPrmForm::Changed);
    // toggled, unlike clicked, also fires when LoadParams changes the box, so the date follows it
    // in both cases.
    connect(ChkLockDate, &QCheckBox::toggled, EdLockDate, &QWidget::setEnabled);
    connect(CbCalcVat, &QComboBox::activated, this, &TGenPrmForm::Changed);
}

void TGenPrmForm::Changed()
{
    if (!Loading())
        SetModified(true);
}

// Reads the rows by index, in dataset order, with no cursor move that the grid would show. A
// closed list gives no names; a row without a name gives an empty string.
QStringList TGenPrmForm::PcNames() const
{
    QStringList names;
    if (!PCFDS->Active())
        return names;
    const TField &pc = PCFDS->FieldByName(QStringLiteral("PC"));
    for (int row = 0; row < PCFDS->RecordCount(); ++row)
        names.append(PCFDS->ValueAt(row, pc).toString());
    return names;
}

void TGenPrmForm::PcListChanged()
{
    if (Loading())
        return;
    // The events also arrive when no name has changed, so the joined text decides. With "PC1,PC2"
    // loaded, an event that leaves both names alone changes nothing; adding PC3 gives
    // "PC1,PC2,PC3", which is remembered and marks the form modified.
    const QString text = PcNames().join(u',');
    if (text != m_pcText) {
        m_pcText = text;
        SetModified(true);
    }
}

void TGenPrmForm::LoadParams()
{
    const TGeneralParams params = LoadGeneralParams();
    EdVDecs->setValue(params.VDecs);
    EdPDecs->setValue(params.PDecs);
    EdCDecs->setValue(params.CDecs);
    EdQDecs->setValue(params.QDecs);
    EdDDecs->setValue(params.DDecs);
    EdCompanyName->setText(params.CompanyName);
    EdShopNo->setText(params.ShopNo);
    EdZeroTime->setTime(params.ZeroTime);
    ChkLockDate->setChecked(params.LockDate.isValid());
    // Set directly as well, because toggled stays silent when the box already had this state: a
    // new form with no lock date would otherwise leave the date enabled.
    EdLockDate->setEnabled(params.LockDate.isValid());
    // Without a lock date the box shows today only as a starting point. Edited ignores it until
    // the check box is ticked.
    EdLockDate->setDate(params.LockDate.isValid() ? params.LockDate : QDate::currentDate());
    // Any value other than 0 selects the second item, so a stored 2 would be saved back as 1.
    CbCalcVat->setCurrentIndex(params.CalcVat == 0 ? 0 : 1);
    ChkOnlineUpdate->setChecked(params.OnlineUpdate);
    ChkOnlineUpdateItem->setChecked(params.OnlineUpdateItem);
    ChkThousandSep->setChecked(params.ThousandSep);
    ChkBackup->setChecked(params.Backup);
    ChkCloudEnabled->setChecked(params.CloudEnabled);
    ChkCloudCardEnabled->setChecked(params.CloudCardEnabled);
    EdCloudUser->setText(params.CloudUser);
    EdCloudKey->setText(params.CloudKey);
    EdCloudUrl->setText(params.CloudUrl);

    // The loop below only appends, so a repeated load relies on this reopening to start from an
    // empty list.
    PCFDS->Close();
    PCFDS->Open();
    // Keeps the grid from following each appended row; First then puts the cursor on the top row
    // before the controls are enabled again.
    PCFDS->DisableControls();
    for (const QString &pc : params.CloudPcs) {
        PCFDS->Append();
        PCFDS->FieldByName(QStringLiteral("PC")).SetAsString(pc);
        PCFDS->Post();
    }
    PCFDS->First();
    PCFDS->EnableControls();
    // The starting point for PcListChanged. It must be joined with the same comma as there, or the
    // first event after loading would look like a change.
    m_pcText = params.CloudPcs.join(u',');
}

// Collects the plain controls only. CloudPcs stays empty here, because the list may hold a row
// still being edited that SaveParams has to settle first.
TGeneralParams TGenPrmForm::Edited() const
{
    TGeneralParams params;
    params.VDecs = EdVDecs->value();
    params.PDecs = EdPDecs->value();
    params.CDecs = EdCDecs->value();
    params.QDecs = EdQDecs->value();
    params.DDecs = EdDDecs->value();
    params.CompanyName = EdCompanyName->text();
    params.ShopNo = EdShopNo->text();
    params.ZeroTime = EdZeroTime->time();
    // An invalid date stands for no lock, whatever the disabled date box shows.
    params.LockDate = ChkLockDate->isChecked() ? EdLockDate->date() : QDate();
    params.CalcVat = CbCalcVat->currentIndex();
    params.OnlineUpdate = ChkOnlineUpdate->isChecked();
    params.OnlineUpdateItem = ChkOnlineUpdateItem->isChecked();
    params.ThousandSep = ChkThousandSep->isChecked();
    params.Backup = ChkBackup->isChecked();
    params.CloudEnabled = ChkCloudEnabled->isChecked();
    params.CloudCardEnabled = ChkCloudCardEnabled->isChecked();
    params.CloudUser = EdCloudUser->text();
    params.CloudKey = EdCloudKey->text();
    params.CloudUrl = EdCloudUrl->text();
    return params;
}

void TGenPrmForm::SaveParams()
{
    TGeneralParams params = Edited();
    // Settles a row still being typed in the grid before the names are read; otherwise the last
    // computer entered could be missing from the saved list.
    PCFDS->CheckBrowseMode();
    params.CloudPcs = PcNames();
    SaveGeneralParams(params);
}
