#pragma once

#include "CashForm.h"
#include "SettingsFields.h"

#include <devices/fiscal/PosTables.h>
#include <devices/peripherals/DisplayLineMirror.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TAdvertiserPanel;
class TDBGrid;
class T_CustomerDisplayDM;
class T_PointOfSalesDM;
namespace StationSettings {
class TFieldReader;
}

// One port panel of a tab: port, baud rate, parity, data and stop bits, the
// five bytes that start every peripheral block of the configuration string.
struct TPortControls
{
    QComboBox *Port = nullptr;
    QComboBox *Baud = nullptr;
    QComboBox *Parity = nullptr;
    QComboBox *Data = nullptr;
    QComboBox *Stop = nullptr;
    QWidget *Panel = nullptr;

    // The five lists in the order of their bytes.
    QList<QComboBox *> Lists() const { return {Port, Baud, Parity, Data, Stop}; }
};

// The station set-up form: the device's own port, its peripherals (customer
// displays, the application display, scale, keyboard, scanners, drawer,
// auxiliary printer, modem, receipt monitor, cash machine, card terminals,
// advertising screen), the settings texts, the VAT, department, payment and
// sale-type tables, the live device's status, its operator commands and the
// reads of its tables. It is the parameter dialog of kind 0 and the base of
// the per-model dialogs, which override LoadParams and StoreParams for their
// own bytes and add their tabs. The keyboard tab re-maps the station's keys
// (the holder's key map, RC_KEYS) in a grid of the 256 key codes.
class T_Cash2Form : public T_CashForm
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
    // The default ports of customer displays 1 and 2.
    virtual void SetDisplay1Defaults();
    virtual void SetDisplay2Defaults();
    // One tick of the status page.
    virtual void RefreshStatus();
    // The key grid from a stored key map, and the key map of the grid (256 characters).
    virtual void LoadKeyMap(const QString &keyMap);
    virtual QString StoredKeyMap() const;
    // Moves the key grid to the row of a key code.
    void SelectKeyRow(int keyCode);
    // "Αρχικές Ρυθμίσεις" of the keyboard tab: identity map, the keyboard's default port.
    void BtnDefKeyClick();
    // The port panel follows the keyboard model (shown for "PROLINE SKB-93").
    void UpdateKeyboardPanel();
    // The live driver re-creates and opens its keyboard with the tab's settings.
    void ReattachKeyboard();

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
    void CashTerminalShown();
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

    // Visibility rules.
    void UpdateDisplayColours();
    void UpdateAppDisplay();
    void ScanerTypeChanged();
    void ScanerSettingChanged();
    void UpdateScanerTimeout();
    void UpdateModemPorts();
    void UpdatePictureSource();
    void UpdateResolution();

    // The dialogs the pickers and the programming commands open; tests replace them.
    struct TDialogs
    {
        std::function<QColor(const QColor &initial)> ChooseColor;
        std::function<bool(QFont &font)> ChooseFont;
        std::function<QString(const QString &current)> ChooseFolder;
        std::function<QString()> ChooseImageFile;
        // Runs a programming dialog; its modal result.
        std::function<int(T_ModalForm &dialog)> ExecDialog;
    };
    const TDialogs &Dialogs() const { return m_dialogs; }
    void SetDialogs(TDialogs dialogs) { m_dialogs = std::move(dialogs); }

protected:
    // The device's own port; the tables' read buttons, which a model's form may take over.
    TPortControls DevicePort;
    QPushButton *BtnGetVat;
    QPushButton *BtnGetDep;

    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Keys pressed in the key grid select their row instead of acting on the form.
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    void closeEvent(QCloseEvent *event) override;
    // The 5 port bytes, the model and the option bytes of a peripheral, as the
    // tab shows them now.
    QByteArray Descriptor(const TPortControls &port, QComboBox *model, const QByteArray &options = {}) const;
    // The termination byte of the scanner tab.
    quint8 ScanerTerminationByte() const;
    // The holder's driver, or nullptr.
    T_PointOfSalesDM *Driver() const;
    // The holder's status is 3 (activated) and the operator confirms.
    bool ConfirmCommand();
    // The column beside the key grid: model, port panel, defaults button.
    QVBoxLayout *KeyboardSettingsLayout = nullptr;
    // The memory tables refilled from a table of the holder or the device,
    // element 1 on (sale types from 0), positioned on their first row.
    void fillVatRows(const TArrVatData &rates);
    void fillDepartmentRows(const TArrDepData &departments);

