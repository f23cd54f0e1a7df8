/*
 * Sets up three terminal dialogs on top of the general station form; loading and storing run the
 * inherited step first and then handle the dialog's own values. The 4694 dialog also takes over
 * the driver's keyboard handlers when shown and gives them back on hide or destruction, and the
 * 4610 dialog adds one byte to all this. The CTR400 dialog splits its values between byte 0 of the
 * configuration string and a section of an INI file picked by the terminal number.
 */
#include "TerminalModelForms.h"

#include <devices/station/StationPages.h>

#include "ModelPictures.h"
#include "StationKeyMap.h"
#include "TerminalKeyboard.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/appfolder.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QSpinBox *TerminalNumberSpin(int maximum)
{
    // The box has no parent until TerminalPanel adds it to its layout. setValue clamps to the
    // range, so a stored 0 shows as 1 and the next StoreParams reports a difference.
    auto *spin = new QSpinBox;
    spin->setObjectName(QStringLiteral("TerminalSpin"));
    spin->setRange(1, maximum);
    return spin;
}

// The terminal-number panel of the first tab.
QWidget *TerminalPanel(QSpinBox *spin, const QList<QPair<QString, QWidget *>> &more = {})
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("TerminalPanel"));
    auto *form = new QFormLayout(panel);
    // A free function has no tr(), so the context is named here; both dialogs that use the panel
    // share the TIBMPos4694 translation.
    form->addRow(QCoreApplication::translate("TIBMPos4694", "Αρ. Ταμείου"), spin);
    for (const auto &row : more)
        form->addRow(row.first, row.second);
    return panel;
}

} // namespace

// -- IBM 4694 -------------------------------------------------------------------------

TIBMPos4694::TIBMPos4694(QWidget *parent)
    : T_Cash2Form(parent)
    , TerminalSpin(TerminalNumberSpin(255))
    , TabInfo(new QWidget)
    , InfoMemo(new QPlainTextEdit)
    , DefKeyBtn(new QPushButton(tr("Προεπιλεγμένα πλήκτρα")))
{
    setObjectName(QStringLiteral("TIBMPos4694"));
    DevicePortPage().HidePort();
    AddDataSection(TerminalPanel(TerminalSpin));
    TabInfo->setObjectName(QStringLiteral("TabInfo"));
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    auto *info = new QVBoxLayout(TabInfo);
    info->addWidget(InfoMemo);
    PageControl->addTab(TabInfo, tr("Πληροφορίες"));
    DefKeyBtn->setObjectName(QStringLiteral("DefKeyBtn"));
    KeyboardPage().AddSetting(DefKeyBtn);
    // DefKeyBtnClick is virtual, so a click in the 4610 dialog runs its override through this same
    // connection.
    connect(DefKeyBtn, &QPushButton::clicked, this, &TIBMPos4694::DefKeyBtnClick);
}

TIBMPos4694::~TIBMPos4694()
{
    // The routed handler holds a pointer to this dialog, and hideEvent of this class is no longer
    // reached once the base destructors run, so the driver's handlers must go back first.
    restoreKeyboard();
}

void TIBMPos4694::LoadParams()
{
    T_Cash2Form::LoadParams();
    if (Device && !Device->Params.isEmpty())
        TerminalSpin->setValue(quint8(Device->Params.at(0)));
}

bool TIBMPos4694::StoreParams(bool store)
{
    if (!Device)
        return T_Cash2Form::StoreParams(store);
    ModelBytes::Extend(Device->Params, 1);
    const bool changed = T_Cash2Form::StoreParams(store);
    // Store must stay left of ||: on the right it would be skipped, and byte 0 not written,
    // whenever the inherited part had changed.
    return ModelBytes::Store(Device->Params, {{0, quint8(TerminalSpin->value())}}, store) || changed;
}

void TIBMPos4694::DefKeyBtnClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // The driver need not implement the keyboard interface; the cast then gives nullptr and
    // LoadKeyMap gets an empty map, as it does for a keyboard number other than 1.
    auto *owner = dynamic_cast<TTerminalKeyboardOwner *>(driver);
    TTerminalKeyboard *keyboard = owner ? owner->PosKeyboard() : nullptr;
    LoadKeyMap(keyboard && keyboard->KeyboardNumber() == 1 ? StationKeyMap::Ibm4694DefaultMap() : QString());
}

