#pragma once

// The pages of the station set-up form (T_Cash2Form) for the device's port and its
// peripherals, one class each: the part of the holder's values each loads and stores,
// its rules, defaults and tests. The pages of texts, tables and the device's control
// are in StationTextPages.h, StationTablePages.h and StationControlPage.h.
#include "StationPage.h"

#include <QByteArray>
#include <QList>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TLookupDataSet;
struct TSettingsField;

// One port panel: port, baud rate, parity, data and stop bits, the five bytes
// that start every peripheral block of the configuration string.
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
    // The five bytes from position first of the configuration string, where it holds them.
    void Load(const QByteArray &params, int first) const;
    void Store(QByteArray &params, int first) const;
    // The 5 port bytes, the model and the option bytes of a peripheral, as the lists show them now.
    QByteArray Descriptor(QComboBox *model, const QByteArray &options = {}) const;
};

// A list's position from a byte of the configuration string, where it holds one.
void LoadByte(QComboBox *list, const QByteArray &params, int position);

// The device's own port (bytes 0 to 4) and a fiscal printer's time-out: a section of the first tab.
class TDevicePortPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TDevicePortPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Showing() override;

    const TPortControls &Port() const { return m_port; }
    // A model without a port hides the group, or the lists it takes elsewhere.
    void HidePort();
    void HideLists(const QList<QComboBox *> &lists);

private:
    TPortControls m_port;
    QDoubleSpinBox *m_timer;
    QLabel *m_timerLabel;
};

// "Customer Display" and "Customer Display 2": bytes 20 to 26 and 30 to 36.
class TCustomerDisplayPage final : public TStationPage
{
    Q_OBJECT
public:
    TCustomerDisplayPage(TStationPageHost &host, int number);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Showing() override;
    // COM2 / 9600 / No Parity / 8 bits / stop 1, the first colour.
    void SetDefaults();
    // The lines of the test on every display of the driver.
    void Test();
    // The back-light colour is shown for the model that has one.
    void UpdateColour();

private:
    int m_number;
    TPortControls m_port;
    QComboBox *m_type;
    QComboBox *m_colour;
    QLabel *m_colourLabel;
};

// "Display Εφαρμογής": the application display's text (DisplayParams).
class TAppDisplayPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TAppDisplayPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void SetDefaults();
    void UpdateModel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<TSettingsField> fields();
    void setColour(QLabel *panel, int colour);
    QComboBox *m_type;
    QLabel *m_textColour;
    QLabel *m_backColour;
    QSpinBox *m_x;
    QSpinBox *m_y;
    QSpinBox *m_width;
    QSpinBox *m_height;
    QLabel *m_heightLabel;
    QLineEdit *m_logo;
    QLabel *m_logoLabel;
    QPushButton *m_logoButton;
    int m_textColourValue = 0;
    int m_backColourValue = 0;
};

// "BarCode Scaner" of the station: bytes 60 to 67, the scanner's test and the scanner-scale's weighing.
class TScannerPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TScannerPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Entered() override;
    bool ShownForHolder() const override;
    bool IsScannerScale() const;
    void SetDefaults();
    void Test();
    void WeightTest();
    // What the scanner under test sent: the raw frame and the code it passes on.
    void Received(const QString &frame, const QString &code);
    // The scanner attached for a test (its target the form) is freed; the form does it as it closes.
    void ReleaseTestScanner();

Q_SIGNALS:
    // The scanner-scale was chosen (not while loading): it takes the cash scale's place.
    void ScannerScaleChosen();

private:
    quint8 terminationByte() const;
    void typeChanged();
    void settingChanged();
    void updateTimeout();
    TPortControls m_port;
    QComboBox *m_type;
    QComboBox *m_term;
    QLabel *m_termLabel;
    QComboBox *m_ticks;
    QLabel *m_ticksLabel;
    QCheckBox *m_prefix;
    QPushButton *m_weightTest;
    QWidget *m_testBox;
    QLineEdit *m_received;
    QLineEdit *m_sent;
};

// "BarCode Scaner" of a cash register: the two prefix options of byte 7.
class TRegisterScannerPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TRegisterScannerPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;

private:
    QCheckBox *m_prefix;
    QCheckBox *m_prefixB;
};

// "Συρτάρι": bytes 70 to 76.
class TDrawerPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TDrawerPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void SetDefaults();
    void Test();

private:
    TPortControls m_port;
    QComboBox *m_type;
    QCheckBox *m_handshake;
};

// "Ζυγαριά Ταμείου": bytes 40 to 45.
class TScalePage final : public TStationPage
{
    Q_OBJECT
public:
    TScalePage(TStationPageHost &host, const TScannerPage &scanner);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;
    void SetDefaults();
    void Test();
    // The scanner-scale takes the scale's place.
    void ClearModel();

private:
    const TScannerPage &m_scanner;
    TPortControls m_port;
    QComboBox *m_type;
};

// "Πληκτρολόγιο": the keyboard's model and port (bytes 50 to 55) and the key map
// (the holder's KeyMap, the station's only) in a grid of the 256 key codes.
class TKeyboardPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TKeyboardPage(TStationPageHost &host);
    ~TKeyboardPage() override;
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Entered() override;
    bool ShownForHolder() const override;

    // The key grid from a stored key map, and the key map of the grid (256 characters).
    void LoadKeyMap(const QString &keyMap);
    QString StoredKeyMap() const;
    // Moves the key grid to the row of a key code.
    void SelectKeyRow(int keyCode);
    // "Αρχικές Ρυθμίσεις": identity map, the keyboard's default port.
    void SetDefaults();
    // The port panel follows the keyboard model (shown for "PROLINE SKB-93").
    void UpdatePanel();
    // The live driver re-creates and opens its keyboard with the page's settings.
    void Reattach();
    // A control a model adds beside the keyboard's settings (under the defaults button).
    void AddSetting(QWidget *widget);
    // A key the form was given while the grid has the focus; true when swallowed.
    bool GridKey(QKeyEvent *event, QWidget *focused);
    // The application-wide key map put back when the grid had the focus.
    void LeaveGrid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridFocusChanged(bool focused);
    bool gridEvent(QEvent *event);
    TPortControls m_port;
    QComboBox *m_type;
    TLookupDataSet *m_keyNames;
    TdxMemData *m_keys;
    TDataSource *m_keySource;
    TDBGrid *m_grid;
    QVBoxLayout *m_settings;
    QString m_savedKeyMap;
    bool m_gridFocused = false;
    bool m_building = false;
};

// "Modem": bytes 90 to 95.
class TModemPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TModemPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Showing() override;
    bool ShownForHolder() const override;
    void SetDefaults();
    void UpdatePorts();

private:
    TPortControls m_port;
    QComboBox *m_type;
    QLabel *m_callStatus;
};

// "Καταγραφικό αποδείξεων": bytes 100 to 105.
class TReceiptMonitorPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TReceiptMonitorPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;

private:
    TPortControls m_port;
    QComboBox *m_type;
};

// "Βοηθητικός Εκτυπωτής": bytes 80 and 81, the printer definitions and print forms.
class TAuxPrinterPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TAuxPrinterPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;
    // The application's lists, when loyalty cards are in use.
    void FillLists();

private:
    QComboBox *m_printer;
    QComboBox *m_form;
};
