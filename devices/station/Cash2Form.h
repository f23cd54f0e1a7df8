#pragma once

#include "CashForm.h"

#include <devices/fiscal/PosTables.h>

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
class TDBGrid;
class T_CustomerDisplayDM;
class T_PointOfSalesDM;
namespace StationSettings {
class TFieldReader;
}

// One field of a settings text: how the form writes it and reads it back.
// Set answers false when the field holds a malformed number: the reading of
// that text ends there.
struct TSettingsField
{
    std::function<QString()> Get;
    std::function<bool(StationSettings::TFieldReader &reader, int n)> Set;
};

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
// own bytes and add their tabs. The key map and keyboard tab come later: the
// form keeps the holder's key map as it is unless a descendant builds it
// (LoadKeyMap, StoredKeyMap).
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
    // The key grid from the holder's key map, and the key map of the grid; the
    // holder's map as it stands here.
    virtual void LoadKeyMap(const QString &keyMap);
    virtual QString StoredKeyMap() const;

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

    // The dialogs the pickers open; tests replace them.
    std::function<QColor(const QColor &initial)> ChooseColor;
    std::function<bool(QFont &font)> ChooseFont;
    std::function<QString(const QString &current)> ChooseFolder;
    std::function<QString()> ChooseImageFile;
    // Runs a programming dialog; its modal result.
    std::function<int(T_ModalForm &dialog)> ExecDialog;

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

    // The device's own port and the time-out of a fiscal printer.
    TPortControls DevicePort;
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
    QComboBox *FolderCBox;
    QLineEdit *FolderEdit;
    QPushButton *FolderBtn;
    QWidget *FtpPanel;
    QLineEdit *FTPUserEdit;
    QLineEdit *FTPPasswordEdit;
    QLineEdit *FTPIpEdit;
    QLineEdit *FTPPortEdit;
    QSpinBox *IntervalSEdit;
    QComboBox *AspectRatioCBox;
    QCheckBox *TwoPagesCBox;
    QComboBox *MonitorCBox;
    QLabel *ResolutionLabel;
    QRadioButton *OrientationLandscape;
    QRadioButton *OrientationPortrait;
    QCheckBox *FullScreenCBox;
    QWidget *AreaPanel;
    QSpinBox *xSEdit;
    QSpinBox *ySEdit;
    QSpinBox *WidthSEdit;
    QSpinBox *HeightSEdit;
    QLineEdit *AdvMessage1Edit;
    QLineEdit *AdvMessage2Edit;
    QLabel *TestPanel;
    QComboBox *MessagePositionCBox;
    QCheckBox *MsgStaticCBox;
    QCheckBox *ScrollingCBox;
    QCheckBox *BlinkingCBox;
    QSlider *ScrollTrackBar;
    QSlider *BlinkTrackBar;
    QLabel *BlinkLabel;
    QCheckBox *WeatherCBox;
    QCheckBox *DateCBox;
    QCheckBox *EortologioCBox;
    QLineEdit *CityEdit;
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
    QPushButton *BtnGetVat;
    QPushButton *BtnGetDep;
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

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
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

private:
    void buildLayout();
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
    // The memory tables refilled from a table of the holder or the device,
    // element 1 on (sale types from 0), positioned on their first row.
    void fillVatRows(const TArrVatData &rates);
    void fillDepartmentRows(const TArrDepData &departments);
    void fillPaymentRows(const TArrPayData &payments);
    void fillSaleTypeRows(const TArrSaleTypes &saleTypes);
    void setTabShown(QWidget *tab, bool shown);
    void setPanelColour(QLabel *panel, int colour, bool background);
    void releaseTestScanner();

    QString m_keyMap;
    // The display lines the form follows, and where they went before.
    T_CustomerDisplayDM *m_followed = nullptr;
    std::array<bool, 2> m_redirected{};
    int m_labelColour = 0;
    int m_backColour = 0;
    QFont m_previewFont;
    bool m_loading = false;
};
