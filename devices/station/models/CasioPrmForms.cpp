/*
 * Builds the settings dialogs of two Casio register families and converts between their controls
 * and the encoded record in Device->Params. Loading decodes that record, replaces unusable numbers
 * and fills the controls; storing builds a fresh config from the controls, encodes it and compares
 * it with the device's record, which it replaces only when store is true. Numbers pass through a
 * one-row memory table bound to the edit boxes, so the code reads and writes that table and not
 * the edits. Defaults take the same path: the encoded default record goes into the device and is
 * then loaded like a stored one.
 */
#include "CasioPrmForms.h"

#include <devices/fiscal/CasioConfig.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/appfolder.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The one-row memory table of the dialog's numbers.
TdxMemData *NewNumbers(QObject *owner, const QStringList &fields)
{
    auto *rows = new TdxMemData(owner);
    rows->setObjectName(QStringLiteral("PrmMDS"));
    for (const QString &name : fields)
        rows->AddField(name, ftInteger);
    rows->Open();
    // The appended row is posted at once, so the table rests with exactly one stored row, which
    // SetNumber can later put into edit mode.
    rows->Append();
    rows->Post();
    return rows;
}

// The edit is created without a parent; the layout it is later added to gives it one.
TDBEdit *NumberEdit(TDataSource *source, const QString &field)
{
    auto *edit = new TDBEdit;
    edit->setObjectName(field);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

// Machine n stands at index n - 1, so callers add or subtract 1: machine 16 is index 15.
QComboBox *MachineList(const QString &name)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    for (int n = 1; n <= 16; ++n)
        list->addItem(QString::number(n));
    // Adding entries to an empty combo box selects the first one, so the choice is cleared last;
    // -1 means that no machine is chosen.
    list->setCurrentIndex(-1);
    return list;
}

void SetNumber(TdxMemData *rows, const QString &field, qint32 value)
{
    // The row may already be in edit mode, for instance from typing in a bound edit, and then that
    // edit is continued.
    if (rows->State() != dsEdit)
        rows->Edit();
    rows->FieldByName(field).SetValue(value);
    rows->Post();
}

qint32 Number(TdxMemData *rows, const QString &field)
{
    // A number still being edited is posted first, so that the value returned comes from a
    // finished row.
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    return rows->FieldByName(field).AsInteger();
}

// A stored maximum outside 0 to 32767 reads as the default.
qint32 ValidMaximum(qint32 value, qint32 fallback)
{
    // Both limits are valid: 0 and 32767 stay as they are, while -1 and 32768 give the fallback.
    return value < 0 || value > 32767 ? fallback : value;
}

QString TimerField(int i)
{
    // Field names count from 1 and the index from 0: index 0 is Timer1 and index 8 is Timer9.
    return QStringLiteral("Timer%1").arg(i + 1);
}

} // namespace

// -- FE-300T -------------------------------------------------------------------------

TCasio300TPrm::TCasio300TPrm(QWidget *parent)
    : T_CashForm(parent)
    , PrmMDS(NewNumbers(this, {QStringLiteral("ScanNo")}))
    , PrmSource(new TDataSource(this))
    , Directory(new QLineEdit)
    , BtnDirectory(new QPushButton(QStringLiteral("...")))
    , ScanNo(nullptr)
    , TransCbox(new QCheckBox(tr("Προβολή διαδικασίας επικ/νίας ")))
    , MachineCbox(MachineList(QStringLiteral("MachineCbox")))
{
    setObjectName(QStringLiteral("TCasio300TPrm"));
    PrmSource->SetDataSet(PrmMDS);
    ScanNo = NumberEdit(PrmSource, QStringLiteral("ScanNo"));
    Directory->setObjectName(QStringLiteral("Directory"));
    BtnDirectory->setObjectName(QStringLiteral("BtnDirectory"));
    TransCbox->setObjectName(QStringLiteral("TransCbox"));
    // The dialog opens in the folder currently entered. A cancelled dialog returns an empty
    // string, which BtnDirectoryClick relies on.
    ChooseDriverFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), Directory->text(),
                                            QStringLiteral("Casio FE300 Driver (BAR?X.COM)"));
    };
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(Directory, 1);
    folderRow->addWidget(BtnDirectory);
    form->addRow(QStringLiteral("Driver Directory"), folderRow);
    form->addRow(tr("Μέγ.Αριθ. Ειδών/Barcode"), ScanNo);
    form->addRow(QString(), TransCbox);
    form->addRow(tr("Αρ.Μηχανής"), MachineCbox);
    TabDataLayout->insertWidget(1, panel);
    connect(BtnDirectory, &QPushButton::clicked, this, &TCasio300TPrm::BtnDirectoryClick);
    resize(560, 380);
}

