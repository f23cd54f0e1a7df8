// The station set-up form's pages of the peripherals: the bytes of the configuration string each edits,
// their rules, defaults and tests.
#include "StationPages.h"

#include "Cash2FormWidgets_p.h"
#include "StationSettings.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_RetailClientDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/jobs/T_FiscalPrinterDM.h>
#include <devices/peripherals/T_CashDrawerDM.h>
#include <devices/peripherals/T_CashScaleDM.h>
#include <devices/peripherals/T_ModemDM.h>
#include <devices/peripherals/T_ScanerDM.h>

#include <core/data/AppInfo.h>
#include <core/settings/PrintLists.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <exception>

using namespace Cash2FormWidgets;
using namespace StationSettings;

namespace {

// These are row numbers in the type lists built further down: row 2 of the scanner list is the
// Datalogic Magellan, row 2 of the modem list is Fritz. Inserting or reordering rows there means
// changing these too, and it also changes which model an already stored byte selects.
constexpr int DatalogicScanner = 2;
constexpr int FritzModem = 2;

// Takes a peripheral's default port descriptor into the lists from the given byte on.
void TakePortBytes(const TPortControls &port, const QByteArray &defaults, int from)
{
    const QList<QComboBox *> lists = port.Lists();
    // Byte i goes to list i, so a caller passing 1 leaves list 0, the port, as it stands. The loop
    // also stops at the end of the defaults: with 3 bytes and a start of 1, lists 1 and 2 are set
    // and the others keep their rows.
    for (int i = from; i < 5 && i < defaults.size(); ++i)
        lists.at(i)->setCurrentIndex(ChoiceOfByte(quint8(defaults.at(i)), lists.at(i)->count()));
}

// The item a scale test weighs: "TEST ITEM" at 12.34, the rest of the record as the driver has it.
void SetTestItem(T_PointOfSalesDM &driver)
{
    TOnlineItemRec item = driver.GetItemRecord();
    item.Description = QStringLiteral("TEST ITEM");
    item.Price = 12.34;
    driver.SetItemRecord(std::move(item));
}


} // namespace

// -- The scanner ----------------------------------------------------------------------------------