void TIBMPos4694::FormShow()
{
    T_Cash2Form::FormShow();
    auto *owner = dynamic_cast<TTerminalKeyboardOwner *>(Driver());
    if (!owner)
        return;
    // The m_routed test matters when the dialog is shown twice without a hide between: a second
    // pass would save the dialog's own handlers as the driver's and lose the real ones.
    if (TTerminalKeyboard *keyboard = owner->PosKeyboard(); keyboard && !m_routed) {
        m_routed = keyboard;
        m_driverKey = keyboard->OnKey;
        m_driverInput = keyboard->OnInput;
        keyboard->OnKey = [this](int keyCode) { SelectKeyRow(keyCode); };
        // Does nothing but must be callable, as an empty std::function throws when called.
        keyboard->OnInput = [](const QString &) {};
    }
    InfoMemo->setPlainText(owner->BuildDeviceReport());
}

void TIBMPos4694::hideEvent(QHideEvent *event)
{
    restoreKeyboard();
    T_Cash2Form::hideEvent(event);
}

void TIBMPos4694::restoreKeyboard()
{
    // Runs from both hideEvent and the destructor; clearing m_routed makes the second call do
    // nothing. The keyboard must still exist while m_routed is set.
    if (!m_routed)
        return;
    m_routed->OnKey = m_driverKey;
    m_routed->OnInput = m_driverInput;
    m_routed = nullptr;
}

// -- IBM 4610 -------------------------------------------------------------------------

TIBMPos4610::TIBMPos4610(QWidget *parent)
    : TIBMPos4694(parent)
    , ChkBoxEmphasized(new QCheckBox(tr("Έντονη εκτύπωση ")))
{
    setObjectName(QStringLiteral("TIBMPos4610"));
    ChkBoxEmphasized->setObjectName(QStringLiteral("ChkBoxEmphasized"));
    AddDataSection(ChkBoxEmphasized);
}

void TIBMPos4610::LoadParams()
{
    TIBMPos4694::LoadParams();
    // A value other than 1 unchecks the box; a string without byte 1 leaves it as it is.
    if (Device && Device->Params.size() > 1)
        ChkBoxEmphasized->setChecked(quint8(Device->Params.at(1)) == 1);
}

bool TIBMPos4610::StoreParams(bool store)
{
    if (!Device)
        return TIBMPos4694::StoreParams(store);
    ModelBytes::Extend(Device->Params, 2);
    const bool changed = TIBMPos4694::StoreParams(store);
    return ModelBytes::Store(Device->Params, {{1, quint8(ChkBoxEmphasized->isChecked() ? 1 : 0)}}, store) || changed;
}

void TIBMPos4610::DefKeyBtnClick()
{
    TIBMPos4694::DefKeyBtnClick();
    // Loaded after the inherited map, and also when there is no driver, where the inherited step
    // returns early.
    LoadKeyMap(StationKeyMap::IdentityMap());
}

// -- CTR400 ---------------------------------------------------------------------------

QString Ctr400OposIniFile()
{
    const QString configured = ConfiguredValue("HESTOVA_CTR400_OPOS_INI", QStringLiteral("Ctr400OposIni"),
                                               QStringLiteral("ZAVORUD/CTR_OPOS/opos.ini"));
    // absoluteFilePath returns a configured absolute path unchanged.
    return QDir(ProgramFolder()).absoluteFilePath(configured);
}