bool TCasio300TPrm::SetDefault()
{
    if (!T_CashForm::SetDefault())
        return false;
    // Device is used without a check here, so a true result from the base must mean that a device
    // is set. LoadParams then shows the new record in the controls.
    Device->Params = TCasio300TConfig::Defaults().Encode();
    LoadParams();
    return true;
}

void TCasio300TPrm::LoadParams()
{
    T_CashForm::LoadParams();
    TCasio300TConfig config;
    // When the record cannot be decoded, the controls of this dialog keep what they showed before.
    if (!Device || !TCasio300TConfig::Decode(Device->Params, config))
        return;
    // Only 1 to 16 have an entry in the list; 0 and 17 both become machine 1, which is index 0,
    // while 16 is index 15.
    const int machine = config.MachineNo == 0 || config.MachineNo > 16 ? 1 : config.MachineNo;
    MachineCbox->setCurrentIndex(machine - 1);
    Directory->setText(config.DriverFolder);
    TransCbox->setChecked(config.ShowTransfer);
    SetNumber(PrmMDS, QStringLiteral("ScanNo"), ValidMaximum(config.ScanMax, 4800));
}

// The return value tells whether the base or this record differs from the device. With store false
// the record is only compared, and Device->Params is not assigned here.
bool TCasio300TPrm::StoreParams(bool store)
{
    if (!Device)
        return T_CashForm::StoreParams(store);
    TCasio300TConfig config;
    config.DriverFolder = Directory->text().left(127);
    const qint32 scan = Number(PrmMDS, QStringLiteral("ScanNo"));
    // A number above 32767 is replaced by the same 4800 that LoadParams uses as its fallback, so
    // 40000 is stored as 4800.
    config.ScanMax = scan > 32767 ? 4800 : scan;
    config.ShowTransfer = TransCbox->isChecked();
    // With no machine chosen the index is -1 and the stored number 0, which LoadParams shows as
    // machine 1.
    config.MachineNo = quint8(MachineCbox->currentIndex() + 1);
    const QByteArray record = config.Encode();
    // The base is called in a statement of its own, before the comparison, so that it runs
    // whatever the record holds.
    bool changed = T_CashForm::StoreParams(store);
    changed = changed || record != Device->Params;
    if (store)
        Device->Params = record;
    return changed;
}

void TCasio300TPrm::BtnDirectoryClick()
{
    const QString file = ChooseDriverFile();
    if (file.isEmpty())
        return;
    // Only the folder of the chosen file is kept; its name just helps the user to find the right
    // place.
    const QString folder = QFileInfo(file).absolutePath();
    Directory->setText(QDir::toNativeSeparators(folder));
}

// -- FE-3000 -------------------------------------------------------------------------

