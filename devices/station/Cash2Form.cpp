#include "Cash2Form.h"

#include "StationSettings.h"

#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/ColorNumber.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QStringList PortNames()
{
    QStringList names;
    for (int n = 1; n <= 16; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

QStringList BaudRates(bool withEmpty)
{
    QStringList rates{QStringLiteral("150"),   QStringLiteral("300"),   QStringLiteral("600"),
                      QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                      QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
                      QStringLiteral("57600"), QStringLiteral("115200")};
    if (withEmpty)
        rates << QString();
    return rates;
}

QComboBox *List(const QStringList &items, const QString &name, QWidget *parent = nullptr)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

// The peripheral kinds differ in their parity and stop-bit lists.
enum class TPortStyle { Device, Peripheral };

// A port panel with the five lists named by names (port, baud, parity, data, stop).
TPortControls MakePort(const QString &heading, const QStringList &names, TPortStyle style, bool emptyBaud)
{
    TPortControls port;
    auto *panel = new QGroupBox(heading);
    panel->setObjectName(names.at(0) + QStringLiteral("Panel"));
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    port.Panel = panel;
    const bool device = style == TPortStyle::Device;
    port.Port = List(PortNames(), names.at(0));
    port.Baud = List(BaudRates(emptyBaud), names.at(1));
    QStringList parity{QStringLiteral("No Parity"), QStringLiteral("Odd Parity"), QStringLiteral("Even Parity")};
    if (device)
        parity << QStringLiteral("Mark Parity") << QStringLiteral("Space Parity");
    port.Parity = List(parity, names.at(2));
    port.Data = List({QStringLiteral("7 bits"), QStringLiteral("8 bits")}, names.at(3));
    port.Stop = List(device ? QStringList{QStringLiteral("0 Stop Bit"), QStringLiteral("1 Stop Bit"),
                                          QStringLiteral("2 Stop Bits")}
                            : QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QString()},
                     names.at(4));
    auto *layout = new QFormLayout(panel);
    QFont normal = panel->font();
    normal.setBold(false);
    for (QComboBox *list : {port.Port, port.Baud, port.Parity, port.Data, port.Stop})
        list->setFont(normal);
    const QStringList labels{QT_TRANSLATE_NOOP("T_Cash2Form", "Θύρα"), QT_TRANSLATE_NOOP("T_Cash2Form", "Baud Rate"),
                             QT_TRANSLATE_NOOP("T_Cash2Form", "Parity"), QT_TRANSLATE_NOOP("T_Cash2Form", "Data Bits"),
                             QT_TRANSLATE_NOOP("T_Cash2Form", "Stop Bits")};
    const QList<QComboBox *> lists{port.Port, port.Baud, port.Parity, port.Data, port.Stop};
    for (int i = 0; i < lists.size(); ++i) {
        auto *label = new QLabel(QCoreApplication::translate("T_Cash2Form", labels.at(i).toUtf8().constData()));
        label->setFont(normal);
        layout->addRow(label, lists.at(i));
    }
    return port;
}

QSpinBox *Spin(const QString &name, int minimum, int maximum, int value = 0)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QLineEdit *Edit(const QString &name, bool secret = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox *Check(const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QPushButton *Button(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// A tab page whose controls scroll when the dialog is small; the page's
// content widget for the controls.
QWidget *AddPage(QTabWidget *tabs, QWidget *tab, const QString &name, const QString &caption)
{
    tab->setObjectName(name);
    auto *scroll = new QScrollArea(tab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    tabs->addTab(tab, caption);
    return content;
}

// The size of a monitor of this computer by its place; the last when there are fewer.
QSize MonitorSize(int place)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QSize();
    return screens.at(qMin(place, int(screens.size()) - 1))->geometry().size();
}

} // namespace

T_Cash2Form::T_Cash2Form(QWidget *parent)
    : T_CashForm(parent, 19)
    , TabKeyBoard(new QWidget)
    , TabDisplay1(new QWidget)
    , TabDisplay2(new QWidget)
    , TabDisplay3(new QWidget)
    , TabScaner(new QWidget)
    , TabScaner2(new QWidget)
    , TabDrawer(new QWidget)
    , TabScale(new QWidget)
    , TabHeaders(new QWidget)
    , TabVat(new QWidget)
    , TabDep(new QWidget)
    , TabPay(new QWidget)
    , TabSaleTypes(new QWidget)
    , TabControl(new QWidget)
    , TabPrinter(new QWidget)
    , TabModem(new QWidget)
    , TabPos1(new QWidget)
    , TabPos2(new QWidget)
    , TabAdvertiser(new QWidget)
    , TabMonitor(new QWidget)
    , TabCashTerminal(new QWidget)
    , PayMDS(new TdxMemData(this))
    , SaleTypesMDS(new TdxMemData(this))
    , PaySource(new TDataSource(this))
    , SaleTypesSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("T_Cash2Form"));
    ChooseColor = [this](const QColor &initial) { return QColorDialog::getColor(initial, this); };
    ChooseFont = [this](QFont &font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = chosen;
        return ok;
    };
    ChooseFolder = [this](const QString &current) {
        return QFileDialog::getExistingDirectory(this, tr("Επιλογή Φακέλου"), current);
    };
    ChooseImageFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Logo"), QString(),
                                            tr("Image Files (*.jpg *.jpeg *.bmp);;All Files (*)"));
    };
    ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };

    PayMDS->setObjectName(QStringLiteral("PayMDS"));
    PayMDS->AddField(QStringLiteral("PayNo"), ftSmallint).SetDisplayLabel(tr("Κωδικός"));
    PayMDS->AddField(QStringLiteral("PayDesc"), ftString, 19).SetDisplayLabel(tr("Πληρωμή"));
    PayMDS->SetSortedField(QStringLiteral("PayNo"));
    PayMDS->AfterInsert = [](TDataSet &rows) {
        rows.FieldByName(QStringLiteral("PayNo")).SetValue(rows.FieldByName(QStringLiteral("RecId")).Value());
    };
    PayMDS->BeforePost = [](TDataSet &rows) {
        if (rows.FieldByName(QStringLiteral("PayDesc")).AsString().isEmpty()) {
            rows.Cancel();
            Abort();
        }
    };
    PaySource->SetDataSet(PayMDS);
    SaleTypesMDS->setObjectName(QStringLiteral("SaleTypesMDS"));
    SaleTypesMDS->AddField(QStringLiteral("STNO"), ftInteger).SetDisplayLabel(tr("Κωδικός"));
    SaleTypesMDS->FieldByName(QStringLiteral("STNO")).SetReadOnly(true);
    SaleTypesMDS->AddField(QStringLiteral("STDESC"), ftString, 30).SetDisplayLabel(tr("Περιγραφή"));
    SaleTypesMDS->FieldByName(QStringLiteral("STDESC")).SetReadOnly(true);
    SaleTypesMDS->AddField(QStringLiteral("STREF"), ftInteger).SetDisplayLabel(tr("Λογ.Ομάδα"));
    SaleTypesMDS->SetSortedField(QStringLiteral("STNO"));
    SaleTypesSource->SetDataSet(SaleTypesMDS);
    PayMDS->Open();
    SaleTypesMDS->Open();
    VatMDS->FieldByName(QStringLiteral("VatData")).SetDisplayFormat(QStringLiteral("0.0"));
    DepMDS->FieldByName(QStringLiteral("DepVatData")).SetDisplayFormat(QStringLiteral("0.0"));

    buildLayout();
    connectRules();
    TimerRefresh.setInterval(1000);
    connect(&TimerRefresh, &QTimer::timeout, this, &T_Cash2Form::RefreshStatus);
}

