/*
 * Edits which computer a fiscal device is bound to and prepares in-memory VAT and department
 * tables that number their new rows and refuse incomplete ones. FormShow copies Device into the
 * controls through LoadParams; OK first asks StoreParams(false) whether anything differs, and only
 * then calls StoreParams(true), saves, and restarts the device. StartMonitor, StopMonitor and
 * ApplyParams are empty here but are called at fixed points where a descendant can act. The
 * methods that read Device check it for null first.
 */
#include "CashForm.h"

#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// Widgets created here without a parent get one later, when a layout, the tab widget or the scroll
// area takes them in. A new widget must be placed in one of these, or the dialog will not own it.
T_CashForm::T_CashForm(QWidget *parent, int departmentNameLength)
    : T_ModalForm(parent)
    , PageControl(new QTabWidget(PanClient))
    , TabData(new QWidget)
    , DeviceType(new QLineEdit)
    , BtnDefaultPrm(new QPushButton(tr("Αρχικές Ρυθμίσεις")))
    , BottomPanel(new QGroupBox(tr("Υπολογιστής (Φυσικής Σύνδεσης)")))
    , PCName(new QLineEdit)
    , CurrentPC(new QCheckBox(tr("Σύνδεση στο τρέχον PC ")))
    , BtnApply(new QPushButton(tr("Εφαρμογή"), PanButton))
    , VatMDS(new TdxMemData(this))
    , DepMDS(new TdxMemData(this))
    , YesNoLDS(new TLookupDataSet({tr("F=Όχι"), tr("T=Ναι")}, this))
    , VatSource(new TDataSource(this))
    , DepSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("T_CashForm"));
    setWindowTitle(tr("Παράμετροι Ταμειακού Συστήματος"));
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabData->setObjectName(QStringLiteral("TabData"));
    DeviceType->setObjectName(QStringLiteral("DeviceType"));
    DeviceType->setReadOnly(true);
    BtnDefaultPrm->setObjectName(QStringLiteral("BtnDefaultPrm"));
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    PCName->setObjectName(QStringLiteral("PCName"));
    PCName->setMaxLength(39);
    CurrentPC->setObjectName(QStringLiteral("CurrentPC"));
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    // ApplyParams does nothing at this level, so a descendant that fills it in has to both show
    // and enable this button.
    BtnApply->hide();
    BtnApply->setEnabled(false);

    auto *modelPanel = new QGroupBox(TabData);
    auto *modelLayout = new QHBoxLayout(modelPanel);
    modelLayout->addWidget(new QLabel(tr("Τύπος"), modelPanel));
    modelLayout->addWidget(DeviceType, 1);
    modelLayout->addWidget(BtnDefaultPrm);
    // The first tab scrolls when the dialog is smaller than what the model adds to it.
    auto *dataContent = new QWidget;
    dataContent->setObjectName(QStringLiteral("TabDataContent"));
    auto *dataScroll = new QScrollArea(TabData);
    dataScroll->setWidgetResizable(true);
    dataScroll->setFrameShape(QFrame::NoFrame);
    auto *dataOuter = new QVBoxLayout(TabData);
    dataOuter->setContentsMargins(0, 0, 0, 0);
    dataOuter->addWidget(dataScroll);
    TabDataLayout = new QVBoxLayout(dataContent);
    TabDataLayout->addWidget(modelPanel);
    TabDataLayout->addWidget(BottomPanel);
    TabDataLayout->addStretch(1);
    // Qt wants the content's layout in place before setWidget; a layout added later would leave
    // the content invisible.
    dataScroll->setWidget(dataContent);
    auto *pcLayout = new QFormLayout(BottomPanel);
    pcLayout->addRow(tr("Όνομα"), PCName);
    pcLayout->addRow(QString(), CurrentPC);
    PageControl->addTab(TabData, tr("Στοιχεία - Επικοινωνία"));
    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(PageControl, 1);

    VatMDS->setObjectName(QStringLiteral("VatMDS"));
    VatMDS->AddField(QStringLiteral("VatCode"), ftInteger).SetDisplayLabel(tr("Κατ."));
    // VatCode is closed to typing, so the code writes it with SetComputedValue, on insert and when
    // renumbering.
    VatMDS->FieldByName(QStringLiteral("VatCode")).SetReadOnly(true);
    VatMDS->AddField(QStringLiteral("VatData"), ftFloat).SetDisplayLabel(tr("ΦΠΑ %"));
    VatMDS->SetSortedField(QStringLiteral("VatCode"));
    VatSource->SetDataSet(VatMDS);

    DepMDS->setObjectName(QStringLiteral("DepMDS"));
    DepMDS->AddField(QStringLiteral("DepCode"), ftSmallint).SetDisplayLabel(tr("Κωδικός"));
    DepMDS->AddField(QStringLiteral("DepDesc"), ftString, departmentNameLength).SetDisplayLabel(tr("Περιγραφή"));
    DepMDS->AddField(QStringLiteral("DepVat"), ftSmallint).SetDisplayLabel(tr("ΦΠΑ"));
    // DepVat holds a VatCode, and the rate shown is read from VatMDS: a department with DepVat 2
    // shows the VatData of the row whose VatCode is 2.
    DepMDS->AddLookupField(QStringLiteral("DepVatData"), ftFloat, 0, QStringLiteral("DepVat"), VatMDS,
                           QStringLiteral("VatCode"), QStringLiteral("VatData"))
        .SetDisplayLabel(tr("ΦΠΑ %"));
    DepMDS->AddField(QStringLiteral("DepDef"), ftString, 1).SetVisible(false);
    DepMDS->AddLookupField(QStringLiteral("DepDefault"), ftString, 10, QStringLiteral("DepDef"), YesNoLDS,
                           QStringLiteral("Key"), QStringLiteral("Value"))
        .SetDisplayLabel(tr("Προτεινόμενο"));
    DepMDS->SetSortedField(QStringLiteral("DepCode"));
    DepSource->SetDataSet(DepMDS);

    // A new row takes its code from its record number; a row without its value is dropped.
    VatMDS->AfterInsert = [](TDataSet &rows) {
        rows.FieldByName(QStringLiteral("VatCode")).SetComputedValue(rows.FieldByName(QStringLiteral("RecId")).Value());
    };
    DepMDS->AfterInsert = [](TDataSet &rows) {
        // Unlike VatCode, DepCode is an ordinary editable field, so this is only a first proposal
        // that the user can overwrite.
        rows.FieldByName(QStringLiteral("DepCode")).SetValue(rows.FieldByName(QStringLiteral("RecId")).Value());
    };
    VatMDS->BeforePost = [](TDataSet &rows) {
        // Cancel has to come before Abort, because Abort leaves the handler and stops the post
        // under way.
        if (rows.FieldByName(QStringLiteral("VatData")).IsNull()) {
            rows.Cancel();
            Abort();
        }
    };
    DepMDS->BeforePost = [](TDataSet &rows) {
        if (rows.FieldByName(QStringLiteral("DepVat")).IsNull()) {
            rows.Cancel();
            Abort();
        }
    };
    VatMDS->AfterDelete = [this](TDataSet &) { renumberVatRows(); };

    // DepMDS looks up values in the other two tables, so they are opened first.
    YesNoLDS->Open();
    VatMDS->Open();
    DepMDS->Open();

    // Drops whatever the base class connected from OK to this dialog, so that a click runs
    // BtnOkClick alone and cannot close the dialog by a second route.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &T_CashForm::BtnOkClick);
    connect(BtnApply, &QPushButton::clicked, this, &T_CashForm::BtnApplyClick);
    connect(BtnDefaultPrm, &QPushButton::clicked, this, &T_CashForm::BtnDefaultPrmClick);
    // clicked comes from the user only, not from setChecked. With toggled, typing another
    // computer's name would untick the box in PCNameExit, and CurrentPCClick would then wipe that
    // name.
    connect(CurrentPC, &QCheckBox::clicked, this, &T_CashForm::CurrentPCClick);
    connect(PCName, &QLineEdit::editingFinished, this, &T_CashForm::PCNameExit);
}