TCasio3000Prm::TCasio3000Prm(QWidget *parent)
    : T_CashForm(parent)
    , PrmMDS(nullptr)
    , PrmSource(new TDataSource(this))
    , PrmFile(new QLineEdit)
    , BtnPrmFileBrowse(new QPushButton(QStringLiteral("...")))
    , BtnPrmFileOpen(new QPushButton(tr("Άνοιγμα")))
    , ScanNo(nullptr)
    , PluNo(nullptr)
    , CommTypeCbox(new QComboBox)
    , ComboBox1(MachineList(QStringLiteral("ComboBox1")))
    , CommModecBox(new QComboBox)
    , EditPhone(new QLineEdit)
    , TransCbox(new QCheckBox(tr("Προβολή διαδικασίας επικ/νίας ")))
    , KitchenCbox(new QCheckBox(tr("Εκτύπωση σε kitchen printer (όλων των ειδών PLU)")))
    , TimerLabel(new QLabel(tr("Χρόνος αναμονής για την ολοκλήρωση της διαδικασίας επικοινωνίας (sec)")))
    , PicturePanel(new QWidget)
    , Pictures(PicturePanel)
{
    setObjectName(QStringLiteral("TCasio3000Prm"));
    // The table needs the full list of fields before it opens, so it is created here, once the
    // nine timer names are added, and not in the initializer list.
    QStringList fields{QStringLiteral("ScanNo"), QStringLiteral("PluNo")};
    for (int i = 0; i < 9; ++i)
        fields << TimerField(i);
    PrmMDS = NewNumbers(this, fields);
    PrmSource->SetDataSet(PrmMDS);
    ScanNo = NumberEdit(PrmSource, QStringLiteral("ScanNo"));
    PluNo = NumberEdit(PrmSource, QStringLiteral("PluNo"));
    for (int i = 0; i < 9; ++i)
        TimerEdits[size_t(i)] = NumberEdit(PrmSource, TimerField(i));
    PrmFile->setObjectName(QStringLiteral("PrmFile"));
    BtnPrmFileBrowse->setObjectName(QStringLiteral("BtnPrmFileBrowse"));
    BtnPrmFileOpen->setObjectName(QStringLiteral("BtnPrmFileOpen"));
    CommTypeCbox->setObjectName(QStringLiteral("CommTypeCbox"));
    CommTypeCbox->addItems({tr("On line (μια ταμιακή)"), tr("In Line  (σε σειρά)")});
    CommModecBox->setObjectName(QStringLiteral("CommModecBox"));
    CommModecBox->addItems({tr("Σειριακή "), QStringLiteral("Modem")});
    EditPhone->setObjectName(QStringLiteral("EditPhone"));
    EditPhone->setMaxLength(12);
    TransCbox->setObjectName(QStringLiteral("TransCbox"));
    KitchenCbox->setObjectName(QStringLiteral("KitchenCbox"));
    QFont italic = TimerLabel->font();
    italic.setItalic(true);
    TimerLabel->setFont(italic);
    TimerLabel->setWordWrap(true);
    ChooseProfileFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), PrmFile->text(),
                                            QStringLiteral("Casio FE3000 Profile Files (*.INI *.ini)"));
    };
    // Held as a replaceable function, so the open button can be exercised without starting a
    // desktop program.
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    auto *pictureLayout = new QHBoxLayout(PicturePanel);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    Pictures.Add(QStringLiteral("ImagePOS"), {4});
    Pictures.Add(QStringLiteral("Image4000"), {15});
    Pictures.Add(QStringLiteral("Image5000"), {16});
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(PrmFile, 1);
    fileRow->addWidget(BtnPrmFileBrowse);
    fileRow->addWidget(BtnPrmFileOpen);
    form->addRow(tr("Αρχείο Παραμέτρων"), fileRow);
    form->addRow(tr("Μέγ.Αριθ.Scanning Ειδών/Barcode"), ScanNo);
    form->addRow(tr("Μέγ.Αριθ. Απλών Ειδών/PLU"), PluNo);
    form->addRow(tr("Τύπος Σύνδεσης"), CommTypeCbox);
    form->addRow(tr("Αρ.Μηχανής"), ComboBox1);
    form->addRow(tr("Τύπος Επικοινωνίας"), CommModecBox);
    form->addRow(tr("Τηλέφωνο"), EditPhone);
    form->addRow(QString(), TransCbox);
    form->addRow(QString(), KitchenCbox);
    // The pictures go in at position 1 and the form at 2, which keeps the pictures directly above
    // the form.
    TabDataLayout->insertWidget(1, PicturePanel);
    TabDataLayout->insertWidget(2, panel);

    auto *options = new QWidget;
    options->setObjectName(QStringLiteral("TabOptions"));
    auto *grid = new QGridLayout(options);
    grid->addWidget(TimerLabel, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Standard")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Job ")), 1, 2);
    const QStringList operations{tr("Ενημέρωση ειδών PLU"), tr("Ενημέρωση ειδών Scanning "), tr("Πωλήσεις Τμημάτων"),
                                 tr("Πωλήσεις ειδών PLU"), tr("Πωλήσεις ειδών Scanning")};
    // Row r shows timers 2r and 2r + 1 as Standard and Job. Row 0 takes indexes 0 and 1; row 4
    // takes only index 8, since there are nine timers for ten cells.
    for (int row = 0; row < operations.size(); ++row) {
        grid->addWidget(new QLabel(operations.at(row)), row + 2, 0);
        grid->addWidget(TimerEdits[size_t(2 * row)], row + 2, 1);
        if (2 * row + 1 < 9)
            grid->addWidget(TimerEdits[size_t(2 * row + 1)], row + 2, 2);
    }
    grid->setRowStretch(operations.size() + 2, 1);
    PageControl->addTab(options, tr("Επιλογές"));

    connect(BtnPrmFileBrowse, &QPushButton::clicked, this, &TCasio3000Prm::BtnPrmFileBrowseClick);
    connect(BtnPrmFileOpen, &QPushButton::clicked, this, &TCasio3000Prm::BtnPrmFileOpenClick);
    connect(CommTypeCbox, &QComboBox::currentIndexChanged, this, &TCasio3000Prm::CommTypeCboxChange);
    connect(CommModecBox, &QComboBox::currentIndexChanged, this, &TCasio3000Prm::CommModecBoxChange);
    CommTypeCbox->setCurrentIndex(0);
    CommModecBox->setCurrentIndex(0);
    // Filling the lists has already selected index 0, so setting it again emits no signal; the
    // handlers are called directly to give the dependent controls their first enabled state.
    CommTypeCboxChange();
    CommModecBoxChange();
    resize(620, 480);
}