T_Cash2Form::~T_Cash2Form()
{
    StopMonitor();
    releaseTestScanner();
}

void T_Cash2Form::buildLayout()
{
    buildDataTab();
    KeyboardPort = MakePort(tr("Θύρα Επικοινωνίας"),
                            {QStringLiteral("KeyboardPort"), QStringLiteral("KeyboardBaud"),
                             QStringLiteral("KeyboardParity"), QStringLiteral("KeyboardData"),
                             QStringLiteral("KeyboardStop")},
                            TPortStyle::Device, false);
    KeyboardType = List({QStringLiteral("PC Keyboard"), QStringLiteral("IBM CheckOut "), QStringLiteral("TEC ST-5500"),
                         QStringLiteral("PREH MC84"), QStringLiteral("PROLINE SKB-93"), QStringLiteral("IBM POS - 2"),
                         QStringLiteral("POSIFLEX KB2100")},
                        QStringLiteral("KeyboardType"));
    {
        QWidget *page = AddPage(PageControl, TabKeyBoard, QStringLiteral("TabKeyBoard"), tr("Πληκτρολόγιο"));
        auto *layout = new QVBoxLayout(page);
        auto *model = new QFormLayout;
        model->addRow(tr("Τύπος"), KeyboardType);
        layout->addLayout(model);
        layout->addWidget(KeyboardPort.Panel);
        layout->addStretch(1);
    }
    buildDisplayTabs();
    buildPeripheralTabs();
    buildHeadersTab();
    buildTableTabs();
    buildControlTab();
    buildStationTabs();
    PageControl->setUsesScrollButtons(true);
    setMinimumSize(600, 420);
    resize(700, 500);
}

void T_Cash2Form::buildDataTab()
{
    DevicePort = MakePort(tr("Θύρα Επικοινωνίας"),
                          {QStringLiteral("POSComport"), QStringLiteral("POSBaud"), QStringLiteral("Parity"),
                           QStringLiteral("Data"), QStringLiteral("Stop")},
                          TPortStyle::Device, false);
    Timer = new QDoubleSpinBox;
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setDecimals(1);
    // A device without a stored time-out (the station, a cash register) shows 0.
    Timer->setRange(0.0, 25.0);
    Timer->setValue(2.0);
    TimerLabel = new QLabel(tr("Timout"));
    auto *timerRow = new QHBoxLayout;
    timerRow->addWidget(TimerLabel);
    timerRow->addWidget(Timer);
    timerRow->addStretch(1);
    TimerLabel->hide();
    Timer->hide();
    TabDataLayout->insertWidget(1, DevicePort.Panel);
    TabDataLayout->insertLayout(2, timerRow);
    QFont bold = BottomPanel->font();
    bold.setBold(true);
    BottomPanel->setFont(bold);
}