TCTR400Prm::TCTR400Prm(QWidget *parent)
    : T_Cash2Form(parent)
    , TerminalSpin(TerminalNumberSpin(5))
    , TCPCBox(new QCheckBox(QStringLiteral("TCP")))
    , IPMask(new QLineEdit)
    , SNMask(new QLineEdit)
    , FiscalFilesBtn(new QPushButton(tr("Διαδρομή Φορολογικών αρχείων")))
    , ParamFileBtn(new QPushButton(tr("Αρχείο Παραμέτρων")))
    , OpenUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("TCTR400Prm"));
    const TPortControls &port = DevicePortPage().Port();
    DevicePortPage().HideLists({port.Baud, port.Parity, port.Data, port.Stop});
    TCPCBox->setObjectName(QStringLiteral("TCPCBox"));
    IPMask->setObjectName(QStringLiteral("IPMask"));
    IPMask->setEnabled(false);
    SNMask->setObjectName(QStringLiteral("SNMask"));
    SNMask->setReadOnly(true);
    FiscalFilesBtn->setObjectName(QStringLiteral("FiscalFilesBtn"));
    ParamFileBtn->setObjectName(QStringLiteral("ParamFileBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FiscalFilesBtn);
    buttons->addWidget(ParamFileBtn);
    buttons->addStretch(1);
    auto *buttonRow = new QWidget;
    buttonRow->setLayout(buttons);
    AddDataSection(TerminalPanel(TerminalSpin, {{QString(), TCPCBox},
                                                {QStringLiteral("IP"), IPMask},
                                                {QStringLiteral("Serial Number"), SNMask},
                                                {QString(), buttonRow}}));
    connect(TCPCBox, &QCheckBox::clicked, this, &TCTR400Prm::TCPCBoxClick);
    connect(FiscalFilesBtn, &QPushButton::clicked, this, &TCTR400Prm::FiscalFilesBtnClick);
    connect(ParamFileBtn, &QPushButton::clicked, this, &TCTR400Prm::ParamFileBtnClick);
}

void TCTR400Prm::LoadParams()
{
    T_Cash2Form::LoadParams();
    if (!Device)
        return;
    if (!Device->Params.isEmpty())
        TerminalSpin->setValue(quint8(Device->Params.at(0)));
    QSettings ini(Ctr400OposIniFile(), QSettings::IniFormat);
    // The section follows the spin box, not the raw byte: a stored 9 is clamped to 5 and POS-5 is
    // read.
    ini.beginGroup(QStringLiteral("POS-%1").arg(TerminalSpin->value()));
    SNMask->setText(ini.value(QStringLiteral("SN")).toString());
    IPMask->setText(ini.value(QStringLiteral("IP")).toString());
    const int port = ini.value(QStringLiteral("COMPORT"), 0).toInt();
    QComboBox *portList = DevicePortPage().Port().Port;
    // COMPORT counts from 1 and the list from 0: 3 selects index 2, while 0 or a number past the
    // list selects nothing. StoreParams adds the 1 back, so no selection is written as 0.
    portList->setCurrentIndex(port >= 1 && port <= portList->count() ? port - 1 : -1);
    TCPCBox->setChecked(ini.value(QStringLiteral("TCP"), 0).toInt() == 1);
    // setChecked does not emit clicked, so the IP field is brought in line with the box by this
    // direct call.
    TCPCBoxClick();
}

bool TCTR400Prm::StoreParams(bool store)
{
    if (!Device)
        return T_Cash2Form::StoreParams(store);
    ModelBytes::Extend(Device->Params, 1);
    const bool changed = T_Cash2Form::StoreParams(store);
    // The result comes from the inherited check and byte 0; the INI values are written below
    // without being compared.
    const bool terminalChanged = ModelBytes::Store(Device->Params, {{0, quint8(TerminalSpin->value())}}, store);
    // The vendor control reads its settings from the file: written on every call.
    // The file also holds the register's activation key: the owner's alone.
    const QString file = Ctr400OposIniFile();
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    // The execute right is what lets the owner enter a folder on Unix systems.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A new file is created empty and narrowed to its owner before QSettings puts values into it.
    if (!QFileInfo::exists(file)) {
        QFile created(file);
        if (created.open(QIODevice::WriteOnly))
            created.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // QSettings keeps the keys that are not set here, so the other POS sections and the activation
    // key stay in the file.
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("GLOBAL"));
    ini.setValue(QStringLiteral("JournalPath"), QString(QDir(ProgramFolder()).absolutePath() + u'/'));
    ini.endGroup();
    ini.beginGroup(QStringLiteral("POS-%1").arg(TerminalSpin->value()));
    ini.setValue(QStringLiteral("TCP"), TCPCBox->isChecked() ? 1 : 0);
    ini.setValue(QStringLiteral("COMPORT"), DevicePortPage().Port().Port->currentIndex() + 1);
    ini.setValue(QStringLiteral("IP"), IPMask->text());
    ini.setValue(QStringLiteral("SN"), SNMask->text());
    ini.setValue(QStringLiteral("LASTZ"), 0);
    ini.endGroup();
    // Writes the file now, so that the rights set next apply to the finished file; they also
    // narrow one that existed before this call.
    ini.sync();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return changed || terminalChanged;
}

void TCTR400Prm::TCPCBoxClick()
{
    IPMask->setEnabled(TCPCBox->isChecked());
}

void TCTR400Prm::FiscalFilesBtnClick()
{
    // The folder looked for is the one named after the serial number under the program folder.
    const QString folder = QDir(ProgramFolder()).absoluteFilePath(SNMask->text());
    if (QFileInfo(folder).isDir())
        OpenUrl(QUrl::fromLocalFile(folder));
    else
        ShowMessageKind(tr("Η διαδρομή δεν βρέθηκε"), QString(), MessageIcon::Warning);
}

void TCTR400Prm::ParamFileBtnClick()
{
    const QString file = Ctr400OposIniFile();
    if (QFileInfo::exists(file))
        OpenUrl(QUrl::fromLocalFile(file));
    else
        ShowMessageKind(tr("Το αρχείο(opos.ini) δεν βρέθηκε"), QString(), MessageIcon::Warning);
}