T_CashForm::~T_CashForm() = default;

// Without a device the answer is false, so BtnApplyClick goes on with no question.
bool T_CashForm::DeviceOpen() const
{
    if (!Device)
        return false;
    const int status = Device->GetStatus();
    return status == 1 || status == 3;
}

bool T_CashForm::ConfirmChange(bool)
{
    return AskQuestion(tr("Το ταμειακό σύστημα είναι ενεργοποιημένο. Επιβεβαίωση αλλαγής παραμετροποίησης;"),
                       QString(), mrNo)
           == mrYes;
}

// The defaults go into the holder at once, before OK is pressed, and the controls are not
// refreshed here. Params is replaced as a whole; the computer name is left alone.
bool T_CashForm::SetDefault()
{
    if (!Device)
        return false;
    if (DeviceOpen() && !ConfirmChange(true))
        return false;
    Device->Params = Device->GetDefaultParams();
    Device->TimerInterval = 1000;
    return true;
}

void T_CashForm::LoadParams()
{
    if (!Device)
        return;
    // Case is ignored when loading: a stored "till1" ticks the box on a computer called "TILL1".
    CurrentPC->setChecked(Device->PCName.compare(GetPCName(), Qt::CaseInsensitive) == 0);
    PCName->setText(Device->PCName);
    setWindowTitle(tr("Παράμετροι ταμειακού συστήματος: ") + Device->Description);
    DeviceType->setText(Device->GetInfo().ModelName);
}