TScannerPage::TScannerPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabScaner"), Tr("BarCode Scaner"))
{
    QWidget *page = ScrollingContent();
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("ScanerPort"), QStringLiteral("ScanerBaud"), QStringLiteral("ScanerParity"),
                       QStringLiteral("ScanerData"), QStringLiteral("ScanerStop")},
                      TPortStyle::Peripheral, true);
    m_type = List({Tr("Όχι"), QStringLiteral("Generic Serial Scaner"), QStringLiteral("Datalogic Magellan")},
                  QStringLiteral("ScanerType"));
    // The row order is part of the stored format: the row number goes to PackScannerTermination
    // and is compared with TimeoutTermination and with the answer of DetectTermination. With CR at
    // 0, LF at 1 and CRLF at 2, a new row in between would shift the meaning of saved bytes.
    m_term = List({QStringLiteral("CR "), QStringLiteral("LF"), QStringLiteral("CRLF"), QStringLiteral("TAB"),
                   QStringLiteral("NULL"), QStringLiteral("TimeOut")},
                  QStringLiteral("ScanerTerm"));
    QStringList ticks;
    // Row p is itself the timeout value that gets packed, 0 to 16, and TimeoutMilliseconds turns
    // it into the text shown. Load relies on this when it checks the unpacked timeout against the
    // number of rows.
    for (int p = 0; p <= 16; ++p)
        ticks << QStringLiteral("%1 ms").arg(TimeoutMilliseconds(p));
    m_ticks = List(ticks, QStringLiteral("ScanerTicks"));
    m_termLabel = new QLabel(Tr("Τερματισμός"));
    m_ticksLabel = new QLabel(Tr("Timeout"));
    m_prefix = Check(Tr("Διαγραφή αρχικού χαρακτήρα"), QStringLiteral("ScanerPrefix"));
    auto *test = Button(Tr("Δοκιμή"), QStringLiteral("BtnScanerTest"));
    m_weightTest = Button(Tr("Δοκιμή Ζύγισης"), QStringLiteral("BtnWeightTest"));
    // Hidden until typeChanged or Entered finds the scanner-scale selected, since a plain scanner
    // has nothing to weigh.
    m_weightTest->hide();
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnScanerDefault"));
    auto *testBox = new QGroupBox(Tr("Δοκιμή"));
    m_testBox = testBox;
    m_testBox->setObjectName(QStringLiteral("ScanerTestBox"));
    m_received = Edit(QStringLiteral("ScanerReceived"));
    m_received->setReadOnly(true);
    m_sent = Edit(QStringLiteral("ScanerSent"));
    m_sent->setReadOnly(true);
    auto *testLayout = new QFormLayout(testBox);
    testLayout->addRow(Tr("Λήψη"), m_received);
    auto *note1 = new QLabel(Tr("Στο πεδίο λήψη εμφανίζονται οι χαρακτήρες όπως ακριβώς έρχονται από το scaner, "
                                "χωρίς καμία επεξεργασία. (Οι χαρακτήρες ελέγχου εμφανίζονται εντός αγγυλών σε "
                                "Hex ή mnemonic Format)"));
    note1->setWordWrap(true);
    testLayout->addRow(note1);
    testLayout->addRow(Tr("Αποστολή"), m_sent);
    auto *note2 = new QLabel(Tr("Στο πεδίο αποστολή εμφανίζονται οι χαρακτήρες όπως θα σταλούν στην εφαρμογή"));
    note2->setWordWrap(true);
    testLayout->addRow(note2);
    m_testBox->hide();
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(m_termLabel, m_term);
    form->addRow(m_ticksLabel, m_ticks);
    form->addRow(QString(), m_prefix);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_port.Panel);
    ButtonRow(layout, {test, m_weightTest, defaults});
    layout->addWidget(m_testBox);
    layout->addStretch(1);
    connect(test, &QPushButton::clicked, this, &TScannerPage::Test);
    connect(m_weightTest, &QPushButton::clicked, this, &TScannerPage::WeightTest);
    connect(defaults, &QPushButton::clicked, this, &TScannerPage::SetDefaults);
    connect(m_type, &QComboBox::currentIndexChanged, this, &TScannerPage::typeChanged);
    // A change of port, termination, timeout or prefix goes to settingChanged, which ends a
    // running test, because the test scanner was connected with the earlier values. The type list
    // has its own slot, as it changes which fields are visible.
    for (QComboBox *list : m_port.Lists())
        connect(list, &QComboBox::currentIndexChanged, this, &TScannerPage::settingChanged);
    connect(m_term, &QComboBox::currentIndexChanged, this, &TScannerPage::settingChanged);
    connect(m_ticks, &QComboBox::currentIndexChanged, this, &TScannerPage::settingChanged);
    connect(m_prefix, &QCheckBox::toggled, this, &TScannerPage::settingChanged);
}

void TScannerPage::Load(const TStationSettings &settings)
{
    // The scanner's block starts at byte 60: the port lists, then the type at 65, termination and
    // timeout packed together in 66, and the prefix flag in bit 0 of 67. A string too short for 66
    // or 67 leaves the matching controls untouched.
    m_port.Load(settings.Params, 60);
    LoadByte(m_type, settings.Params, 65);
    if (settings.Params.size() > 66) {
        // Row -1 means no choice in a combo box, so a value that is not unpacked shows as blank. A
        // timeout outside the list is treated the same way: 16 selects the last row, 17 gives -1.
        int termination = -1;
        int timeout = -1;
        UnpackScannerTermination(quint8(settings.Params.at(66)), termination, timeout);
        m_term->setCurrentIndex(termination);
        m_ticks->setCurrentIndex(timeout >= 0 && timeout < m_ticks->count() ? timeout : -1);
    }
    if (settings.Params.size() > 67)
        m_prefix->setChecked(quint8(settings.Params.at(67)) & 1);
    // Called directly because a combo box signals only when its row really changes; loading the
    // termination already shown would otherwise not refresh the timeout field.
    updateTimeout();
}

