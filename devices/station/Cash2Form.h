#pragma once

#include "CashForm.h"
#include "StationPage.h"

#include <QList>
#include <QString>

class QKeyEvent;
class TAdvertiserPage;
class TAppDisplayPage;
class TAuxPrinterPage;
class TCardTerminalPage;
class TCashMachinePage;
class TControlPage;
class TCustomerDisplayPage;
class TDepartmentPage;
class TDevicePortPage;
class TDrawerPage;
class TKeyboardPage;
class TModemPage;
class TPaymentPage;
class TReceiptMonitorPage;
class TReceiptTextsPage;
class TRegisterScannerPage;
class TSaleTypePage;
class TScalePage;
class TScannerPage;
class TVatPage;

// The station set-up form: the device's own port, its peripherals (customer
// displays, the application display, scale, keyboard, scanners, drawer,
// auxiliary printer, modem, receipt monitor, cash machine, card terminals,
// advertising screen), the settings texts, the VAT, department, payment and
// sale-type tables, the live device's status, its operator commands and the
// reads of its tables. It is the parameter dialog of kind 0 and the base of
// the per-model dialogs. It composes its pages (StationPages.h), one class
// each, which load their own part of the holder's values and store it into one
// record the form compares with the holder and hands over (TStationSettings);
// a per-model dialog adds a page or a section of the first tab, or replaces a
// page, and reaches the pages it changes through their own faces.
class T_Cash2Form : public T_CashForm, public TStationPageHost
{
    Q_OBJECT
public:
    explicit T_Cash2Form(QWidget *parent = nullptr);
    ~T_Cash2Form() override;

    bool SetDefault() override;
    void LoadParams() override;
    bool StoreParams(bool store) override;
    void StartMonitor() override;
    void StopMonitor() override;

    // The pages: a tab after the others, one put in the place of the page of its
    // object name, a section of the first tab (beside the model, or above the
    // computer's panel). The form owns them.
    void AddPage(TStationPage *page);
    void ReplacePage(TStationPage *page);
    void AddDataSection(QWidget *section, bool besideModel = false);
    TStationPage *Page(const QString &name) const;
    TDevicePortPage &DevicePortPage() const { return *m_devicePort; }
    TKeyboardPage &KeyboardPage() const { return *m_keyboard; }
    TVatPage &VatPage() const;
    TDepartmentPage &DepartmentPage() const;

    // The default ports of customer displays 1 and 2.
    void SetDisplay1Defaults();
    void SetDisplay2Defaults();
    // One tick of the status page.
    void RefreshStatus();
    // The key grid from a stored key map, and the key map of the grid (256 characters).
    void LoadKeyMap(const QString &keyMap);
    QString StoredKeyMap() const;
    // Moves the key grid to the row of a key code.
    void SelectKeyRow(int keyCode);
    // "Αρχικές Ρυθμίσεις" of the keyboard tab: identity map, the keyboard's default port.
    void BtnDefKeyClick();

    // Peripheral defaults and tests.
    void ScaleDefaults();
    void ScanerDefaults();
    void DrawerDefaults();
    void ModemDefaults();
    void AppDisplayDefaults();
    void EftDefaults(int terminal);
    void CashTerminalDefaults();
    void DisplayTest(int display);
    void ScaleTest();
    void ScanerTest();
    void WeightTest();
    void DrawerTest();
    void CashTerminalTest();
    void EftPair(int terminal);
    void EftTest(int terminal);
    void FtpTest();
    void WeatherTest();
    // What the scanner under test sent: the raw frame and the code it passes on.
    void ScannerReceived(const QString &frame, const QString &code);

    // Operator commands and reads of the device tables.
    void XReportClick();
    void ZReportClick();
    void CheckEftClick();
    void Feed1Click();
    void Feed2Click();
    void CouponClick();
    void GetVatClick();
    void GetDepClick();
    void GetPayClick();
    void GetSaleTypesClick();
    void ClearVatTable();
    void ClearDepTable();
    void ClearPayTable();
    void ProgVatsClick();
    void ProgDepartmentsClick();
    void ProgPaymentsClick();

    // The dialogs the pickers and the programming commands open; tests replace them.
    using TDialogs = TStationDialogs;
    const TDialogs &Dialogs() const { return m_dialogs; }
    void SetDialogs(TDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The pages' host.
    T_FiscalDeviceDM *Holder() const override { return Device; }
    T_PointOfSalesDM *Driver() const override;
    const TStationDialogs &PageDialogs() const override { return m_dialogs; }
    bool ConfirmCommand() override;
    bool Loading() const override { return m_loading; }
    void TabsChanged() override;
    void ShowTab(QWidget *page, bool shown) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    // Keys pressed in the key grid select their row instead of acting on the form.
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Every page and section that loads and stores, the tabs in their order.
    QList<TStationPage *> pages() const;
    template<typename Page>
    Page *addPage(Page *page)
    {
        AddPage(page);
        return page;
    }

    TDialogs m_dialogs;
    QList<TStationPage *> m_tabs;
    QList<TStationPage *> m_sections;
    TDevicePortPage *m_devicePort;
    TKeyboardPage *m_keyboard;
    TCustomerDisplayPage *m_display1;
    TCustomerDisplayPage *m_display2;
    TAppDisplayPage *m_appDisplay;
    TScannerPage *m_scanner;
    TRegisterScannerPage *m_registerScanner;
    TDrawerPage *m_drawer;
    TScalePage *m_scale;
    TReceiptTextsPage *m_texts;
    TVatPage *m_vat;
    TDepartmentPage *m_departments;
    TPaymentPage *m_payments;
    TSaleTypePage *m_saleTypes;
    TControlPage *m_control;
    TAuxPrinterPage *m_printer;
    TModemPage *m_modem;
    TCardTerminalPage *m_eft1;
    TCardTerminalPage *m_eft2;
    TAdvertiserPage *m_advertiser;
    TReceiptMonitorPage *m_monitor;
    TCashMachinePage *m_cashMachine;
    bool m_loading = false;
};