void T_Cash2Form::buildDisplayTabs()
{
    const QStringList displayModels{
        tr("Όχι"), QStringLiteral("POSIFLEX 2100 / 2110 / 2600"), QStringLiteral("PARTNER 7220"),
        QStringLiteral("POSIFLEX PP303"), QStringLiteral("PROLINE SDL216"), QStringLiteral("IBM SureOne Display"),
        QStringLiteral("IBM VFD Display"), QStringLiteral("ICD 2002 (CD5220)"), QStringLiteral("DIGI Web Prime-S Display"),
        QStringLiteral("DSP-800"), QStringLiteral("DSP-800F"), QStringLiteral("DSP-800F (Epson Pos D101)"),
        QStringLiteral("DSP-800F (UTC/Standard)"), QStringLiteral("DSP-800F (UTC/P)"), QStringLiteral("DSP-800F (AEDEX)"),
        QStringLiteral("DSP-800F (ADM788)"), QStringLiteral("DSP-800F (CD5220)"), QStringLiteral("CASIO QT-6060D"),
        QStringLiteral("EPSON STYLE (437)"), QStringLiteral("PROLINE VFD"), QStringLiteral("POSIFLEX PD-6207"),
        QStringLiteral("ICS SDL-216"), QStringLiteral("EPSON LD220-SP")};
    const QStringList colours{tr("Απαλό πράσινο"), tr("Απαλό κόκκινο"), tr("Άσπρο"), tr("Πράσινο"),
                              tr("Κόκκινο"), tr("Κίτρινο"), QString()};
    auto makeDisplay = [&](QWidget *tab, const QString &tabName, const QString &caption, int n, TPortControls &port,
                           QComboBox *&type, QComboBox *&colour, QLabel *&colourLabel) {
        QWidget *page = AddPage(PageControl, tab, tabName, caption);
        const QString suffix = QString::number(n);
        port = MakePort(tr("Θύρα Επικοινωνίας"),
                        {QStringLiteral("ComPort") + suffix, QStringLiteral("Baud") + suffix,
                         QStringLiteral("Parity") + suffix, QStringLiteral("Data") + suffix,
                         QStringLiteral("Stop") + suffix},
                        TPortStyle::Peripheral, true);
        type = List(displayModels, n == 1 ? QStringLiteral("DisplayType") : QStringLiteral("Display2Type"));
        colour = List(colours, QStringLiteral("Color") + suffix);
        colourLabel = new QLabel(tr("Χρώμα Οθόνης (Back Light)"));
        auto *properties = new QGroupBox(tr("Ιδιότητες Customer Display"));
        QFont bold = properties->font();
        bold.setBold(true);
        properties->setFont(bold);
        auto *form = new QFormLayout(properties);
        form->addRow(tr("Τύπος"), type);
        form->addRow(colourLabel, colour);
        auto *test = Button(tr("Δοκιμή"), QStringLiteral("BtnDisplay%1Test").arg(n));
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDisplay%1Default").arg(n));
        connect(test, &QPushButton::clicked, this, [this, n] { DisplayTest(n); });
        connect(defaults, &QPushButton::clicked, this, [this, n] {
            if (n == 1)
                SetDisplay1Defaults();
            else
                SetDisplay2Defaults();
        });
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(test);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(properties);
        layout->addWidget(port.Panel);
        layout->addLayout(buttons);
        layout->addStretch(1);
    };
    makeDisplay(TabDisplay1, QStringLiteral("TabDisplay1"), tr("Customer Display"), 1, Display1Port, DisplayType,
                Color1, Color1Label);
    makeDisplay(TabDisplay2, QStringLiteral("TabDisplay2"), tr("Customer Display 2"), 2, Display2Port, Display2Type,
                Color2, Color2Label);

    QWidget *page = AddPage(PageControl, TabDisplay3, QStringLiteral("TabDisplay3"), tr("Display Εφαρμογής"));
    Display3Type = List({tr("Όχι"), QStringLiteral("Orvanta Display"), QStringLiteral("Orvanta Display-2")},
                        QStringLiteral("Display3Type"));
    LabelColorPnl = new QLabel;
    LabelColorPnl->setObjectName(QStringLiteral("LabelColorPnl"));
    BackColorPnl = new QLabel;
    BackColorPnl->setObjectName(QStringLiteral("BackColorPnl"));
    for (QLabel *panel : {LabelColorPnl, BackColorPnl}) {
        panel->setMinimumSize(60, 20);
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Box);
        panel->installEventFilter(this);
    }
    SpinEdit1 = Spin(QStringLiteral("SpinEdit1"), 0, 10000);
    SpinEdit2 = Spin(QStringLiteral("SpinEdit2"), 0, 10000);
    SpinEdit3 = Spin(QStringLiteral("SpinEdit3"), 0, 10000);
    SpinEdit4 = Spin(QStringLiteral("SpinEdit4"), 0, 10000);
    SpinEdit4Label = new QLabel(tr("Ύψος οθόνης"));
    LogoEdit = Edit(QStringLiteral("LogoEdit"));
    LogoLabel = new QLabel(tr("Logo"));
    LogoBtn = Button(QStringLiteral("..."), QStringLiteral("LogoBtn"));
    const QSize first = MonitorSize(0);
    const QSize second = MonitorSize(1);
    Resolution1Label = new QLabel(tr("Ανάλυση οθόνης 1 : ") + QStringLiteral("%1 x %2").arg(first.width()).arg(first.height()));
    Resolution2Label = new QLabel(tr("Ανάλυση οθόνης 2 : ") + QStringLiteral("%1 x %2").arg(second.width()).arg(second.height()));
    auto *panel = new QGroupBox(tr("Παράμετροι Display"));
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    auto *form = new QFormLayout(panel);
    form->addRow(tr("Τύπος"), Display3Type);
    form->addRow(tr("Χρώμα Κειμένου"), LabelColorPnl);
    form->addRow(tr("Χρώμα Φόντου"), BackColorPnl);
    form->addRow(tr("Θέση Χ"), SpinEdit1);
    form->addRow(tr("Θέση Υ"), SpinEdit2);
    form->addRow(tr("Πλάτος οθόνης"), SpinEdit3);
    form->addRow(SpinEdit4Label, SpinEdit4);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(LogoEdit, 1);
    logoRow->addWidget(LogoBtn);
    form->addRow(LogoLabel, logoRow);
    auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDisplay3Default"));
    connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::AppDisplayDefaults);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(panel);
    layout->addWidget(Resolution1Label);
    layout->addWidget(Resolution2Label);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void T_Cash2Form::buildPeripheralTabs()
{
    // Scanner.
    {
        QWidget *page = AddPage(PageControl, TabScaner, QStringLiteral("TabScaner"), tr("BarCode Scaner"));
        ScanerPort = MakePort(tr("Θύρα Επικοινωνίας"),
                              {QStringLiteral("ScanerPort"), QStringLiteral("ScanerBaud"), QStringLiteral("ScanerParity"),
                               QStringLiteral("ScanerData"), QStringLiteral("ScanerStop")},
                              TPortStyle::Peripheral, true);
        ScanerType = List({tr("Όχι"), QStringLiteral("Generic Serial Scaner"), QStringLiteral("Datalogic Magellan")},
                          QStringLiteral("ScanerType"));
        ScanerTerm = List({QStringLiteral("CR "), QStringLiteral("LF"), QStringLiteral("CRLF"), QStringLiteral("TAB"),
                           QStringLiteral("NULL"), QStringLiteral("TimeOut")},
                          QStringLiteral("ScanerTerm"));
        QStringList ticks;
        for (int p = 0; p <= 16; ++p)
            ticks << QStringLiteral("%1 ms").arg(StationSettings::TimeoutMilliseconds(p));
        ScanerTicks = List(ticks, QStringLiteral("ScanerTicks"));
        ScanerTermLabel = new QLabel(tr("Τερματισμός"));
        ScanerTicksLabel = new QLabel(tr("Timeout"));
        ScanerPrefix = Check(tr("Διαγραφή αρχικού χαρακτήρα"), QStringLiteral("ScanerPrefix"));
        BtnScanerTest = Button(tr("Δοκιμή"), QStringLiteral("BtnScanerTest"));
        BtnWeightTest = Button(tr("Δοκιμή Ζύγισης"), QStringLiteral("BtnWeightTest"));
        BtnWeightTest->hide();
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnScanerDefault"));
        ScanerTestBox = new QGroupBox(tr("Δοκιμή"));
        ScanerTestBox->setObjectName(QStringLiteral("ScanerTestBox"));
        ScanerReceived = Edit(QStringLiteral("ScanerReceived"));
        ScanerReceived->setReadOnly(true);
        ScanerSent = Edit(QStringLiteral("ScanerSent"));
        ScanerSent->setReadOnly(true);
        auto *testLayout = new QFormLayout(ScanerTestBox);
        testLayout->addRow(tr("Λήψη"), ScanerReceived);
        auto *note1 = new QLabel(tr("Στο πεδίο λήψη εμφανίζονται οι χαρακτήρες όπως ακριβώς έρχονται από το scaner, "
                                    "χωρίς καμία επεξεργασία. (Οι χαρακτήρες ελέγχου εμφανίζονται εντός αγγυλών σε "
                                    "Hex ή mnemonic Format)"));
        note1->setWordWrap(true);
        testLayout->addRow(note1);
        testLayout->addRow(tr("Αποστολή"), ScanerSent);
        auto *note2 = new QLabel(tr("Στο πεδίο αποστολή εμφανίζονται οι χαρακτήρες όπως θα σταλούν στην εφαρμογή"));
        note2->setWordWrap(true);
        testLayout->addRow(note2);
        ScanerTestBox->hide();
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), ScanerType);
        form->addRow(ScanerTermLabel, ScanerTerm);
        form->addRow(ScanerTicksLabel, ScanerTicks);
        form->addRow(QString(), ScanerPrefix);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(BtnScanerTest);
        buttons->addWidget(BtnWeightTest);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(ScanerPort.Panel);
        layout->addLayout(buttons);
        layout->addWidget(ScanerTestBox);
        layout->addStretch(1);
        connect(BtnScanerTest, &QPushButton::clicked, this, &T_Cash2Form::ScanerTest);
        connect(BtnWeightTest, &QPushButton::clicked, this, &T_Cash2Form::WeightTest);
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::ScanerDefaults);
    }
    {
        QWidget *page = AddPage(PageControl, TabScaner2, QStringLiteral("TabScaner2"), tr("BarCode Scaner"));
        Scaner2Prefix = Check(tr("Διαγραφή αρχικού χαρακτήρα"), QStringLiteral("Scaner2Prefix"));
        Scaner2PrefixB = Check(tr("εάν ο αρχικός χαρακτήρας δεν είναι αριθμός "), QStringLiteral("Scaner2PrefixB"));
        Scaner2PrefixB->setEnabled(false);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(Scaner2Prefix);
        layout->addWidget(Scaner2PrefixB);
        layout->addStretch(1);
    }
    // Drawer.
    {
        QWidget *page = AddPage(PageControl, TabDrawer, QStringLiteral("TabDrawer"), tr("Συρτάρι"));
        DrawerPort = MakePort(tr("Θύρα Επικοινωνίας"),
                              {QStringLiteral("DrawerComport"), QStringLiteral("DrawerBaudRate"),
                               QStringLiteral("DrawerParityBit"), QStringLiteral("DrawerDataBit"),
                               QStringLiteral("DrawerStopBit")},
                              TPortStyle::Peripheral, true);
        DrawerType = List({tr("Όχι"), QStringLiteral("External Serial Drawer"), QStringLiteral("IBM 4840 Drawer"),
                           QStringLiteral("DIGI Web Prime Drawer"), QStringLiteral("ICS Euro 410")},
                          QStringLiteral("DrawerType"));
        RTSCBox = Check(QStringLiteral("RTS / CTS"), QStringLiteral("RTSCBox"));
        auto *test = Button(tr("Δοκιμή"), QStringLiteral("BtnDrawerTest"));
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDrawerDefault"));
        connect(test, &QPushButton::clicked, this, &T_Cash2Form::DrawerTest);
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::DrawerDefaults);
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), DrawerType);
        form->addRow(QString(), RTSCBox);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(test);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(DrawerPort.Panel);
        layout->addLayout(buttons);
        layout->addStretch(1);
    }
    // Cash scale.
    {
        QWidget *page = AddPage(PageControl, TabScale, QStringLiteral("TabScale"), tr("Ζυγαριά Ταμείου"));
        ScalePort = MakePort(tr("Θύρα Επικοινωνίας"),
                             {QStringLiteral("ComPort3"), QStringLiteral("Baud3"), QStringLiteral("Parity3"),
                              QStringLiteral("Data3"), QStringLiteral("Stop3")},
                             TPortStyle::Peripheral, true);
        ScaleType = List({tr("Όχι"), QStringLiteral("DIGI 788"), QStringLiteral("METTLER TOLEDO"),
                          QStringLiteral("AVERY BERKEL FX-130"), QStringLiteral("BIZERBA CS-300"),
                          QStringLiteral("DIGI DS-700E"), QStringLiteral("DIGI DS-980 FS"), QStringLiteral("EPELSA"),
                          QStringLiteral("ICS G310"), QStringLiteral("DIGI DS-782"), QStringLiteral("DIGI DS-984"),
                          QStringLiteral("ACLAS PS1")},
                         QStringLiteral("ScaleType"));
        auto *test = Button(tr("Δοκιμή"), QStringLiteral("BtnScaleTest"));
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnScaleDefault"));
        connect(test, &QPushButton::clicked, this, &T_Cash2Form::ScaleTest);
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::ScaleDefaults);
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), ScaleType);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(test);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(ScalePort.Panel);
        layout->addLayout(buttons);
        layout->addStretch(1);
    }
}