void TScannerPage::Store(TStationSettings &settings) const
{
    // Mirrors the layout read by Load, but writes by index without checking the length, so the
    // caller must pass Params of at least 68 bytes. The same precondition holds for the Store of
    // the other pages, each up to its own last byte.
    m_port.Store(settings.Params, 60);
    settings.Params[65] = char(ByteOfChoice(m_type->currentIndex()));
    settings.Params[66] = char(terminationByte());
    settings.Params[67] = char(m_prefix->isChecked() ? 1 : 0);
}

bool TScannerPage::ShownForHolder() const
{
    return qobject_cast<T_RetailClientDM *>(Host.Holder()) != nullptr;
}

bool TScannerPage::IsScannerScale() const
{
    // Goes by the row on screen, saved or not. TScalePage::ShownForHolder asks this too, so
    // choosing the Magellan withdraws the separate cash scale page; that is why typeChanged ends
    // by telling the host that the tabs changed.
    return m_type->currentIndex() == DatalogicScanner;
}

quint8 TScannerPage::terminationByte() const
{
    // Store, Test and Received share this packing, so the byte tried in a test is the one that
    // gets saved. The timeout row is passed even while its list is hidden.
    return PackScannerTermination(m_term->currentIndex(), m_ticks->currentIndex());
}

void TScannerPage::typeChanged()
{
    const bool magellan = IsScannerScale();
    // During loading the row comes from the stored bytes and not from the operator, so
    // ScannerScaleChosen is held back then.
    if (magellan && !Host.Loading())
        Q_EMIT ScannerScaleChosen();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_term, m_termLabel, m_prefix})
        widget->setVisible(!magellan);
    m_weightTest->setVisible(magellan);
    // The scanner-scale has no timeout field at all. For the other types the timeout depends on
    // the termination as well, so the decision is left to updateTimeout.
    if (magellan) {
        m_ticks->hide();
        m_ticksLabel->hide();
    } else {
        updateTimeout();
    }
    Host.TabsChanged();
}

void TScannerPage::settingChanged()
{
    // The test scanner is released before the box is hidden, so that no further code is delivered
    // to a test made with outdated settings.
    ReleaseTestScanner();
    m_testBox->hide();
    updateTimeout();
}

void TScannerPage::updateTimeout()
{
    // Two conditions must hold: with TimeOut chosen on the generic scanner the field appears, with
    // CRLF it is hidden, and on the Magellan it stays hidden whatever the termination row is.
    const bool timeout = m_term->currentIndex() == TimeoutTermination && !IsScannerScale();
    m_ticks->setVisible(timeout);
    m_ticksLabel->setVisible(timeout);
}

void TScannerPage::Entered()
{
    // Repeats the Magellan layout of typeChanged on entry, without emitting ScannerScaleChosen,
    // since nothing was chosen. Other types return here and keep the visibility already set for
    // them.
    if (!IsScannerScale())
        return;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_term, m_termLabel, m_prefix, m_ticks, m_ticksLabel})
        widget->hide();
    m_weightTest->show();
    Host.TabsChanged();
}

void TScannerPage::SetDefaults()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // The descriptor uses the positions of the stored block counted from zero: port settings in 0
    // to 4, type in 5, termination in 6, prefix in 7. Just the type is filled in, because the
    // model is attached merely to read its DefaultParams.
    QByteArray descriptor(8, '\0');
    descriptor[5] = char(ByteOfChoice(m_type->currentIndex()));
    driver->AttachScanner(false, descriptor);
    // Without a model, or with fewer than 5 default bytes, the lists stay as they are. Starting at
    // byte 1 keeps the port the operator picked, since the model can't know where it is plugged
    // in.
    if (driver->GetScanner() && driver->GetScanner()->DefaultParams.size() >= 5)
        TakePortBytes(m_port, driver->GetScanner()->DefaultParams, 1);
}

