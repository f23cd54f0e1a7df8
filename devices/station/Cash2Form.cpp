/*
 * Builds the station set-up dialog out of page objects and hands nearly all of its work to them.
 * The constructor installs the picker dialogs, creates the pages in tab order and wires the few
 * that depend on each other; the pages reach the holder and the dialogs back through the form as
 * their host. Loading gives each page the same settings snapshot, and storing collects their edits
 * in one record that is compared with the holder before it is applied. Showing the form starts the
 * status monitor, and closing or destroying it stops the monitor and leaves the key grid.
 */
#include "Cash2Form.h"

#include "AdvertiserPanel.h"
#include "Cash2FormWidgets_p.h"
#include "StationHooks.h"
#include "StationControlPage.h"
#include "StationPages.h"
#include "StationTablePages.h"
#include "StationTextPages.h"
#include "StationSettings.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ModalResult.h>
#include <core/ui/Dlgs.h>

#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Cash2FormWidgets;

TStationHooks &StationHooks()
{
    // Created on the first call and shared from then on; callers get a reference, so a hook set by
    // one is seen by the others.
    static TStationHooks hooks;
    return hooks;
}

T_Cash2Form::T_Cash2Form(QWidget *parent) : T_CashForm(parent, 19)
{
    setObjectName(QStringLiteral("T_Cash2Form"));
    // The pickers are installed before the pages below are built, because the pages receive the
    // form as host and reach these functions through PageDialogs(). SetDialogs() swaps the whole
    // set, so a replacement must fill in each function that will be called.
    m_dialogs.ChooseColor = ColorChooser(this);
    m_dialogs.ChooseFont = FontChooser(this);
    m_dialogs.ChooseFolder = FolderChooser(this, tr("Επιλογή Φακέλου"));
    m_dialogs.ChooseImageFile = [this] {
        // Cancelling the file dialog gives an empty string.
        return QFileDialog::getOpenFileName(this, tr("Logo"), QString(),
                                            tr("Image Files (*.jpg *.jpeg *.bmp);;All Files (*)"));
    };
    m_dialogs.ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };
    VatMDS->FieldByName(QStringLiteral("VatData")).SetDisplayFormat(QStringLiteral("0.0"));
    DepMDS->FieldByName(QStringLiteral("DepVatData")).SetDisplayFormat(QStringLiteral("0.0"));

    // This one is a section of the first tab, not a tab of its own, so it goes into m_sections and
    // is loaded and stored ahead of the tabs.
    m_devicePort = new TDevicePortPage(*this);
    AddDataSection(m_devicePort);
    BoldHeading(BottomPanel);
    // The order of these calls is both the tab order and the order in which the tabs load and
    // store.
    m_keyboard = addPage(new TKeyboardPage(*this));
    m_display1 = addPage(new TCustomerDisplayPage(*this, 1));
    m_display2 = addPage(new TCustomerDisplayPage(*this, 2));
    m_appDisplay = addPage(new TAppDisplayPage(*this));
    m_scanner = addPage(new TScannerPage(*this));
    m_registerScanner = addPage(new TRegisterScannerPage(*this));
    m_drawer = addPage(new TDrawerPage(*this));
    // The scale page takes a reference to the scanner page, so the scanner page must be created
    // first.
    m_scale = addPage(new TScalePage(*this, *m_scanner));
    m_texts = addPage(new TReceiptTextsPage(*this));
    // The department and payment pages below are handed this page, so it has to exist before them.
    m_vat = addPage(new TVatPage(*this, *VatMDS, VatSource, *DepMDS));
    m_departments = addPage(new TDepartmentPage(*this, *DepMDS, DepSource, *m_vat));
    m_payments = addPage(new TPaymentPage(*this, *m_vat));
    m_saleTypes = addPage(new TSaleTypePage(*this));
    m_control = addPage(new TControlPage(*this));
    m_printer = addPage(new TAuxPrinterPage(*this));
    m_modem = addPage(new TModemPage(*this));
    m_eft1 = addPage(new TCardTerminalPage(*this, 1));
    m_eft2 = addPage(new TCardTerminalPage(*this, 2));
    m_advertiser = addPage(new TAdvertiserPage(*this));
    m_monitor = addPage(new TReceiptMonitorPage(*this));
    m_cashMachine = addPage(new TCashMachinePage(*this));
    connect(m_scanner, &TScannerPage::ScannerScaleChosen, m_scale, &TScalePage::ClearModel);
    // Connected after the tabs are added, so building the form does not call Entered(). The cast
    // yields null for a tab that is not a TStationPage and for index -1, when no tab is current.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (auto *page = qobject_cast<TStationPage *>(PageControl->widget(index)))
            page->Entered();
    });
    PageControl->setUsesScrollButtons(true);
    setMinimumSize(600, 420);
    resize(700, 500);
}

T_Cash2Form::~T_Cash2Form()
{
    // The pages are still alive here, since child widgets are deleted later, in the base
    // destructor. After a normal close, LeaveGrid() and StopMonitor() have already run in
    // closeEvent(), so both must stand a second call.
    m_keyboard->LeaveGrid();
    StopMonitor();
    m_scanner->ReleaseTestScanner();
}