private:
    TDialogs m_dialogs;
    // The pages' widgets; tests find them by their object names.
    // Tabs.
    QWidget *TabKeyBoard;
    QWidget *TabDisplay1;
    QWidget *TabDisplay2;
    QWidget *TabDisplay3;
    QWidget *TabScaner;
    QWidget *TabScaner2;
    QWidget *TabDrawer;
    QWidget *TabScale;
    QWidget *TabHeaders;
    QWidget *TabVat;
    QWidget *TabDep;
    QWidget *TabPay;
    QWidget *TabSaleTypes;
    QWidget *TabControl;
    QWidget *TabPrinter;
    QWidget *TabModem;
    QWidget *TabPos1;
    QWidget *TabPos2;
    QWidget *TabAdvertiser;
    QWidget *TabMonitor;
    QWidget *TabCashTerminal;

    // The time-out of a fiscal printer.
    QDoubleSpinBox *Timer;
    QLabel *TimerLabel;
    // Customer displays.
    TPortControls Display1Port;
    QComboBox *DisplayType;
    QComboBox *Color1;
    QLabel *Color1Label;
    TPortControls Display2Port;
    QComboBox *Display2Type;
    QComboBox *Color2;
    QLabel *Color2Label;
    // The application display.
    QComboBox *Display3Type;
    QLabel *LabelColorPnl;
    QLabel *BackColorPnl;
    QSpinBox *SpinEdit1;
    QSpinBox *SpinEdit2;
    QSpinBox *SpinEdit3;
    QSpinBox *SpinEdit4;
    QLabel *SpinEdit4Label;
    QLineEdit *LogoEdit;
    QLabel *LogoLabel;
    QPushButton *LogoBtn;
    QLabel *Resolution1Label;
    QLabel *Resolution2Label;
    // Scale, keyboard, scanners, drawer.
    TPortControls ScalePort;
    QComboBox *ScaleType;
    TPortControls KeyboardPort;
    QComboBox *KeyboardType;
    QWidget *PanelKeyboardPort;
    // The key list (Key "000" .. "255", Value its text) and the key table
    // (ScanCode, vKey, the look-up vKeyDesc), 256 rows in key-code order.
    TLookupDataSet *vKeyLDS;
    TdxMemData *VKeyMDS;
    TDataSource *VKeySource;
    TDBGrid *PosKeyGrid = nullptr;
    QPushButton *BtnDefKey;
    TPortControls ScanerPort;
    QComboBox *ScanerType;
    QComboBox *ScanerTerm;
    QLabel *ScanerTermLabel;
    QComboBox *ScanerTicks;
    QLabel *ScanerTicksLabel;
    QCheckBox *ScanerPrefix;
    QPushButton *BtnScanerTest;
    QPushButton *BtnWeightTest;
    QWidget *ScanerTestBox;
    QLineEdit *ScanerReceived;
    QLineEdit *ScanerSent;
    QCheckBox *Scaner2Prefix;
    QCheckBox *Scaner2PrefixB;
    TPortControls DrawerPort;
    QComboBox *DrawerType;
    QCheckBox *RTSCBox;
    // Auxiliary printer, modem, receipt monitor.
    QComboBox *ExtraPrinter;
    QComboBox *ExtraVForm;
    TPortControls ModemPort;
    QComboBox *ModemType;
    QLabel *ModemCallStatus;
    TPortControls MonitorPort;
    QComboBox *MonitorType;
    // Card terminals 1 and 2.
    struct TEftControls
    {
        QLineEdit *IP = nullptr;
        QLineEdit *Port = nullptr;
        QComboBox *Type = nullptr;
        QLineEdit *Serial = nullptr;
        QSpinBox *Time = nullptr;
        QPushButton *PairBtn = nullptr;
        QPushButton *TestBtn = nullptr;
    };
    std::array<TEftControls, 2> Eft;
    // The cash machine.
    QLineEdit *CashTerminalIP;
    QLineEdit *CashTerminalPort;
    QComboBox *CashTerminalType;
    QLineEdit *CashTerminalUser;
    QLineEdit *CashTerminalUserName;
    QLineEdit *CashTerminalPassword;
    QPlainTextEdit *CashTerminalMemo;
    QPushButton *CashTerminalTestBtn;
    // The advertising screen.
    QComboBox *AdvertiserType;
    // Its pictures, message and widgets.
    TAdvertiserPanel *Advertiser;
    // Receipt texts (a hidden tab).
    QPlainTextEdit *MemoHeader;
    QPlainTextEdit *MemoFooter;
    // Tables.
    TdxMemData *PayMDS;
    TdxMemData *SaleTypesMDS;
    TDataSource *PaySource;
    TDataSource *SaleTypesSource;
    TDBGrid *VATGrid;
    TDBGrid *DepGrid;
    TDBGrid *PayGrid;
    TDBGrid *DBGrid1;
    QPushButton *BtnGetPay;
    QPushButton *SaleTypeGetBtn;
    // "Έλεγχος".
    QLineEdit *DLine1;
    QLineEdit *DLine2;
    QTabWidget *PageControl2;
    QWidget *TabStatus;
    QWidget *TabUserControl;
    QWidget *TabPosProgramming;
    QLabel *CashStatus1;
    QLineEdit *CashDate;
    QLineEdit *CashVersion;
    QLineEdit *CashSoftVersion;
    QLineEdit *VoucherStatus;
    QLineEdit *CashFiscalNo;
    QLineEdit *OperateTime;
    std::array<QLineEdit *, 7> ErrorCounters{}; // NAK, CHK, SKIP, ERR, No Response, DSR, CTS
    QPlainTextEdit *MemoCapabilities;
    QPushButton *BtnXreport;
    QPushButton *BtnZreport;
    QPushButton *BtnFeed1;
    QPushButton *BtnFeed2;
    QPushButton *CouponBtn;
    QPushButton *SpeedButton2;
    QPushButton *BtnProgDepartments;
    QPushButton *BtnProgVATs;
    QPushButton *BtnProgPayments;
    QTimer TimerRefresh;

    void buildLayout();
    void buildKeyboardTab();
    void keyGridFocusChanged(bool focused);
    // The key grid's focus and key events; true when the event is swallowed.
    bool KeyGridEvent(QEvent *event);
    void buildDataTab();
    void buildDisplayTabs();
    void buildPeripheralTabs();
    void buildHeadersTab();
    void buildStationTabs();
    void buildTextTabs();
    void buildTableTabs();
    void buildControlTab();
    void connectRules();
    void showTabsForHolder();
    std::vector<TSettingsField> eftFields(int terminal);
    std::vector<TSettingsField> cashTerminalFields();
    std::vector<TSettingsField> displayFields();
    std::vector<TSettingsField> advertiserFields();
    static void loadText(const QString &text, const std::vector<TSettingsField> &fields);
    static QString buildText(const std::vector<TSettingsField> &fields);
    void loadConfiguration(const QByteArray &params);
    void storeConfiguration(QByteArray &params) const;
    void fillTables();
    void fillPaymentRows(const TArrPayData &payments);
    void fillSaleTypeRows(const TArrSaleTypes &saleTypes);
    void setTabShown(QWidget *tab, bool shown);
    void setPanelColour(QLabel *panel, int colour, bool background);
    void releaseTestScanner();

    // The application-wide key map while the key grid has the focus.
    QString m_savedKeyMap;
    bool m_keyGridFocused = false;
    bool m_buildingKeys = false;
    // The display lines the form follows, and where they went before.
    TDisplayLineMirror m_mirror;
    int m_labelColour = 0;
    int m_backColour = 0;
    bool m_loading = false;
};