bool T_CashForm::StoreParams(bool store)
{
    if (!Device)
        return false;
    // The comparison is made before SetPCName runs, so a call with store set still reports whether
    // the name differed. It is case-sensitive, so a change of case alone counts as a change.
    const bool changed = PCName->text() != Device->PCName;
    if (store)
        Device->SetPCName(PCName->text());
    return changed;
}

void T_CashForm::StartMonitor()
{
}

void T_CashForm::StopMonitor()
{
}

void T_CashForm::ApplyParams()
{
}

void T_CashForm::FormShow()
{
    T_ModalForm::FormShow();
    PageControl->setCurrentWidget(TabData);
    if (!Device)
        return;
    if (!Device->Communicating)
        DeviceType->setStyleSheet(QStringLiteral("color: red;"));
    // A holder with no settings gets the defaults before LoadParams, so the controls show them.
    // The result is not checked: if the user refuses, the controls are loaded all the same.
    if (Device->Params.isEmpty())
        SetDefault();
    LoadParams();
}

void T_CashForm::BtnOkClick()
{
    // OK stays disabled while the sequence runs, whatever way it ends.
    struct TButtonLock
    {
        QPushButton *Button;
        explicit TButtonLock(QPushButton *button) : Button(button) { Button->setEnabled(false); }
        ~TButtonLock() { Button->setEnabled(true); }
    } lock(BtnOk);
    // Each way out of this method ends in mrOk, so the modal result does not tell the caller
    // whether anything was saved.
    if (!Device || !StoreParams(false)) {
        done(mrOk);
        return;
    }
    const bool running = Device->Active || Device->Communicating;
    if (running && !ConfirmChange(false)) {
        done(mrOk);
        return;
    }
    // A working device is stopped before its settings are replaced, and the monitor before the
    // device it follows.
    if (running) {
        StopMonitor();
        Device->Deactivate();
        Device->Disabled = false;
    }
    StoreParams(true);
    Device->SaveParams();
    // Reached for an idle device as well, so an accepted change always ends in an attempt to
    // activate with the new settings.
    Device->Deactivate();
    Device->Activate();
    StartMonitor();
    done(mrOk);
}

void T_CashForm::BtnApplyClick()
{
    if (DeviceOpen() && !ConfirmChange(true))
        return;
    ApplyParams();
}

void T_CashForm::BtnDefaultPrmClick()
{
    SetDefault();
}

void T_CashForm::CurrentPCClick()
{
    PCName->setText(CurrentPC->isChecked() ? GetPCName() : QString());
}

void T_CashForm::PCNameExit()
{
    CurrentPC->setChecked(PCName->text() == GetPCName());
}

// Closes the gap a deletion leaves, so that codes run from 1 without holes: 1, 3, 4 become 1, 2,
// 3. m_renumbering makes a nested call return at once.
void T_CashForm::renumberVatRows()
{
    if (m_renumbering)
        return;
    m_renumbering = true;
    const TBookmark place = VatMDS->Bookmark();
    VatMDS->DisableControls();
    VatMDS->First();
    for (int position = 1; !VatMDS->Eof(); ++position) {
        TField &code = VatMDS->FieldByName(QStringLiteral("VatCode"));
        // Rows already in place are not edited. Lowering a code to its position keeps the sort
        // order, since 3 turned into 2 still lies between 1 and 4, so Next reaches the right row.
        if (code.AsInteger() != position) {
            VatMDS->Edit();
            code.SetComputedValue(position);
            VatMDS->Post();
        }
        VatMDS->Next();
    }
    // After the last remaining row is deleted the loop does not run and there may be no row to
    // return to.
    if (VatMDS->BookmarkValid(place))
        VatMDS->GotoBookmark(place);
    VatMDS->EnableControls();
    m_renumbering = false;
}
