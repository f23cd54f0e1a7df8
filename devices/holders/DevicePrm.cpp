/*
 * Runs the dialog that edits which computer a terminal device is bound to and restarts the device
 * when that changes. Showing the form fills the widgets from the holder, after giving a holder
 * with empty settings the defaults. OK compares, asks about a working device, writes to the
 * holder, saves and activates again. The virtual steps let a derived dialog add its own settings
 * to the same sequence, so their order matters to it too.
 */
#include "DevicePrm.h"

#include "T_TerminalDeviceDM.h"

#include <core/text/environment.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// TR_PCNAME holds 39 characters.
constexpr int PCNameLength = 39;

// The holder's status is open (1) or activated (3).
bool IsOpen(const T_TerminalDeviceDM &device)
{
    const int status = device.GetStatus();
    return status == 1 || status == 3;
}

} // namespace

// PanClient and PanButton belong to the base form and exist before these members are built.
// Widgets created without a parent get one when they are added to a layout or tab below, and are
// deleted with the form.
T_DevicePrm::T_DevicePrm(QWidget *parent)
    : T_ModalForm(parent)
    , PageControl(new QTabWidget(PanClient))
    , DataPage(new QWidget)
    , DeviceType(new QLineEdit)
    , BtnDefaultPrm(new QPushButton(tr("Αρχικές Ρυθμίσεις")))
    , PCName(new QLineEdit)
    , CurrentPC(new QCheckBox(tr("Σύνδεση στο τρέχον PC ")))
    , BtnApply(new QPushButton(tr("Εφαρμογή"), PanButton))
{
    setObjectName(QStringLiteral("T_DevicePrm"));
    setWindowTitle(tr("Παράμετροι Τερματικού Συστήματος"));
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DataPage->setObjectName(QStringLiteral("DataPage"));
    DeviceType->setObjectName(QStringLiteral("DeviceType"));
    DeviceType->setReadOnly(true);
    BtnDefaultPrm->setObjectName(QStringLiteral("BtnDefaultPrm"));
    PCName->setObjectName(QStringLiteral("PCName"));
    PCName->setMaxLength(PCNameLength);
    CurrentPC->setObjectName(QStringLiteral("CurrentPC"));
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    // Hidden and disabled here; a dialog that implements ApplyParams has to show and enable it.
    BtnApply->hide();
    BtnApply->setEnabled(false);

    auto *modelPanel = new QGroupBox(DataPage);
    auto *modelLayout = new QHBoxLayout(modelPanel);
    modelLayout->addWidget(new QLabel(tr("Τύπος"), modelPanel));
    modelLayout->addWidget(DeviceType, 1);
    modelLayout->addWidget(BtnDefaultPrm);

    auto *pcPanel = new QGroupBox(tr("Υπολογιστής (Φυσικής Σύνδεσης)"), DataPage);
    auto *pcLayout = new QFormLayout(pcPanel);
    pcLayout->addRow(tr("Όνομα"), PCName);
    pcLayout->addRow(QString(), CurrentPC);

    auto *pageLayout = new QVBoxLayout(DataPage);
    pageLayout->addWidget(modelPanel);
    pageLayout->addWidget(pcPanel);
    pageLayout->addStretch(1);
    PageControl->addTab(DataPage, tr("Στοιχεία - Επικοινωνία"));

    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(PageControl, 1);
    resize(480, 260);

    // Drops the connections from OK to this form made by the base class, so that a press runs
    // BtnOkClick alone and the form cannot close before the save.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &T_DevicePrm::BtnOkClick);
    connect(BtnDefaultPrm, &QPushButton::clicked, this, &T_DevicePrm::BtnDefaultPrmClick);
    connect(BtnApply, &QPushButton::clicked, this, &T_DevicePrm::BtnApplyClick);
    // The clicked signal comes from the user only. The setChecked calls in LoadParams and
    // PcNameExit therefore don't run CurrentPCClick, which would overwrite the name.
    connect(CurrentPC, &QCheckBox::clicked, this, &T_DevicePrm::CurrentPCClick);
    connect(PCName, &QLineEdit::editingFinished, this, &T_DevicePrm::PcNameExit);
}