// The picture is picked here and not in the constructor, because the model code comes from Device,
// which may be null.
void TCasio3000Prm::FormShow()
{
    T_CashForm::FormShow();
    if (Device)
        Pictures.Show(Device->ModelCode);
}

// Only index 1, the registers in a row, needs a machine number to tell them apart.
void TCasio3000Prm::CommTypeCboxChange()
{
    ComboBox1->setEnabled(CommTypeCbox->currentIndex() == 1);
}

// The phone number matters only for index 1, the modem.
void TCasio3000Prm::CommModecBoxChange()
{
    EditPhone->setEnabled(CommModecBox->currentIndex() == 1);
}

bool TCasio3000Prm::SetDefault()
{
    if (!T_CashForm::SetDefault())
        return false;
    Device->Params = TCasio3000Config::Defaults().Encode();
    LoadParams();
    return true;
}

void TCasio3000Prm::LoadParams()
{
    T_CashForm::LoadParams();
    if (!Device)
        return;
    // This Decode returns a config with no success flag, so the controls are filled from whatever
    // it yields.
    const TCasio3000Config config = TCasio3000Config::Decode(Device->Params);
    // The register number also carries the connection type: 0 is a single register on line, and
    // above 0 is a place in the row. Number 3 selects entry 1 here and index 2 in ComboBox1.
    const bool inLine = config.RegisterNo > 0;
    CommTypeCbox->setCurrentIndex(inLine ? 1 : 0);
    // A number above 16 has no entry and leaves the list without a choice. For a single register
    // the list keeps its earlier choice.
    if (inLine)
        ComboBox1->setCurrentIndex(config.RegisterNo <= 16 ? config.RegisterNo - 1 : -1);
    PrmFile->setText(config.ProfileFile);
    EditPhone->setText(config.Phone);
    TransCbox->setChecked(config.ShowTransfer);
    CommModecBox->setCurrentIndex(config.Modem == 0 ? 0 : (config.Modem == 1 ? 1 : -1));
    // This must follow the line above, whose signal runs CommModecBoxChange: for a modem value
    // other than 0 or 1 that handler sees index -1 and disables the phone, and this line enables
    // it again.
    EditPhone->setEnabled(config.Modem != 0);
    KitchenCbox->setChecked((config.Flags & 1) != 0);
    SetNumber(PrmMDS, QStringLiteral("ScanNo"), ValidMaximum(config.ScanMax, 1500));
    SetNumber(PrmMDS, QStringLiteral("PluNo"), ValidMaximum(config.PluMax, 1000));
    for (int i = 0; i < 9; ++i)
        SetNumber(PrmMDS, TimerField(i), config.Timers[size_t(i)]);
    // An index that does not change emits no signal, so the enabled state is set here explicitly.
    ComboBox1->setEnabled(inLine);
}