void TScannerPage::ReleaseTestScanner()
{
    T_PointOfSalesDM *driver = Host.Driver();
    // The Target check limits this to a scanner connected to this window by a test; one that
    // reports elsewhere is left running. Disconnect comes first, while the object is still
    // attached to the driver.
    if (driver && driver->GetScanner() && driver->GetScanner()->Target == window()) {
        driver->GetScanner()->Disconnect();
        driver->AttachScanner(false, QByteArray()); // no model: the place is emptied
    }
}

void TScannerPage::Test()
{
    m_testBox->hide();
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // The options follow the port and type in the descriptor, so termination lands in byte 6 and
    // prefix in byte 7, matching 66 and 67 of the stored string. Received later patches byte 6 on
    // the strength of this order.
    QByteArray options;
    options.append(char(terminationByte()));
    options.append(char(m_prefix->isChecked() ? 1 : 0));
    const QByteArray descriptor = m_port.Descriptor(m_type, options);
    driver->AttachScanner(true, descriptor);
    T_ScanerDM *scanner = driver->GetScanner();
    if (!scanner || !scanner->Connect(window(), descriptor)) {
        ShowMessageKind(Tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    // The callback is held by the very scanner it captures. LastFrame is read when a code arrives,
    // so the page can show the raw characters beside the code passed to the application.
    scanner->OnScannerCode = [this, scanner](const QString &code) { Received(scanner->LastFrame, code); };
    m_received->clear();
    m_sent->clear();
    m_testBox->show();
}

void TScannerPage::Received(const QString &frame, const QString &code)
{
    m_received->setText(RenderScannedText(frame));
    QString sent;
    // With TimeOut as the termination there is no closing character to show, so the waiting time
    // is printed instead. A timeout list without a choice gives -1, which qMax turns into row 0.
    if (m_term->currentIndex() == TimeoutTermination)
        sent = QStringLiteral("Timeout %1 ms + ").arg(TimeoutMilliseconds(qMax(0, m_ticks->currentIndex())));
    m_sent->setText(sent + RenderScannedText(code) + QStringLiteral(" {Enter}"));
    const int detected = DetectTermination(frame);
    // A negative answer means no termination was recognised, and an equal one confirms the
    // setting; both leave the test running unchanged. If CR (0) is set and CRLF (2) is detected,
    // the code below moves the list to 2 and reconnects the scanner with the new byte.
    if (detected < 0 || detected == m_term->currentIndex())
        return;
    ShowTransientMessage(Tr("Ανιχνεύτηκε διαφορετικός τερματισμός. Θα αντικατασταθεί !!"), QString(),
                         MessageIcon::Warning);
    {
        // Without the blocker the new row would trigger settingChanged, which would disconnect and
        // remove the scanner whose callback is running and hide the test box. The blocker also
        // silences the timeout refresh, hence the direct updateTimeout call after the block.
        const QSignalBlocker blocker(m_term);
        m_term->setCurrentIndex(detected);
    }
    updateTimeout();
    T_PointOfSalesDM *driver = Host.Driver();
    if (driver && driver->GetScanner()) {
        T_ScanerDM *scanner = driver->GetScanner();
        scanner->Disconnect();
        // Works on a copy of the scanner's own descriptor, so port, type and prefix stay as they
        // were for the test and just the termination byte changes. A descriptor of 6 bytes or
        // fewer has no such byte and is reused as it is.
        QByteArray params = scanner->Params;
        if (params.size() > 6)
            params[6] = char(terminationByte());
        scanner->Connect(window(), params);
    }
}

void TScannerPage::WeightTest()
{
    m_testBox->hide();
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // Termination and prefix are hidden for the Magellan, so two zero bytes take their places and
    // keep the descriptor at the length a scanner test uses.
    const QByteArray descriptor = m_port.Descriptor(m_type, QByteArray(2, '\0'));
    driver->AttachScanner(true, descriptor);
    if (!driver->GetScanner() || !driver->GetScanner()->Connect(window(), descriptor)) {
        ShowMessageKind(Tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    // The scanner-scale weighs through its scale half.
    SetTestItem(*driver);
    if (driver->GetScale() && driver->ReadScaleWeight()) {
        TOnlineItemRec item = driver->GetItemRecord();
        item.Quantity = item.Weight;
        driver->SetItemRecord(item);
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n") + WeightLine(item.Weight, item.Price), QString(),
                        MessageIcon::Information);
    }
}

// -- The cash register's scanner ------------------------------------------------------------------

TRegisterScannerPage::TRegisterScannerPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabScaner2"), Tr("BarCode Scaner"))
{
    QWidget *page = ScrollingContent();
    m_prefix = Check(Tr("Διαγραφή αρχικού χαρακτήρα"), QStringLiteral("Scaner2Prefix"));
    m_prefixB = Check(Tr("εάν ο αρχικός χαρακτήρας δεν είναι αριθμός "), QStringLiteral("Scaner2PrefixB"));
    m_prefixB->setEnabled(false);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_prefix);
    layout->addWidget(m_prefixB);
    layout->addStretch(1);
    connect(m_prefix, &QCheckBox::toggled, m_prefixB, &QWidget::setEnabled);
}

void TRegisterScannerPage::Load(const TStationSettings &settings)
{
    // Bit 0 strips the first character and bit 1 restricts that to a first character that is not a
    // digit. A byte of 3 ticks both boxes, 1 just the first; a string shorter than 8 bytes leaves
    // both as they were.
    if (settings.Params.size() > 7) {
        const quint8 byte = quint8(settings.Params.at(7));
        m_prefix->setChecked(byte & 1);
        m_prefixB->setChecked(byte & 2);
    }
    // Set directly because toggled is not emitted when the first box already has the loaded state.
    m_prefixB->setEnabled(m_prefix->isChecked());
}

void TRegisterScannerPage::Store(TStationSettings &settings) const
{
    // The second box is stored even while disabled: first box clear and second ticked gives 2, so
    // the restriction is still there when stripping is switched on again.
    settings.Params[7] = char((m_prefix->isChecked() ? 1 : 0) | (m_prefixB->isChecked() ? 2 : 0));
}

bool TRegisterScannerPage::ShownForHolder() const
{
    return Host.Holder() && Host.Holder()->Kind == HolderKind::CashRegister;
}

// -- The drawer -------------------------------------------------------------------------------------

TDrawerPage::TDrawerPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabDrawer"), Tr("Συρτάρι"))
{
    QWidget *page = ScrollingContent();
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("DrawerComport"), QStringLiteral("DrawerBaudRate"),
                       QStringLiteral("DrawerParityBit"), QStringLiteral("DrawerDataBit"),
                       QStringLiteral("DrawerStopBit")},
                      TPortStyle::Peripheral, true);
    m_type = List({Tr("Όχι"), QStringLiteral("External Serial Drawer"), QStringLiteral("IBM 4840 Drawer"),
                   QStringLiteral("DIGI Web Prime Drawer"), QStringLiteral("ICS Euro 410")},
                  QStringLiteral("DrawerType"));
    m_handshake = Check(QStringLiteral("RTS / CTS"), QStringLiteral("RTSCBox"));
    auto *test = Button(Tr("Δοκιμή"), QStringLiteral("BtnDrawerTest"));
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDrawerDefault"));
    connect(test, &QPushButton::clicked, this, &TDrawerPage::Test);
    connect(defaults, &QPushButton::clicked, this, &TDrawerPage::SetDefaults);
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(QString(), m_handshake);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_port.Panel);
    ButtonRow(layout, {test, defaults});
    layout->addStretch(1);
}