void T_Cash2Form::buildStationTabs()
{
    // Auxiliary printer.
    {
        QWidget *page = AddPage(PageControl, TabPrinter, QStringLiteral("TabPrinter"), tr("Βοηθητικός Εκτυπωτής"));
        ExtraPrinter = List({}, QStringLiteral("ExtraPrinter"));
        ExtraVForm = List({}, QStringLiteral("ExtraVForm"));
        auto *form = new QFormLayout(page);
        form->addRow(tr("Εκτυπωτής"), ExtraPrinter);
        form->addRow(tr("Φόρμα Εκτύπωσης"), ExtraVForm);
    }
    // Modem.
    {
        QWidget *page = AddPage(PageControl, TabModem, QStringLiteral("TabModem"), tr("Modem"));
        ModemPort = MakePort(tr("Θύρα Επικοινωνίας"),
                             {QStringLiteral("ModemComPort"), QStringLiteral("ModemBaudRate"),
                              QStringLiteral("ModemParityBit"), QStringLiteral("ModemDataBit"),
                              QStringLiteral("ModemStopBit")},
                             TPortStyle::Device, false);
        ModemType = List({tr("Όχι"), QStringLiteral("NetMod"), QStringLiteral("Fritz")}, QStringLiteral("ModemType"));
        ModemCallStatus = new QLabel;
        ModemCallStatus->setObjectName(QStringLiteral("ModemCallStatus"));
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnModemDefault"));
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::ModemDefaults);
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), ModemType);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(ModemPort.Panel);
        layout->addWidget(ModemCallStatus);
        layout->addWidget(defaults, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
    // Card terminals.
    for (int t = 0; t < 2; ++t) {
        QWidget *tab = t == 0 ? TabPos1 : TabPos2;
        QWidget *page = AddPage(PageControl, tab, t == 0 ? QStringLiteral("TabPos1") : QStringLiteral("TabPos2"),
                                t == 0 ? tr("Τερματικό POS-1") : tr("Τερματικό POS-2"));
        const QString prefix = QStringLiteral("EFTTerminal%1").arg(t + 1);
        TEftControls &eft = Eft[size_t(t)];
        eft.IP = Edit(prefix + QStringLiteral("IP"));
        eft.Port = Edit(prefix + QStringLiteral("Port"));
        eft.Type = List({tr("Όχι"), QStringLiteral("EDPS")}, prefix + QStringLiteral("Type"));
        eft.Serial = Edit(prefix + QStringLiteral("Serial"));
        eft.Time = Spin(prefix + QStringLiteral("Time"), 30, 180, 180);
        eft.PairBtn = Button(QStringLiteral("..."), prefix + QStringLiteral("PairBtn"));
        eft.TestBtn = Button(tr("Δοκιμή"), prefix + QStringLiteral("TestBtn"));
        eft.TestBtn->hide();
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), prefix + QStringLiteral("Default"));
        connect(eft.PairBtn, &QPushButton::clicked, this, [this, t] { EftPair(t + 1); });
        connect(eft.TestBtn, &QPushButton::clicked, this, [this, t] { EftTest(t + 1); });
        connect(defaults, &QPushButton::clicked, this, [this, t] { EftDefaults(t + 1); });
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), eft.Type);
        form->addRow(tr("Διεύθυνση (IP)"), eft.IP);
        form->addRow(tr("Θύρα (Port)"), eft.Port);
        auto *serialRow = new QHBoxLayout;
        serialRow->addWidget(eft.Serial, 1);
        serialRow->addWidget(eft.PairBtn);
        form->addRow(tr("Serial"), serialRow);
        form->addRow(tr("Δευτερόλεπτα"), eft.Time);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(eft.TestBtn);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addLayout(buttons);
        layout->addStretch(1);
    }
    buildTextTabs();
}