// -- The pages ---------------------------------------------------------------------------------

void T_Cash2Form::AddPage(TStationPage *page)
{
    page->setParent(PageControl);
    PageControl->addTab(page, page->Caption());
    m_tabs.append(page);
}

void T_Cash2Form::ReplacePage(TStationPage *page)
{
    // Pages are matched by object name, so the new page must carry the name of the one it replaces
    // before it is passed in.
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        TStationPage *replaced = m_tabs.at(i);
        if (replaced->objectName() != page->objectName())
            continue;
        // The tab index is looked up separately because a position in m_tabs need not equal the
        // position in PageControl.
        const int index = PageControl->indexOf(replaced);
        PageControl->removeTab(index);
        // Kept (hidden), since other pages may still lean on it.
        replaced->setParent(this);
        replaced->hide();
        page->setParent(PageControl);
        PageControl->insertTab(index, page, page->Caption());
        // From here the old page is no longer loaded or stored. Typed members such as m_vat still
        // point to it, which is why VatPage() and DepartmentPage() search by name instead.
        m_tabs[i] = page;
        return;
    }
    // No page has that name, so the new one becomes the last tab.
    AddPage(page);
}

void T_Cash2Form::AddDataSection(QWidget *section, bool besideModel)
{
    // Inserting at the index of BottomPanel pushes that panel down, so sections added one after
    // another keep their call order above it. A plain widget is only laid out; just a TStationPage
    // joins loading and storing.
    TabDataLayout->insertWidget(besideModel ? 1 : TabDataLayout->indexOf(BottomPanel), section);
    if (auto *page = qobject_cast<TStationPage *>(section))
        m_sections.append(page);
}