void TDrawerPage::Load(const TStationSettings &settings)
{
    // The drawer's block starts at 70, with its type in 75 and the RTS / CTS flag in bit 0 of 76.
    m_port.Load(settings.Params, 70);
    LoadByte(m_type, settings.Params, 75);
    if (settings.Params.size() > 76)
        m_handshake->setChecked(quint8(settings.Params.at(76)) & 1);
}

void TDrawerPage::Store(TStationSettings &settings) const
{
    m_port.Store(settings.Params, 70);
    settings.Params[75] = char(ByteOfChoice(m_type->currentIndex()));
    settings.Params[76] = char(m_handshake->isChecked() ? 1 : 0);
}

void TDrawerPage::SetDefaults()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    QByteArray descriptor(6, '\0');
    descriptor[5] = char(ByteOfChoice(m_type->currentIndex()));
    driver->AttachDrawer(false, descriptor);
    // The start is 0 here, unlike for the scanner and the scale: the drawer's defaults replace the
    // port row as well as the line settings.
    if (driver->GetDrawer() && driver->GetDrawer()->DefaultParams.size() >= 5)
        TakePortBytes(m_port, driver->GetDrawer()->DefaultParams, 0);
}

void TDrawerPage::Test()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    QByteArray options;
    // The handshake flag follows the type in the descriptor, at byte 6, just as it follows it in
    // the stored string at 76.
    options.append(char(m_handshake->isChecked() ? 1 : 0));
    driver->AttachDrawer(true, m_port.Descriptor(m_type, options));
    // A drawer that could not be attached shows up as a null GetDrawer, and that is the failure
    // reported here. The opening itself goes through the driver.
    if (driver->GetDrawer())
        driver->OpenCashDrawer();
    else
        ShowMessageKind(Tr("Σφάλμα στην ενεργοποίηση του συρταριού"), QString(), MessageIcon::Warning);
}