void T_Cash2Form::buildHeadersTab()
{
    QWidget *page = AddPage(PageControl, TabHeaders, QStringLiteral("TabHeaders"), tr("Κείμενα"));
    MemoHeader = new QPlainTextEdit;
    MemoHeader->setObjectName(QStringLiteral("MemoHeader"));
    MemoFooter = new QPlainTextEdit;
    MemoFooter->setObjectName(QStringLiteral("MemoFooter"));
    auto *box = new QGroupBox(tr(" Εκτυπώσιμα Κείμενα "));
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    auto *form = new QFormLayout(box);
    form->addRow(tr("Αρχή"), MemoHeader);
    form->addRow(tr("Τέλος"), MemoFooter);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
}

void T_Cash2Form::buildTableTabs()
{
    auto makeTable = [this](QWidget *tab, const QString &name, const QString &caption, TDataSource *source,
                            TDBGrid *&grid, const QString &gridName, QPushButton *&readButton,
                            const QString &readName, bool programming) {
        QWidget *page = AddPage(PageControl, tab, name, caption);
        grid = new TDBGrid;
        grid->setObjectName(gridName);
        grid->SetDataSource(source);
        grid->setMinimumHeight(160);
        readButton = Button(tr("Ανάγνωση"), readName);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(readButton);
        if (programming) {
            auto *program = Button(tr("Προγραμματισμός"), name + QStringLiteral("ProgBtn"));
            program->setEnabled(false);
            buttons->addWidget(program);
        }
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid, 1);
        layout->addLayout(buttons);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    };
    makeTable(TabVat, QStringLiteral("TabVat"), tr("Κατ. ΦΠΑ"), VatSource, VATGrid, QStringLiteral("VATGrid"), BtnGetVat,
              QStringLiteral("BtnGetVat"), true);
    makeTable(TabDep, QStringLiteral("TabDep"), tr("Τμήματα"), DepSource, DepGrid, QStringLiteral("DepGrid"), BtnGetDep,
              QStringLiteral("BtnGetDep"), true);
    makeTable(TabPay, QStringLiteral("TabPay"), tr("Πληρωμές"), PaySource, PayGrid, QStringLiteral("PayGrid"), BtnGetPay,
              QStringLiteral("BtnGetPay"), true);
    makeTable(TabSaleTypes, QStringLiteral("TabSaleTypes"), tr("Τύποι Πωλήσεων"), SaleTypesSource, DBGrid1,
              QStringLiteral("DBGrid1"), SaleTypeGetBtn, QStringLiteral("SaleTypeGetBtn"), false);
    DepGrid->SetColumns({});
    DepGrid->AddColumn(QStringLiteral("DepCode"));
    DepGrid->AddColumn(QStringLiteral("DepDesc"));
    DepGrid->AddColumn(QStringLiteral("DepVat"));
    DepGrid->AddColumn(QStringLiteral("DepVatData"));
    DepGrid->AddColumn(QStringLiteral("DepDefault"));

    auto addAction = [](TDBGrid *grid, const QString &caption, const std::function<void()> &action) {
        auto *item = new QAction(caption, grid);
        QObject::connect(item, &QAction::triggered, grid, action);
        grid->addAction(item);
    };
    auto deleteRow = [](TdxMemData *rows) {
        return [rows] {
            if (rows->Active() && !rows->IsEmpty())
                rows->Delete();
        };
    };
    addAction(VATGrid, tr("Διαγραφή"), deleteRow(VatMDS));
    addAction(VATGrid, tr("Καθαρισμός Πίνακα ΦΠΑ"), [this] { ClearVatTable(); });
    addAction(DepGrid, tr("Διαγραφή"), deleteRow(DepMDS));
    addAction(DepGrid, tr("Καθαρισμός Πίνακα Τμημάτων"), [this] { ClearDepTable(); });
    addAction(PayGrid, tr("Διαγραφή"), deleteRow(PayMDS));
    addAction(PayGrid, tr("Καθαρισμός Πίνακα Πληρωμών"), [this] { ClearPayTable(); });

    connect(BtnGetVat, &QPushButton::clicked, this, &T_Cash2Form::GetVatClick);
    connect(BtnGetDep, &QPushButton::clicked, this, &T_Cash2Form::GetDepClick);
    connect(BtnGetPay, &QPushButton::clicked, this, &T_Cash2Form::GetPayClick);
    connect(SaleTypeGetBtn, &QPushButton::clicked, this, &T_Cash2Form::GetSaleTypesClick);
}