TStationPage *T_Cash2Form::Page(const QString &name) const
{
    for (TStationPage *page : pages()) {
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

TVatPage &T_Cash2Form::VatPage() const
{
    // The cast is unchecked and the result is dereferenced, so a page named TabVat must exist, and
    // a replacement for it must derive from TVatPage.
    return *static_cast<TVatPage *>(Page(QStringLiteral("TabVat")));
}

TDepartmentPage &T_Cash2Form::DepartmentPage() const
{
    return *static_cast<TDepartmentPage *>(Page(QStringLiteral("TabDep")));
}

QList<TStationPage *> T_Cash2Form::pages() const
{
    // A new list is returned, so a page that adds or replaces another during a loop does not
    // disturb that loop.
    return m_sections + m_tabs;
}

T_PointOfSalesDM *T_Cash2Form::Driver() const
{
    // The holder keeps ownership of the driver; callers must handle null, which means no holder or
    // a holder without a driver.
    return Device ? Device->PosDriver.get() : nullptr;
}

bool T_Cash2Form::ConfirmCommand()
{
    // The tests run left to right, so the question appears only for a holder with status 3;
    // otherwise the answer is false without asking.
    return Device && Device->GetStatus() == 3 && AskQuestion(tr("Επιβεβαίωση"), QString(), mrNo) == mrYes;
}

void T_Cash2Form::ShowTab(QWidget *page, bool shown)
{
    // The index is -1 for a widget that is not a tab, such as a replaced page, and the call then
    // does nothing.
    const int index = PageControl->indexOf(page);
    if (index >= 0)
        PageControl->setTabVisible(index, shown);
}

void T_Cash2Form::TabsChanged()
{
    for (TStationPage *page : std::as_const(m_tabs))
        ShowTab(page, page->ShownForHolder());
}

// -- Loading and storing -------------------------------------------------------------------------

void T_Cash2Form::LoadParams()
{
    T_CashForm::LoadParams();
    if (!Device)
        return;
    // While this is set, Loading() lets pages tell values being filled in from edits by the user.
    m_loading = true;
    const TStationSettings settings = TStationSettings::Of(*Device);
    for (TStationPage *page : pages())
        page->Load(settings);
    m_loading = false;
}

bool T_Cash2Form::StoreParams(bool store)
{
    if (!Device)
        return T_CashForm::StoreParams(store);
    // Starting from the holder's current values means that whatever no page writes stays as it
    // was. Pages write into this copy only, so a call with store false changes nothing through
    // them and merely reports differences.
    TStationSettings settings = TStationSettings::Of(*Device);
    settings.Params = StationSettings::ExtendedParams(Device->Params);
    for (TStationPage *page : pages())
        page->Store(settings);
    bool changed = T_CashForm::StoreParams(store);
    // Compared before ApplyTo(), since afterwards the holder would already match. The base call
    // stands on its own line so that it runs in every case: if it reports false and a page's value
    // differs, the result is still true.
    changed = changed || settings.Differs(*Device);
    if (store)
        settings.ApplyTo(*Device);
    return changed;
}

bool T_Cash2Form::SetDefault()
{
    if (!T_CashForm::SetDefault())
        return false;
    // The pages show copies of the holder's values, so they are reloaded once the base has
    // accepted the defaults.
    LoadParams();
    return true;
}

// -- Showing, following the device, closing ---------------------------------------------------------

void T_Cash2Form::FormCreate()
{
    T_CashForm::FormCreate();
    m_printer->FillLists();
}

void T_Cash2Form::FormShow()
{
    T_CashForm::FormShow();
    resize(700, 500);
    // Pages prepare themselves first, then tab visibility is decided, and the monitor starts last.
    for (TStationPage *page : pages())
        page->Showing();
    TabsChanged();
    StartMonitor();
}

void T_Cash2Form::StartMonitor()
{
    m_control->StartMonitor();
}

void T_Cash2Form::StopMonitor()
{
    m_control->StopMonitor();
}

bool T_Cash2Form::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // The key grid gets the key first; if it takes it, the base form never sees it.
    if (m_keyboard->GridKey(event, focused))
        return true;
    return T_CashForm::CMChildKey(event, focused);
}

void T_Cash2Form::closeEvent(QCloseEvent *event)
{
    m_keyboard->LeaveGrid();
    StopMonitor();
    T_CashForm::closeEvent(event);
}

// -- What the pages do, by the form's names ------------------------------------------------------------

void T_Cash2Form::SetDisplay1Defaults() { m_display1->SetDefaults(); }
void T_Cash2Form::SetDisplay2Defaults() { m_display2->SetDefaults(); }
void T_Cash2Form::RefreshStatus() { m_control->RefreshStatus(); }
void T_Cash2Form::LoadKeyMap(const QString &keyMap) { m_keyboard->LoadKeyMap(keyMap); }
QString T_Cash2Form::StoredKeyMap() const { return m_keyboard->StoredKeyMap(); }
void T_Cash2Form::SelectKeyRow(int keyCode) { m_keyboard->SelectKeyRow(keyCode); }
void T_Cash2Form::BtnDefKeyClick() { m_keyboard->SetDefaults(); }
void T_Cash2Form::ScaleDefaults() { m_scale->SetDefaults(); }
void T_Cash2Form::ScanerDefaults() { m_scanner->SetDefaults(); }
void T_Cash2Form::DrawerDefaults() { m_drawer->SetDefaults(); }
void T_Cash2Form::ModemDefaults() { m_modem->SetDefaults(); }
void T_Cash2Form::AppDisplayDefaults() { m_appDisplay->SetDefaults(); }
// Only 1 picks the first terminal; any other number falls to the second. EftPair(), EftTest() and
// DisplayTest() choose the same way.
void T_Cash2Form::EftDefaults(int terminal) { (terminal == 1 ? m_eft1 : m_eft2)->SetDefaults(); }
void T_Cash2Form::CashTerminalDefaults() { m_cashMachine->SetDefaults(); }
void T_Cash2Form::DisplayTest(int display) { (display == 1 ? m_display1 : m_display2)->Test(); }
void T_Cash2Form::ScaleTest() { m_scale->Test(); }
void T_Cash2Form::ScanerTest() { m_scanner->Test(); }
void T_Cash2Form::WeightTest() { m_scanner->WeightTest(); }
void T_Cash2Form::DrawerTest() { m_drawer->Test(); }
void T_Cash2Form::CashTerminalTest() { m_cashMachine->Test(); }
void T_Cash2Form::EftPair(int terminal) { (terminal == 1 ? m_eft1 : m_eft2)->Pair(); }
void T_Cash2Form::EftTest(int terminal) { (terminal == 1 ? m_eft1 : m_eft2)->Test(); }
void T_Cash2Form::FtpTest() { m_advertiser->Panel().FtpTest(); }
void T_Cash2Form::WeatherTest() { m_advertiser->Panel().WeatherTest(); }
void T_Cash2Form::ScannerReceived(const QString &frame, const QString &code) { m_scanner->Received(frame, code); }
void T_Cash2Form::XReportClick() { m_control->XReport(); }
void T_Cash2Form::ZReportClick() { m_control->ZReport(); }
void T_Cash2Form::CheckEftClick() { m_control->CheckEft(); }
// The feed index counts from zero, so the first button passes 0 and the second 1.
void T_Cash2Form::Feed1Click() { m_control->Feed(0); }
void T_Cash2Form::Feed2Click() { m_control->Feed(1); }
void T_Cash2Form::CouponClick() { m_control->Coupon(); }
// Goes through the lookup by name, so a replaced VAT page is the one that is read.
void T_Cash2Form::GetVatClick() { VatPage().Read(); }
void T_Cash2Form::GetDepClick() { DepartmentPage().Read(); }
void T_Cash2Form::GetPayClick() { m_payments->Read(); }
void T_Cash2Form::GetSaleTypesClick() { m_saleTypes->Read(); }
void T_Cash2Form::ClearVatTable() { VatPage().Clear(); }
void T_Cash2Form::ClearDepTable() { DepartmentPage().Clear(); }
void T_Cash2Form::ClearPayTable() { m_payments->Clear(); }
void T_Cash2Form::ProgVatsClick() { m_control->ProgramVats(); }
void T_Cash2Form::ProgDepartmentsClick() { m_control->ProgramDepartments(); }
void T_Cash2Form::ProgPaymentsClick() { m_control->ProgramPayments(); }