// -- The cash scale ---------------------------------------------------------------------------------

TScalePage::TScalePage(TStationPageHost &host, const TScannerPage &scanner)
    : TStationPage(host, QStringLiteral("TabScale"), Tr("Ζυγαριά Ταμείου"))
    , m_scanner(scanner)
{
    QWidget *page = ScrollingContent();
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("ComPort3"), QStringLiteral("Baud3"), QStringLiteral("Parity3"),
                       QStringLiteral("Data3"), QStringLiteral("Stop3")},
                      TPortStyle::Peripheral, true);
    m_type = List({Tr("Όχι"), QStringLiteral("DIGI 788"), QStringLiteral("METTLER TOLEDO"),
                   QStringLiteral("AVERY BERKEL FX-130"), QStringLiteral("BIZERBA CS-300"),
                   QStringLiteral("DIGI DS-700E"), QStringLiteral("DIGI DS-980 FS"), QStringLiteral("EPELSA"),
                   QStringLiteral("ICS G310"), QStringLiteral("DIGI DS-782"), QStringLiteral("DIGI DS-984"),
                   QStringLiteral("ACLAS PS1")},
                  QStringLiteral("ScaleType"));
    auto *test = Button(Tr("Δοκιμή"), QStringLiteral("BtnScaleTest"));
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnScaleDefault"));
    connect(test, &QPushButton::clicked, this, &TScalePage::Test);
    connect(defaults, &QPushButton::clicked, this, &TScalePage::SetDefaults);
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_port.Panel);
    ButtonRow(layout, {test, defaults});
    layout->addStretch(1);
}

void TScalePage::Load(const TStationSettings &settings)
{
    m_port.Load(settings.Params, 40);
    LoadByte(m_type, settings.Params, 45);
}

void TScalePage::Store(TStationSettings &settings) const
{
    m_port.Store(settings.Params, 40);
    settings.Params[45] = char(ByteOfChoice(m_type->currentIndex()));
}

bool TScalePage::ShownForHolder() const
{
    T_FiscalDeviceDM *holder = Host.Holder();
    const bool station = qobject_cast<T_RetailClientDM *>(holder) != nullptr;
    const bool cashRegister = holder && holder->Kind == HolderKind::CashRegister;
    const bool posScale = cashRegister && Host.Driver() && Host.Driver()->Status().HasPosScale;
    // A station shows this page outright, a cash register just when its driver reports a POS
    // scale, and a register without a driver does not. In both cases the scanner page can veto it,
    // because the Magellan weighs by itself.
    return (station || posScale) && !m_scanner.IsScannerScale();
}

void TScalePage::ClearModel()
{
    m_type->setCurrentIndex(0);
}