bool TCasio3000Prm::StoreParams(bool store)
{
    if (!Device)
        return T_CashForm::StoreParams(store);
    TCasio3000Config config;
    config.ProfileFile = PrmFile->text().left(127);
    const bool inLine = CommTypeCbox->currentIndex() == 1;
    // On line always stores 0, whatever ComboBox1 still shows. In line with no machine chosen also
    // gives -1 + 1 = 0.
    config.RegisterNo = inLine ? ComboBox1->currentIndex() + 1 : 0;
    config.Modem = CommModecBox->currentIndex() == 1 ? 1 : 0;
    const qint32 scan = Number(PrmMDS, QStringLiteral("ScanNo"));
    // Values above 32767 fall back to the defaults that LoadParams uses, 1500 here and 1000 for
    // PluNo.
    config.ScanMax = scan > 32767 ? 1500 : scan;
    const qint32 plu = Number(PrmMDS, QStringLiteral("PluNo"));
    config.PluMax = plu > 32767 ? 1000 : plu;
    for (int i = 0; i < 9; ++i)
        config.Timers[size_t(i)] = Number(PrmMDS, TimerField(i));
    config.Phone = EditPhone->text().left(12);
    config.ShowTransfer = TransCbox->isChecked();
    // Bit 0 is the kitchen printer, the same bit that LoadParams tests.
    config.Flags = KitchenCbox->isChecked() ? 1 : 0;
    const QByteArray record = config.Encode();
    bool changed = T_CashForm::StoreParams(store);
    // The comparison covers the whole encoded record, so a change in a single control is enough to
    // report true.
    changed = changed || record != Device->Params;
    if (store)
        Device->Params = record;
    return changed;
}

void TCasio3000Prm::BtnPrmFileBrowseClick()
{
    const QString file = ChooseProfileFile();
    // A cancelled dialog returns an empty string and leaves the present path alone.
    if (!file.isEmpty())
        PrmFile->setText(QFileInfo(file).absoluteFilePath());
}

void TCasio3000Prm::BtnPrmFileOpenClick()
{
    // Without this check an empty name would resolve to the program folder itself.
    if (PrmFile->text().isEmpty())
        return;
    // A relative name is resolved against the program folder, while an absolute path passes
    // through unchanged.
    OpenUrl(QUrl::fromLocalFile(QDir(ProgramFolder()).absoluteFilePath(PrmFile->text())));
}
