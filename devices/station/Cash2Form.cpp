#include "Cash2Form.h"

#include "StationSettings.h"
#include "Cash2FormWidgets_p.h"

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

using namespace Cash2FormWidgets;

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
    m_dialogs.ChooseColor = ColorChooser(this);
    m_dialogs.ChooseFont = FontChooser(this);
    m_dialogs.ChooseFolder = FolderChooser(this, tr("Επιλογή Φακέλου"));
    m_dialogs.ChooseImageFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Logo"), QString(),
                                            tr("Image Files (*.jpg *.jpeg *.bmp);;All Files (*)"));
    };
    m_dialogs.ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };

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
    keyGridFocusChanged(false);
    StopMonitor();
    releaseTestScanner();
}

void T_Cash2Form::buildLayout()
{
    buildDataTab();
    buildKeyboardTab();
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
    BoldHeading(BottomPanel);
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
        BoldHeading(properties);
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
    BoldHeading(panel);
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