void TScalePage::SetDefaults()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // Five zero bytes stand for the port settings, which puts the appended type at position 5,
    // where the other descriptors have it.
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(m_type->currentIndex())));
    driver->AttachScale(false, descriptor);
    if (driver->GetScale() && driver->GetScale()->DefaultParams.size() >= 5) {
        // The scale's defaults are taken from byte 1 on, so the port gets its own preset, row 2.
        // Both steps sit inside the check, so an unavailable model does not disturb the current
        // port.
        m_port.Port->setCurrentIndex(2);
        TakePortBytes(m_port, driver->GetScale()->DefaultParams, 1);
    }
}

void TScalePage::Test()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    driver->AttachScale(true, m_port.Descriptor(m_type));
    if (!driver->GetScale()) {
        ShowMessageKind(Tr("Σφάλμα στην ενεργοποίηση της ζυγιστικής"), QString(), MessageIcon::Warning);
        return;
    }
    SetTestItem(*driver);
    // The weight comes back in the driver's item record, next to the test price set just before.
    // On failure the driver's last error text is shown instead.
    if (driver->ReadScaleWeight())
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n")
                            + WeightLine(driver->GetItemRecord().Weight, driver->GetItemRecord().Price),
                        QString(), MessageIcon::Information);
    else
        ShowMessageKind(driver->Status().LastError.Text, QString(), MessageIcon::Warning);
    // Reached after a good and a failed reading alike, so the test does not leave the scale
    // connected.
    driver->GetScale()->Disconnect();
}

// -- The modem, the receipt monitor, the auxiliary printer ------------------------------------------

TModemPage::TModemPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabModem"), Tr("Modem"))
{
    QWidget *page = ScrollingContent();
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("ModemComPort"), QStringLiteral("ModemBaudRate"),
                       QStringLiteral("ModemParityBit"), QStringLiteral("ModemDataBit"),
                       QStringLiteral("ModemStopBit")},
                      TPortStyle::Device, false);
    m_type = List({Tr("Όχι"), QStringLiteral("NetMod"), QStringLiteral("Fritz")}, QStringLiteral("ModemType"));
    m_callStatus = new QLabel;
    m_callStatus->setObjectName(QStringLiteral("ModemCallStatus"));
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnModemDefault"));
    connect(defaults, &QPushButton::clicked, this, &TModemPage::SetDefaults);
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_port.Panel);
    layout->addWidget(m_callStatus);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_type, &QComboBox::currentIndexChanged, this, &TModemPage::UpdatePorts);
}

void TModemPage::Load(const TStationSettings &settings)
{
    m_port.Load(settings.Params, 90);
    LoadByte(m_type, settings.Params, 95);
    // Needed even though the type list is connected to UpdatePorts: loading the row already
    // selected emits no signal.
    UpdatePorts();
}

void TModemPage::Store(TStationSettings &settings) const
{
    m_port.Store(settings.Params, 90);
    settings.Params[95] = char(ByteOfChoice(m_type->currentIndex()));
}

void TModemPage::Showing()
{
    // The caller recognition state belongs to the running driver, not to the stored settings, so
    // it is read afresh whenever the page is shown. Without a driver the label keeps its previous
    // text.
    if (T_PointOfSalesDM *driver = Host.Driver()) {
        m_callStatus->setText(driver->Status().CallerIdActive ? Tr("Αναγνώριση Κλήσης Ενεργή")
                                                              : Tr("Αναγνώριση Κλήσης Ανενεργή"));
    }
    UpdatePorts();
}

bool TModemPage::ShownForHolder() const
{
    return qobject_cast<T_RetailClientDM *>(Host.Holder()) != nullptr;
}

void TModemPage::SetDefaults()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(m_type->currentIndex())));
    driver->AttachModem(false, descriptor);
    if (!driver->GetModem())
        return;
    // The port goes to row 1 and the remaining lists take the attached modem's Params, here in
    // place of a DefaultParams. TakePortBytes stops at the end of a short array, so no length
    // check is needed.
    m_port.Port->setCurrentIndex(1);
    TakePortBytes(m_port, driver->GetModem()->Params, 1);
}