void T_Cash2Form::buildControlTab()
{
    QWidget *page = AddPage(PageControl, TabControl, QStringLiteral("TabControl"), tr("Έλεγχος"));
    DLine1 = Edit(QStringLiteral("DLine1"));
    DLine2 = Edit(QStringLiteral("DLine2"));
    for (QLineEdit *line : {DLine1, DLine2}) {
        line->setReadOnly(true);
        line->setStyleSheet(QStringLiteral("background: black; color: lime;"));
        line->setFont(QFont(QStringLiteral("Courier")));
    }
    DLine1->setText(QString(19, u' ') + u'0');
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabStatus = new QWidget;
    TabStatus->setObjectName(QStringLiteral("TabStatus"));
    TabUserControl = new QWidget;
    TabUserControl->setObjectName(QStringLiteral("TabUserControl"));
    TabPosProgramming = new QWidget;
    TabPosProgramming->setObjectName(QStringLiteral("TabPosProgramming"));
    PageControl2->addTab(TabStatus, tr("Κατάσταση"));
    PageControl2->addTab(TabUserControl, tr("Χειρισμός"));
    PageControl2->addTab(TabPosProgramming, tr("Προγραμματισμός"));
    PageControl2->setTabVisible(2, false);

    auto *statusBox = new QGroupBox(tr("Status / Κατάσταση"));
    QFont bold = statusBox->font();
    bold.setBold(true);
    statusBox->setFont(bold);
    CashStatus1 = new QLabel(QStringLiteral("OFF-LINE"));
    CashStatus1->setObjectName(QStringLiteral("CashStatus1"));
    CashStatus1->setStyleSheet(QStringLiteral("color: red;"));
    auto readOnly = [](const QString &name) {
        QLineEdit *edit = Edit(name);
        edit->setReadOnly(true);
        return edit;
    };
    CashDate = readOnly(QStringLiteral("CashDate"));
    CashVersion = readOnly(QStringLiteral("CashVersion"));
    CashSoftVersion = readOnly(QStringLiteral("CashSoftVersion"));
    VoucherStatus = readOnly(QStringLiteral("VoucherStatus"));
    CashFiscalNo = readOnly(QStringLiteral("CashFiscalNo"));
    OperateTime = readOnly(QStringLiteral("OperateTime"));
    const QStringList counterNames{QStringLiteral("ErrorNAK"), QStringLiteral("ErrorCHK"), QStringLiteral("ErrorSKIP"),
                                   QStringLiteral("ErrorERR"), QStringLiteral("ErrorNR"),  QStringLiteral("ErrorDSR"),
                                   QStringLiteral("ErrorCTS")};
    const QStringList counterLabels{QStringLiteral("NAK"), QStringLiteral("CHK"), QStringLiteral("SKIP"),
                                    QStringLiteral("ERR"), QStringLiteral("No Response"), QStringLiteral("DSR"),
                                    QStringLiteral("CTS")};
    for (size_t i = 0; i < ErrorCounters.size(); ++i)
        ErrorCounters[i] = readOnly(counterNames.at(qsizetype(i)));
    MemoCapabilities = new QPlainTextEdit;
    MemoCapabilities->setObjectName(QStringLiteral("MemoCapabilities"));
    MemoCapabilities->setReadOnly(true);
    QFont normal = statusBox->font();
    normal.setBold(false);
    auto *statusForm = new QFormLayout(statusBox);
    auto row = [&](const QString &label, QWidget *field) {
        auto *text = new QLabel(label);
        text->setFont(normal);
        field->setFont(normal);
        statusForm->addRow(text, field);
    };
    statusForm->addRow(CashStatus1);
    row(tr("Ημερομηνία"), CashDate);
    row(tr("Firmware Version"), CashVersion);
    row(tr("Software Version"), CashSoftVersion);
    row(tr("Απόδειξη"), VoucherStatus);
    row(tr("Αριθμός Μητρώου"), CashFiscalNo);
    row(tr("Χρόνος Λειτουργίας"), OperateTime);
    auto *counters = new QGridLayout;
    for (int i = 0; i < int(ErrorCounters.size()); ++i) {
        auto *label = new QLabel(counterLabels.at(i));
        label->setFont(normal);
        ErrorCounters[size_t(i)]->setFont(normal);
        counters->addWidget(label, i / 4, (i % 4) * 2);
        counters->addWidget(ErrorCounters[size_t(i)], i / 4, (i % 4) * 2 + 1);
    }
    statusForm->addRow(counters);
    auto *statusLayout = new QVBoxLayout(TabStatus);
    statusLayout->addWidget(statusBox);
    statusLayout->addWidget(new QLabel(tr("Ειδικές Δυνατότητες / Περιορισμοί")));
    statusLayout->addWidget(MemoCapabilities, 1);

    BtnXreport = Button(QStringLiteral("X Report"), QStringLiteral("BtnXreport"));
    BtnZreport = Button(QStringLiteral("Z Report"), QStringLiteral("BtnZreport"));
    BtnFeed1 = Button(tr("Aπ^"), QStringLiteral("BtnFeed1"));
    BtnFeed2 = Button(tr("Ημ^"), QStringLiteral("BtnFeed2"));
    CouponBtn = Button(tr("Κ^"), QStringLiteral("CouponBtn"));
    SpeedButton2 = Button(QStringLiteral("Check EFTPOS"), QStringLiteral("SpeedButton2"));
    auto *controlLayout = new QGridLayout(TabUserControl);
    controlLayout->addWidget(BtnXreport, 0, 0);
    controlLayout->addWidget(BtnZreport, 0, 1);
    controlLayout->addWidget(BtnFeed1, 1, 0);
    controlLayout->addWidget(BtnFeed2, 1, 1);
    controlLayout->addWidget(CouponBtn, 2, 0);
    controlLayout->addWidget(SpeedButton2, 2, 1);
    controlLayout->setRowStretch(3, 1);
    connect(BtnXreport, &QPushButton::clicked, this, &T_Cash2Form::XReportClick);
    connect(BtnZreport, &QPushButton::clicked, this, &T_Cash2Form::ZReportClick);
    connect(BtnFeed1, &QPushButton::clicked, this, &T_Cash2Form::Feed1Click);
    connect(BtnFeed2, &QPushButton::clicked, this, &T_Cash2Form::Feed2Click);
    connect(CouponBtn, &QPushButton::clicked, this, &T_Cash2Form::CouponClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &T_Cash2Form::CheckEftClick);

    auto *header = Button(tr("Στοιχεία εκδότη"), QStringLiteral("BtnProgHeader"));
    BtnProgDepartments = Button(tr("Τμήματα"), QStringLiteral("BtnProgDepartments"));
    BtnProgVATs = Button(tr("Κατηγορίες ΦΠΑ"), QStringLiteral("BtnProgVATs"));
    BtnProgPayments = Button(tr("Κινήσεις Είσπραξης"), QStringLiteral("BtnProgPayments"));
    auto *backup = Button(tr("   Backup"), QStringLiteral("BtnBackup"));
    auto *restore = Button(tr("   Restore"), QStringLiteral("BtnRestore"));
    auto *progLayout = new QGridLayout(TabPosProgramming);
    progLayout->addWidget(header, 0, 0);
    progLayout->addWidget(BtnProgDepartments, 0, 1);
    progLayout->addWidget(BtnProgVATs, 1, 0);
    progLayout->addWidget(BtnProgPayments, 1, 1);
    progLayout->addWidget(backup, 2, 0);
    progLayout->addWidget(restore, 2, 1);
    progLayout->setRowStretch(3, 1);
    connect(BtnProgVATs, &QPushButton::clicked, this, &T_Cash2Form::ProgVatsClick);
    connect(BtnProgDepartments, &QPushButton::clicked, this, &T_Cash2Form::ProgDepartmentsClick);
    connect(BtnProgPayments, &QPushButton::clicked, this, &T_Cash2Form::ProgPaymentsClick);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DLine1);
    layout->addWidget(DLine2);
    layout->addWidget(PageControl2, 1);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabControl)
            PageControl2->setCurrentIndex(0);
    });
}