bool T_DevicePrm::ConfirmChange()
{
    return AskQuestion(tr("Το τερματικό σύστημα είναι ενεργοποιημένο. Επιβεβαίωση αλλαγής παραμετροποίησης;"),
                       QString(), mrNo)
           == mrYes;
}

// Changes the holder in memory only; nothing is saved here. Without a device it answers false.
bool T_DevicePrm::SetDefaultParams()
{
    if (!Device)
        return false;
    if (IsOpen(*Device) && !ConfirmChange())
        return false;
    Device->Params = Device->GetDefaultParams();
    Device->TimerInterval = 1000;
    return true;
}

void T_DevicePrm::LoadParams()
{
    if (!Device)
        return;
    // The box follows the holder's own test of its binding, while PcNameExit later compares the
    // typed text with this computer's name.
    CurrentPC->setChecked(!Device->IsBoundToOtherPC());
    PCName->setText(Device->PCName);
    setWindowTitle(tr("Παράμετροι τερματικού συστήματος: ") + Device->Description);
    DeviceType->setText(Device->GetInfo().ModelName);
}

bool T_DevicePrm::PCNameChanged(bool apply)
{
    if (!Device)
        return false;
    // The comparison is exact, so a change of case alone counts as a change. It is made before the
    // write, so the answer is right with apply set as well.
    const bool changed = PCName->text() != Device->PCName;
    if (apply)
        Device->PCName = PCName->text();
    return changed;
}

void T_DevicePrm::AfterSave()
{
}

// Called only for a device that was active, while it is still running.
void T_DevicePrm::BeforeReactivate()
{
}

void T_DevicePrm::ApplyParams()
{
}

void T_DevicePrm::FormShow()
{
    T_ModalForm::FormShow();
    PageControl->setCurrentWidget(DataPage);
    if (!Device)
        return;
    if (!Device->Communicating)
        DeviceType->setStyleSheet(QStringLiteral("color: red;"));
    // Runs before LoadParams so that the widgets, including those of derived dialogs, show the
    // defaults and not empty settings.
    if (Device->Params.isEmpty())
        SetDefaultParams();
    LoadParams();
}

// With nothing changed the dialog closes without touching the device. A refused question leaves it
// open with the edits intact and the holder unchanged.
void T_DevicePrm::BtnOkClick()
{
    // OK stays disabled while the device is saved and activated again.
    struct TButtonLock
    {
        QPushButton *Button;
        explicit TButtonLock(QPushButton *button) : Button(button) { Button->setEnabled(false); }
        // The destructor enables OK on every way out, early returns and exceptions included.
        ~TButtonLock() { Button->setEnabled(true); }
    } lock(BtnOk);
    if (!Device || !PCNameChanged(false)) {
        done(mrOk);
        return;
    }
    // A name the row cannot hold is refused before the device is touched.
    CheckStorableText(PCName->text(), QStringLiteral("TR_PCNAME"), PCNameLength);
    const bool wasActive = Device->Active;
    if ((Device->Active || Device->Communicating) && !ConfirmChange())
        return;
    if (wasActive) {
        BeforeReactivate();
        Device->Deactivate();
        Device->Disabled = false;
    }
    // The holder must have the new values before SaveParams, and the save must come before
    // Activate, so the device starts with what was stored.
    PCNameChanged(true);
    Device->SaveParams();
    Device->Deactivate();
    Device->Activate();
    AfterSave();
    done(mrOk);
}

void T_DevicePrm::BtnDefaultPrmClick()
{
    SetDefaultParams();
}

void T_DevicePrm::BtnApplyClick()
{
    if (Device && IsOpen(*Device) && !ConfirmChange())
        return;
    ApplyParams();
}

void T_DevicePrm::CurrentPCClick()
{
    // Unticking empties the name, leaving the user to type another computer.
    PCName->setText(CurrentPC->isChecked() ? GetPCName() : QString());
}

void T_DevicePrm::PcNameExit()
{
    CurrentPC->setChecked(PCName->text() == GetPCName());
}