void TModemPage::UpdatePorts()
{
    // Hides the port panel for Fritz but does not clear it; Store still writes the hidden port
    // values, and they reappear when another type is chosen.
    m_port.Panel->setVisible(m_type->currentIndex() != FritzModem);
}

TReceiptMonitorPage::TReceiptMonitorPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabMonitor"), Tr("Καταγραφικό αποδείξεων"))
{
    QWidget *page = ScrollingContent();
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("MonitorComPort"), QStringLiteral("MonitorBaudRate"),
                       QStringLiteral("MonitorParity"), QStringLiteral("Monitordatabits"),
                       QStringLiteral("MonitorStopBits")},
                      TPortStyle::Device, false);
    m_type = List({Tr("Όχι"), QStringLiteral("Clever Eye")}, QStringLiteral("MonitorType"));
    auto *form = new QFormLayout;
    form->addRow(Tr("Τύπος"), m_type);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_port.Panel);
    layout->addStretch(1);
}

void TReceiptMonitorPage::Load(const TStationSettings &settings)
{
    // The monitor follows the same pattern as the modem, ten bytes further on: port from 100, type
    // in 105.
    m_port.Load(settings.Params, 100);
    LoadByte(m_type, settings.Params, 105);
}

void TReceiptMonitorPage::Store(TStationSettings &settings) const
{
    m_port.Store(settings.Params, 100);
    settings.Params[105] = char(ByteOfChoice(m_type->currentIndex()));
}

bool TReceiptMonitorPage::ShownForHolder() const
{
    return qobject_cast<T_RetailClientDM *>(Host.Holder()) != nullptr;
}

TAuxPrinterPage::TAuxPrinterPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabPrinter"), Tr("Βοηθητικός Εκτυπωτής"))
{
    QWidget *page = ScrollingContent();
    // Both lists start empty and get their rows from FillLists, which also clears the selection.
    // Load therefore has to run after FillLists, or the stored choices are lost.
    m_printer = List({}, QStringLiteral("ExtraPrinter"));
    m_form = List({}, QStringLiteral("ExtraVForm"));
    auto *form = new QFormLayout(page);
    form->addRow(Tr("Εκτυπωτής"), m_printer);
    form->addRow(Tr("Φόρμα Εκτύπωσης"), m_form);
}

void TAuxPrinterPage::Load(const TStationSettings &settings)
{
    LoadByte(m_printer, settings.Params, 80);
    LoadByte(m_form, settings.Params, 81);
}

void TAuxPrinterPage::Store(TStationSettings &settings) const
{
    settings.Params[80] = char(ByteOfChoice(m_printer->currentIndex()));
    settings.Params[81] = char(ByteOfChoice(m_form->currentIndex()));
}

bool TAuxPrinterPage::ShownForHolder() const
{
    if (!Host.Holder() || Host.Holder()->Kind != HolderKind::CashRegister)
        return false;
    try {
        // A setting that can't be read counts as no loyalty cards, so the page is hidden and the
        // exception does not reach the form.
        return GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
    } catch (const std::exception &) {
        return false;
    }
}

void TAuxPrinterPage::FillLists()
{
    bool loyalty = false;
    try {
        loyalty = GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
        // Both tables are loaded inside the try, before either list is touched. If one of them
        // throws, the function returns with the old rows still in place.
        if (loyalty) {
            LoadPrintersList();
            LoadVFormList();
        }
    } catch (const std::exception &) {
        loyalty = false;
    }
    if (!loyalty)
        return;
    m_printer->clear();
    for (const TPrintersRec &printer : std::as_const(PrintersList()))
        m_printer->addItem(printer.PR_DESC);
    // A combo box selects its first row when items are added to an empty one, so the selection is
    // removed here and again below; otherwise an unset printer or form would look chosen.
    m_printer->setCurrentIndex(-1);
    m_form->clear();
    for (const TVFormRec &form : std::as_const(VFormList()))
        m_form->addItem(form.VF_DESC);
    m_form->setCurrentIndex(-1);
}