void T_Cash2Form::buildTextTabs()
{
    // The advertising screen.
    {
        QWidget *page = AddPage(PageControl, TabAdvertiser, QStringLiteral("TabAdvertiser"), tr("Display Διαφήμισης"));
        AdvertiserType = List({tr("Όχι"), QStringLiteral("Kestrano Advertiser")}, QStringLiteral("AdvertiserType"));
        auto *pages = new QTabWidget;
        auto *picture = new QWidget;
        auto *text = new QWidget;
        auto *widget = new QWidget;
        pages->addTab(picture, tr("Εικόνα"));
        pages->addTab(text, tr("Κείμενο"));
        pages->addTab(widget, tr("Widget"));

        FolderCBox = List({tr("Τοπικά"), QStringLiteral("FTP")}, QStringLiteral("FolderCBox"));
        FolderEdit = Edit(QStringLiteral("FolderEdit"));
        FolderBtn = Button(QStringLiteral("..."), QStringLiteral("FolderBtn"));
        FtpPanel = new QWidget;
        FtpPanel->setObjectName(QStringLiteral("FtpPanel"));
        FTPUserEdit = Edit(QStringLiteral("FTPUserEdit"));
        FTPPasswordEdit = Edit(QStringLiteral("FTPPasswordEdit"), true);
        FTPIpEdit = Edit(QStringLiteral("FTPIpEdit"));
        FTPPortEdit = Edit(QStringLiteral("FTPPortEdit"));
        auto *ftpTest = Button(tr("Δοκιμή σύνδεσης"), QStringLiteral("BtnFtpTest"));
        auto *ftpForm = new QFormLayout(FtpPanel);
        ftpForm->setContentsMargins(0, 0, 0, 0);
        ftpForm->addRow(tr("Χρήστης"), FTPUserEdit);
        ftpForm->addRow(tr("Κωδικός"), FTPPasswordEdit);
        ftpForm->addRow(tr("IP"), FTPIpEdit);
        ftpForm->addRow(tr("Πόρτα"), FTPPortEdit);
        ftpForm->addRow(QString(), ftpTest);
        IntervalSEdit = Spin(QStringLiteral("IntervalSEdit"), 1, 3600, 10);
        AspectRatioCBox = List({QStringLiteral("1:1 "), QStringLiteral("5:4"), QStringLiteral("4:3"), QStringLiteral("7:5"),
                                QStringLiteral("3:2"), QStringLiteral("8:5"), QStringLiteral("16:9"), QStringLiteral("3:1")},
                               QStringLiteral("AspectRatioCBox"));
        TwoPagesCBox = Check(tr("2 Εικόνες"), QStringLiteral("TwoPagesCBox"));
        MonitorCBox = List({}, QStringLiteral("MonitorCBox"));
        for (int n = 1; n <= QGuiApplication::screens().size(); ++n)
            MonitorCBox->addItem(tr("Οθόνη-") + QString::number(n));
        if (MonitorCBox->count() == 1)
            MonitorCBox->setCurrentIndex(0);
        ResolutionLabel = new QLabel;
        ResolutionLabel->setObjectName(QStringLiteral("ResolutionLabel"));
        OrientationLandscape = new QRadioButton(QStringLiteral("Landscape"));
        OrientationLandscape->setObjectName(QStringLiteral("OrientationLandscape"));
        OrientationPortrait = new QRadioButton(QStringLiteral("Portrait"));
        OrientationPortrait->setObjectName(QStringLiteral("OrientationPortrait"));
        auto *orientation = new QGroupBox(tr("Προσανατολισμός εικόνας"));
        orientation->setObjectName(QStringLiteral("OrientationGBox"));
        auto *orientationLayout = new QHBoxLayout(orientation);
        orientationLayout->addWidget(OrientationLandscape);
        orientationLayout->addWidget(OrientationPortrait);
        FullScreenCBox = Check(tr("Πλήρης οθόνη"), QStringLiteral("FullScreenCBox"));
        AreaPanel = new QWidget;
        AreaPanel->setObjectName(QStringLiteral("AreaPanel"));
        xSEdit = Spin(QStringLiteral("xSEdit"), 0, 10000);
        ySEdit = Spin(QStringLiteral("ySEdit"), 0, 10000);
        WidthSEdit = Spin(QStringLiteral("WidthSEdit"), 0, 10000);
        HeightSEdit = Spin(QStringLiteral("HeightSEdit"), 0, 10000);
        auto *area = new QFormLayout(AreaPanel);
        area->setContentsMargins(0, 0, 0, 0);
        area->addRow(QStringLiteral("x"), xSEdit);
        area->addRow(QStringLiteral("y"), ySEdit);
        area->addRow(tr("Πλάτος"), WidthSEdit);
        area->addRow(tr("Υψος"), HeightSEdit);
        auto *folderRow = new QHBoxLayout;
        folderRow->addWidget(FolderEdit, 1);
        folderRow->addWidget(FolderBtn);
        auto *pictureForm = new QFormLayout(picture);
        pictureForm->addRow(tr("Πηγή"), FolderCBox);
        pictureForm->addRow(tr("Φάκελος"), folderRow);
        pictureForm->addRow(FtpPanel);
        pictureForm->addRow(tr("Χρόνος"), IntervalSEdit);
        pictureForm->addRow(tr("Αναλογία εικόνας"), AspectRatioCBox);
        pictureForm->addRow(QString(), TwoPagesCBox);
        pictureForm->addRow(tr("Οθόνη"), MonitorCBox);
        pictureForm->addRow(QString(), ResolutionLabel);
        pictureForm->addRow(orientation);
        pictureForm->addRow(QString(), FullScreenCBox);
        pictureForm->addRow(AreaPanel);

        AdvMessage1Edit = Edit(QStringLiteral("AdvMessage1Edit"));
        AdvMessage2Edit = Edit(QStringLiteral("AdvMessage2Edit"));
        TestPanel = new QLabel;
        TestPanel->setObjectName(QStringLiteral("TestPanel"));
        TestPanel->setAutoFillBackground(true);
        TestPanel->setMinimumHeight(40);
        m_previewFont = TestPanel->font();
        auto *background = Button(tr("Φόντο"), QStringLiteral("BtnBackground"));
        auto *foreground = Button(tr("Κείμενο"), QStringLiteral("BtnForeground"));
        auto *fontButton = Button(tr("Γραμ/ρά"), QStringLiteral("BtnFont"));
        MessagePositionCBox = List({tr("Κάτω μέρος"), tr("Πάνω μέρος")}, QStringLiteral("MessagePositionCBox"));
        MsgStaticCBox = Check(tr("Σταθερό"), QStringLiteral("MsgStaticCBox"));
        ScrollingCBox = Check(tr("Κύλιση"), QStringLiteral("ScrollingCBox"));
        BlinkingCBox = Check(tr("Αναβόσβημα"), QStringLiteral("BlinkingCBox"));
        ScrollTrackBar = new QSlider(Qt::Horizontal);
        ScrollTrackBar->setObjectName(QStringLiteral("ScrollTrackBar"));
        ScrollTrackBar->setRange(1, 10);
        BlinkTrackBar = new QSlider(Qt::Horizontal);
        BlinkTrackBar->setObjectName(QStringLiteral("BlinkTrackBar"));
        BlinkTrackBar->setRange(1, 7);
        BlinkLabel = new QLabel;
        BlinkLabel->setObjectName(QStringLiteral("BlinkLabel"));
        auto *colourRow = new QHBoxLayout;
        colourRow->addWidget(background);
        colourRow->addWidget(foreground);
        colourRow->addWidget(fontButton);
        colourRow->addStretch(1);
        auto *modes = new QHBoxLayout;
        modes->addWidget(MsgStaticCBox);
        modes->addWidget(ScrollingCBox);
        modes->addWidget(BlinkingCBox);
        modes->addStretch(1);
        auto *blinkRow = new QHBoxLayout;
        blinkRow->addWidget(BlinkTrackBar, 1);
        blinkRow->addWidget(BlinkLabel);
        auto *textForm = new QFormLayout(text);
        textForm->addRow(tr("Κείμενο-1"), AdvMessage1Edit);
        textForm->addRow(tr("Κείμενο-2"), AdvMessage2Edit);
        textForm->addRow(TestPanel);
        textForm->addRow(colourRow);
        textForm->addRow(tr("Θέση"), MessagePositionCBox);
        textForm->addRow(modes);
        textForm->addRow(tr("Κύλιση"), ScrollTrackBar);
        textForm->addRow(tr("Αναβόσβημα"), blinkRow);

        WeatherCBox = Check(tr("Καιρός"), QStringLiteral("WeatherCBox"));
        DateCBox = Check(tr("Ημερολόγιο - ρολόι"), QStringLiteral("DateCBox"));
        EortologioCBox = Check(tr("Εορτολόγιο"), QStringLiteral("EortologioCBox"));
        EortologioCBox->hide();
        CityEdit = Edit(QStringLiteral("CityEdit"));
        auto *weatherBtn = Button(QStringLiteral("..."), QStringLiteral("BtnWeather"));
        auto *cityRow = new QHBoxLayout;
        cityRow->addWidget(CityEdit, 1);
        cityRow->addWidget(weatherBtn);
        auto *widgetForm = new QFormLayout(widget);
        widgetForm->addRow(QString(), WeatherCBox);
        widgetForm->addRow(tr("Πόλη"), cityRow);
        widgetForm->addRow(QString(), DateCBox);
        widgetForm->addRow(QString(), EortologioCBox);

        auto *typeForm = new QFormLayout;
        typeForm->addRow(tr("Τύπος"), AdvertiserType);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(typeForm);
        layout->addWidget(pages, 1);

        connect(ftpTest, &QPushButton::clicked, this, &T_Cash2Form::FtpTest);
        connect(weatherBtn, &QPushButton::clicked, this, &T_Cash2Form::WeatherTest);
        connect(FolderBtn, &QPushButton::clicked, this, [this] {
            const QString folder = ChooseFolder(FolderEdit->text());
            if (!folder.isEmpty())
                FolderEdit->setText(folder.endsWith(u'/') ? folder : folder + u'/');
        });
        connect(background, &QPushButton::clicked, this, [this] {
            const QColor colour = ChooseColor(TestPanel->palette().color(QPalette::Window));
            if (colour.isValid())
                setPanelColour(TestPanel, ColorToNumber(colour), true);
        });
        connect(foreground, &QPushButton::clicked, this, [this] {
            const QColor colour = ChooseColor(TestPanel->palette().color(QPalette::WindowText));
            if (colour.isValid())
                setPanelColour(TestPanel, ColorToNumber(colour), false);
        });
        connect(fontButton, &QPushButton::clicked, this, [this] {
            QFont font = m_previewFont;
            if (ChooseFont(font)) {
                m_previewFont = font;
                TestPanel->setFont(font);
            }
        });
    }
    // The receipt monitor.
    {
        QWidget *page = AddPage(PageControl, TabMonitor, QStringLiteral("TabMonitor"), tr("Καταγραφικό αποδείξεων"));
        MonitorPort = MakePort(tr("Θύρα Επικοινωνίας"),
                               {QStringLiteral("MonitorComPort"), QStringLiteral("MonitorBaudRate"),
                                QStringLiteral("MonitorParity"), QStringLiteral("Monitordatabits"),
                                QStringLiteral("MonitorStopBits")},
                               TPortStyle::Device, false);
        MonitorType = List({tr("Όχι"), QStringLiteral("Clever Eye")}, QStringLiteral("MonitorType"));
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), MonitorType);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(MonitorPort.Panel);
        layout->addStretch(1);
    }
    // The cash machine.
    {
        QWidget *page = AddPage(PageControl, TabCashTerminal, QStringLiteral("TabCashTerminal"), tr("Μηχανισμός Μετρητών"));
        CashTerminalIP = Edit(QStringLiteral("CashTerminalIP"));
        CashTerminalPort = Edit(QStringLiteral("CashTerminalPort"));
        CashTerminalType = List({tr("Όχι"), QStringLiteral("Cashmatic SelfPay 460")}, QStringLiteral("CashTerminalType"));
        CashTerminalUser = Edit(QStringLiteral("CashTerminalUser"));
        CashTerminalUserName = Edit(QStringLiteral("CashTerminalUserName"));
        CashTerminalPassword = Edit(QStringLiteral("CashTerminalPassword"), true);
        CashTerminalMemo = new QPlainTextEdit;
        CashTerminalMemo->setObjectName(QStringLiteral("CashTerminalMemo"));
        CashTerminalMemo->setReadOnly(true);
        CashTerminalTestBtn = Button(tr("Δοκιμή"), QStringLiteral("CashTerminalTestBtn"));
        CashTerminalTestBtn->hide();
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnCashTerminalDefault"));
        connect(CashTerminalTestBtn, &QPushButton::clicked, this, &T_Cash2Form::CashTerminalTest);
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::CashTerminalDefaults);
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), CashTerminalType);
        form->addRow(tr("Διεύθυνση (IP)"), CashTerminalIP);
        form->addRow(tr("Θύρα (Port)"), CashTerminalPort);
        form->addRow(tr("Χειριστής"), CashTerminalUser);
        form->addRow(tr("Username"), CashTerminalUserName);
        form->addRow(tr("Password"), CashTerminalPassword);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(CashTerminalTestBtn);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addLayout(buttons);
        layout->addWidget(CashTerminalMemo, 1);
    }
}
