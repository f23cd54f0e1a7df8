// The station set-up form's work on the live device: tabs by holder, defaults
// and tests of the peripherals, the status page, the operator commands, the
// reads of the device tables and the programming dialogs.
#include "Cash2Form.h"

#include "ProgrammingForms.h"
#include "StationHooks.h"
#include "StationSettings.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_RetailClientDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/jobs/T_FiscalPrinterDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CashDrawerDM.h>
#include <devices/peripherals/T_CashScaleDM.h>
#include <devices/peripherals/T_CashTerminalDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>
#include <devices/peripherals/T_ModemDM.h>
#include <devices/peripherals/T_ScanerDM.h>

#include <framework/output/FtpDM.h>

#include <core/data/AppInfo.h>
#include <core/numbers/TextHelpers.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/settings/PrintLists.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <exception>

using namespace StationSettings;

TStationHooks &StationHooks()
{
    static TStationHooks hooks;
    return hooks;
}

namespace {

QString NotAvailable()
{
    return QCoreApplication::translate("T_Cash2Form", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

// The COM2 / 9600 / No Parity / 8 bits / stop 1 port of a new customer display.
void DisplayDefaults(const TPortControls &port, QComboBox *colour)
{
    port.Port->setCurrentIndex(1);
    port.Baud->setCurrentIndex(6);
    port.Stop->setCurrentIndex(1);
    port.Parity->setCurrentIndex(0);
    port.Data->setCurrentIndex(1);
    colour->setCurrentIndex(0);
}

// Takes a peripheral's default port descriptor into the lists from the given byte on.
void TakePortBytes(const TPortControls &port, const QByteArray &defaults, int from)
{
    const QList<QComboBox *> lists{port.Port, port.Baud, port.Parity, port.Data, port.Stop};
    for (int i = from; i < 5 && i < defaults.size(); ++i)
        lists.at(i)->setCurrentIndex(ChoiceOfByte(quint8(defaults.at(i)), lists.at(i)->count()));
}

} // namespace

T_PointOfSalesDM *T_Cash2Form::Driver() const
{
    return Device ? Device->PosDriver.get() : nullptr;
}

QByteArray T_Cash2Form::Descriptor(const TPortControls &port, QComboBox *model, const QByteArray &options) const
{
    QByteArray descriptor;
    for (QComboBox *list : {port.Port, port.Baud, port.Parity, port.Data, port.Stop})
        descriptor.append(char(ByteOfChoice(list->currentIndex())));
    descriptor.append(char(ByteOfChoice(model->currentIndex())));
    descriptor.append(options);
    return descriptor;
}

bool T_Cash2Form::ConfirmCommand()
{
    return Device && Device->GetStatus() == 3 && AskQuestion(tr("Επιβεβαίωση"), QString(), mrNo) == mrYes;
}

// -- Showing and closing ------------------------------------------------------------

void T_Cash2Form::showTabsForHolder()
{
    const bool station = qobject_cast<T_RetailClientDM *>(Device) != nullptr;
    const bool cashRegister = Device && Device->Kind == HolderKind::CashRegister;
    const bool printer = qobject_cast<T_FiscalPrinterDM *>(Device) != nullptr;
    bool loyalty = false;
    if (cashRegister) {
        try {
            loyalty = GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
        } catch (const std::exception &) {
            loyalty = false;
        }
    }
    const bool posScale = cashRegister && Driver() && Driver()->HasPosScale;
    for (QWidget *tab : {TabKeyBoard, TabScaner, TabModem, TabPos1, TabPos2, TabAdvertiser, TabMonitor, TabCashTerminal})
        setTabShown(tab, station);
    setTabShown(TabScaner2, cashRegister);
    setTabShown(TabScale, (station || posScale) && ScanerType->currentIndex() != 2);
    setTabShown(TabHeaders, false);
    setTabShown(TabPrinter, cashRegister && loyalty);
    Timer->setVisible(printer);
    TimerLabel->setVisible(printer);
}

void T_Cash2Form::FormShow()
{
    T_CashForm::FormShow();
    resize(700, 500);
    const bool communicating = Device && Device->Communicating;
    for (QPushButton *button : {BtnGetVat, BtnGetDep, BtnGetPay, BtnProgDepartments, BtnProgVATs, BtnProgPayments})
        button->setEnabled(communicating);
    showTabsForHolder();
    UpdateDisplayColours();
    if (T_PointOfSalesDM *driver = Driver()) {
        ModemCallStatus->setText(driver->CallerIdActive ? tr("Αναγνώριση Κλήσης Ενεργή")
                                                        : tr("Αναγνώριση Κλήσης Ανενεργή"));
    }
    StartMonitor();
    if (T_PointOfSalesDM *driver = Driver())
        MemoCapabilities->setPlainText(CapabilityLines(driver->Capabilities).join(u'\n'));
    UpdateModemPorts();
}

void T_Cash2Form::FormCreate()
{
    T_CashForm::FormCreate();
    bool loyalty = false;
    try {
        loyalty = GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 1;
        if (loyalty) {
            LoadPrintersList();
            LoadVFormList();
        }
    } catch (const std::exception &) {
        loyalty = false;
    }
    if (!loyalty)
        return;
    ExtraPrinter->clear();
    for (const TPrintersRec &printer : std::as_const(PrintersList()))
        ExtraPrinter->addItem(printer.PR_DESC);
    ExtraPrinter->setCurrentIndex(-1);
    ExtraVForm->clear();
    for (const TVFormRec &form : std::as_const(VFormList()))
        ExtraVForm->addItem(form.VF_DESC);
    ExtraVForm->setCurrentIndex(-1);
}

bool T_Cash2Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == LabelColorPnl || watched == BackColorPnl)) {
        auto *panel = static_cast<QLabel *>(watched);
        const QColor colour = ChooseColor(panel->palette().color(QPalette::Window));
        if (colour.isValid())
            setPanelColour(panel, ColorToNumber(colour), true);
        return true;
    }
    return T_CashForm::eventFilter(watched, event);
}

void T_Cash2Form::closeEvent(QCloseEvent *event)
{
    StopMonitor();
    T_CashForm::closeEvent(event);
}

// -- Following the device ----------------------------------------------------------

void T_Cash2Form::StartMonitor()
{
    T_CustomerDisplayDM *display = Device ? Device->GetOnScreenDisplay() : nullptr;
    if (display) {
        m_followed = display;
        QLineEdit *lines[] = {DLine1, DLine2};
        for (int i = 0; i < 2; ++i) {
            if (display->LineMirrors[size_t(i)])
                continue;
            m_redirected[size_t(i)] = true;
            lines[i]->setText(display->LineText(i + 1));
            QLineEdit *line = lines[i];
            display->LineMirrors[size_t(i)] = [line](const QString &text) { line->setText(text); };
        }
    }
    TimerRefresh.start();
}

void T_Cash2Form::StopMonitor()
{
    TimerRefresh.stop();
    T_CustomerDisplayDM *display = Device ? Device->GetOnScreenDisplay() : nullptr;
    if (!display || display != m_followed) {
        m_followed = nullptr;
        m_redirected = {};
        return;
    }
    QLineEdit *lines[] = {DLine1, DLine2};
    for (int i = 0; i < 2; ++i) {
        if (!m_redirected[size_t(i)])
            continue;
        display->LineMirrors[size_t(i)] = nullptr;
        m_redirected[size_t(i)] = false;
        QString text = lines[i]->text();
        display->WriteLine(i + 1, text, 0);
    }
    m_followed = nullptr;
}

void T_Cash2Form::RefreshStatus()
{
    if (!Device)
        return;
    if (Device->Communicating) {
        CashStatus1->setText(QStringLiteral("ON-LINE"));
        const QDateTime opened = Device->GetOpenedAt();
        if (opened.isValid())
            OperateTime->setText(ElapsedText(qMax<qint64>(0, opened.secsTo(QDateTime::currentDateTime()))));
    }
    const QDateTime clock = Device->GetDeviceDateTime();
    CashDate->setText(clock.isValid() && clock.toMSecsSinceEpoch() > 0
                          ? QLocale().toString(clock, QLocale::ShortFormat)
                          : QString());
    CashVersion->setText(Device->GetFirmwareVersion());
    CashFiscalNo->setText(Device->GetFiscalNumber());
    CashSoftVersion->setText(Device->GetSoftwareVersion());
    VoucherStatus->setText(Device->GetReceiptOpen() ? tr("Ανοικτή απόδειξη") : tr("Κλειστή απόδειξη"));
    // NAK, CHK, SKIP, ERR, No Response, DSR, CTS.
    const int counters[] = {0, 3, 1, 2, 4, 5, 6};
    for (size_t i = 0; i < ErrorCounters.size(); ++i)
        ErrorCounters[i]->setText(QString::asprintf("%4d", Device->GetCommCounter(counters[i])));
}

// -- Defaults -------------------------------------------------------------------------

void T_Cash2Form::SetDisplay1Defaults()
{
    DisplayDefaults(Display1Port, Color1);
}

void T_Cash2Form::SetDisplay2Defaults()
{
    DisplayDefaults(Display2Port, Color2);
}

void T_Cash2Form::AppDisplayDefaults()
{
    switch (Display3Type->currentIndex()) {
    case 1:
        setPanelColour(LabelColorPnl, 0x008000, true);
        setPanelColour(BackColorPnl, 0x000000, true);
        SpinEdit1->setValue(1);
        SpinEdit2->setValue(1);
        SpinEdit3->setValue(800);
        break;
    case 2:
        setPanelColour(LabelColorPnl, 0xFFFFFF, true);
        setPanelColour(BackColorPnl, 0xC08000, true);
        SpinEdit1->setValue(1);
        SpinEdit2->setValue(1);
        SpinEdit3->setValue(800);
        SpinEdit4->setValue(600);
        break;
    default:
        break;
    }
}

void T_Cash2Form::ScaleDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(ScaleType->currentIndex())));
    driver->AttachScale(false, descriptor);
    if (driver->Scale && driver->Scale->DefaultParams.size() >= 5) {
        ScalePort.Port->setCurrentIndex(2);
        TakePortBytes(ScalePort, driver->Scale->DefaultParams, 1);
    }
}

void T_Cash2Form::ScanerDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(8, '\0');
    descriptor[5] = char(ByteOfChoice(ScanerType->currentIndex()));
    driver->AttachScanner(false, descriptor);
    if (driver->Scanner && driver->Scanner->DefaultParams.size() >= 5)
        TakePortBytes(ScanerPort, driver->Scanner->DefaultParams, 1);
}

void T_Cash2Form::DrawerDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(6, '\0');
    descriptor[5] = char(ByteOfChoice(DrawerType->currentIndex()));
    driver->AttachDrawer(false, descriptor);
    if (driver->Drawer && driver->Drawer->DefaultParams.size() >= 5)
        TakePortBytes(DrawerPort, driver->Drawer->DefaultParams, 0);
}

void T_Cash2Form::ModemDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(ModemType->currentIndex())));
    driver->AttachModem(false, descriptor);
    if (driver->Modem && driver->Modem->Params.size() >= 5) {
        ModemPort.Port->setCurrentIndex(1);
        TakePortBytes(ModemPort, driver->Modem->Params, 1);
    }
}

void T_Cash2Form::EftDefaults(int terminal)
{
    const TEftControls &eft = Eft[size_t(terminal - 1)];
    if (eft.Type->currentIndex() != 1)
        return;
    eft.IP->setText(QStringLiteral("192.168.1.100"));
    eft.Port->setText(QStringLiteral("8888"));
}

void T_Cash2Form::CashTerminalDefaults()
{
    CashTerminalPort->setText(QStringLiteral("50301"));
    CashTerminalIP->setText(QStringLiteral("192.168.1.100"));
    CashTerminalUser->setText(QStringLiteral("0"));
}

// -- Tests ------------------------------------------------------------------------------

void T_Cash2Form::DisplayTest(int display)
{
    if (!Driver())
        return;
    const QString line1 = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥ");
    const QString line2 = QStringLiteral("ΦΧΨΩαβγδεζηθικλμνξοπ");
    Device->ShowOnCustomerDisplays(line1, line2, 0);
    Device->ShowOnCustomerDisplays(line1, line2, display == 1 ? 1 : 2);
}

void T_Cash2Form::ScaleTest()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    driver->AttachScale(true, Descriptor(ScalePort, ScaleType));
    if (!driver->Scale) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση της ζυγιστικής"), QString(), MessageIcon::Warning);
        return;
    }
    driver->ItemRec.Description = QStringLiteral("TEST ITEM");
    driver->ItemRec.Price = 12.34;
    if (driver->ReadScaleWeight())
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n") + WeightLine(driver->ItemRec.Weight, driver->ItemRec.Price),
                        QString(), MessageIcon::Information);
    else
        ShowMessageKind(driver->LastError.Text, QString(), MessageIcon::Warning);
    driver->Scale->Disconnect();
}

void T_Cash2Form::releaseTestScanner()
{
    T_PointOfSalesDM *driver = Driver();
    if (driver && driver->Scanner && driver->Scanner->Target == this) {
        driver->Scanner->Disconnect();
        driver->Scanner.reset();
    }
}

void T_Cash2Form::ScanerTest()
{
    ScanerTestBox->hide();
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray options;
    options.append(char(ScanerTerminationByte()));
    options.append(char(ScanerPrefix->isChecked() ? 1 : 0));
    const QByteArray descriptor = Descriptor(ScanerPort, ScanerType, options);
    driver->AttachScanner(true, descriptor);
    T_ScanerDM *scanner = driver->Scanner.get();
    if (!scanner || !scanner->Connect(this, descriptor)) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    scanner->OnScannerCode = [this, scanner](const QString &code) { ScannerReceived(scanner->LastFrame, code); };
    ScanerReceived->clear();
    ScanerSent->clear();
    ScanerTestBox->show();
}

void T_Cash2Form::ScannerReceived(const QString &frame, const QString &code)
{
    ScanerReceived->setText(RenderScannedText(frame));
    QString sent;
    if (ScanerTerm->currentIndex() == TimeoutTermination)
        sent = QStringLiteral("Timeout %1 ms + ").arg(TimeoutMilliseconds(qMax(0, ScanerTicks->currentIndex())));
    ScanerSent->setText(sent + RenderScannedText(code) + QStringLiteral(" {Enter}"));
    const int detected = DetectTermination(frame);
    if (detected < 0 || detected == ScanerTerm->currentIndex())
        return;
    ShowTransientMessage(tr("Ανιχνεύτηκε διαφορετικός τερματισμός. Θα αντικατασταθεί !!"), QString(),
                         MessageIcon::Warning);
    {
        const QSignalBlocker blocker(ScanerTerm);
        ScanerTerm->setCurrentIndex(detected);
    }
    UpdateScanerTimeout();
    T_PointOfSalesDM *driver = Driver();
    if (driver && driver->Scanner) {
        T_ScanerDM *scanner = driver->Scanner.get();
        scanner->Disconnect();
        QByteArray params = scanner->Params;
        if (params.size() > 6)
            params[6] = char(ScanerTerminationByte());
        scanner->Connect(this, params);
    }
}

void T_Cash2Form::WeightTest()
{
    ScanerTestBox->hide();
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const QByteArray descriptor = Descriptor(ScanerPort, ScanerType, QByteArray(2, '\0'));
    driver->AttachScanner(true, descriptor);
    if (!driver->Scanner || !driver->Scanner->Connect(this, descriptor)) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    // The scanner-scale weighs through its scale half.
    driver->ItemRec.Description = QStringLiteral("TEST ITEM");
    driver->ItemRec.Price = 12.34;
    if (driver->Scale && driver->ReadScaleWeight()) {
        driver->ItemRec.Quantity = driver->ItemRec.Weight;
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n") + WeightLine(driver->ItemRec.Weight, driver->ItemRec.Price),
                        QString(), MessageIcon::Information);
    }
}

void T_Cash2Form::DrawerTest()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray options;
    options.append(char(RTSCBox->isChecked() ? 1 : 0));
    driver->AttachDrawer(true, Descriptor(DrawerPort, DrawerType, options));
    if (driver->Drawer)
        driver->OpenCashDrawer();
    else
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του συρταριού"), QString(), MessageIcon::Warning);
}

void T_Cash2Form::CashTerminalShown()
{
    CashTerminalMemo->clear();
    T_PointOfSalesDM *driver = Driver();
    if (!driver || !Device)
        return;
    if (ExtractRSField(Device->CashTerminalParams, 3) == u"1" && !PeripheralRegistry().CashMachines.count(1)) {
        CashTerminalMemo->setPlainText(NotAvailable());
        return;
    }
    driver->AttachCashMachine(true, Device->CashTerminalParams);
    if (!driver->CashMachine)
        return;
    QString name;
    QString model;
    QString serial;
    driver->CashMachine->GetDeviceInfo(name, model, serial);
    CashTerminalMemo->setPlainText(tr("Ονομα συσκευής : ") + name + u'\n' + tr("Μοντέλο : ") + model + u'\n'
                                   + tr("Σειριακός Αριθμός : ") + serial);
}

void T_Cash2Form::CashTerminalTest()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver || !driver->CashMachine)
        return;
    if (driver->CashMachine->StartPayment(50.1))
        ShowMessageKind(tr("Η πληρωμή ήταν επιτυχής"), QString(), MessageIcon::Information);
}

void T_Cash2Form::EftPair(int terminal)
{
    const TEftControls &eft = Eft[size_t(terminal - 1)];
    if (eft.Type->currentIndex() <= 0)
        return;
    if (!StationHooks().PairCardTerminal) {
        ShowMessageKind(NotAvailable(), QString(), MessageIcon::Warning);
        return;
    }
    TCursorGuard busy;
    QString terminalId;
    QString error;
    if (StationHooks().PairCardTerminal(eft.IP->text(), eft.Port->text().toInt(), eft.Time->value(), terminalId, error))
        eft.Serial->setText(terminalId);
    else if (!error.isEmpty()) {
        busy.Restore();
        ShowMessageKind(error, QString(), MessageIcon::Warning);
    }
}

void T_Cash2Form::EftTest(int terminal)
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver || !Device)
        return;
    QPushButton *button = Eft[size_t(terminal - 1)].TestBtn;
    button->setEnabled(false);
    const TCursorGuard busy;
    if (terminal == 1)
        driver->AttachEftTerminal1(true, Device->EftParams);
    else
        driver->AttachEftTerminal2(true, Device->Eft2Params);
    TEFTInput input;
    input.Amount = 0.01;
    TEFTReplyRec reply;
    driver->EftPayment(terminal, input, reply);
    button->setEnabled(true);
}

void T_Cash2Form::FtpTest()
{
    TCursorGuard busy;
    bool connected = false;
    try {
        TFtpDataModule ftp;
        bool portOk = false;
        const int port = FTPPortEdit->text().trimmed().toInt(&portOk);
        ftp.SetConnection(FTPIpEdit->text(), FTPUserEdit->text(), FTPPasswordEdit->text(), portOk ? port : 0, false);
        connected = ftp.Connect();
        if (connected)
            ftp.Disconnect();
    } catch (const std::exception &) {
        connected = false;
    }
    busy.Restore();
    if (connected)
        ShowMessageKind(tr("Η σύνδεση ήταν επιτυχής"), QString(), MessageIcon::Information);
    else
        ShowMessageKind(tr("Αποτυχία σύνδεσης"), QString(), MessageIcon::Error);
}

void T_Cash2Form::WeatherTest()
{
    if (!StationHooks().CurrentTemperature) {
        ShowMessageKind(NotAvailable(), QString(), MessageIcon::Warning);
        return;
    }
    QString temperature;
    QString error;
    if (StationHooks().CurrentTemperature(CityEdit->text(), temperature, error))
        ShowMessageKind(tr("θερμοκρασία ") + temperature + QStringLiteral("°C"), QString(), MessageIcon::Information);
    else if (!error.isEmpty())
        ShowMessageKind(error, QString(), MessageIcon::Warning);
}

// -- Operator commands ---------------------------------------------------------------------

void T_Cash2Form::XReportClick()
{
    if (ConfirmCommand())
        Device->RunXReport();
}

void T_Cash2Form::ZReportClick()
{
    if (ConfirmCommand())
        Device->RunZReport();
}

void T_Cash2Form::CheckEftClick()
{
    if (ConfirmCommand())
        Device->CheckEftTerminal();
}

void T_Cash2Form::Feed1Click()
{
    if (Driver())
        Device->AdvancePaper(0);
}

void T_Cash2Form::Feed2Click()
{
    if (Driver())
        Device->AdvancePaper(1);
}

void T_Cash2Form::CouponClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const QString lineEnd = QStringLiteral("\r\n");
    driver->PrintCoupon(QStringLiteral("Δοκιμαστική εκτύπωση κουπονιού") + lineEnd
                            + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + lineEnd
                            + QStringLiteral("abcdefghijklmnopqrstuvwxyz") + lineEnd
                            + QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ ΆΈΉΊΌΎΏ ΪΫ") + lineEnd
                            + QStringLiteral("αβγδεζηθικλμνξοπρστυφχψω άέήίόύώ ϊϋΐΰ") + lineEnd,
                        QStringLiteral("KOYΠΟΝΙ"));
}

// -- Reading the device tables ----------------------------------------------------------------

void T_Cash2Form::GetVatClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const TCursorGuard busy;
    TArrVatData rates;
    if (driver->LoadVatRates(rates))
        fillVatRows(rates);
}

void T_Cash2Form::GetDepClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    GetVatClick();
    const TCursorGuard busy;
    TArrDepData table;
    for (qint32 n = 1; n <= driver->DepartmentCount; ++n) {
        driver->DepRec.Number = n;
        if (!driver->ReadDepartment())
            continue;
        while (table.size() <= n)
            table.append(TDepData());
        table[n] = TDepData{driver->DepRec.VatIndex, driver->DepRec.Name.left(19), 1};
    }
    fillDepartmentRows(table);
}

void T_Cash2Form::GetPayClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    GetVatClick();
    const TCursorGuard busy;
    TArrPayData table;
    for (qint32 n = 1; n <= driver->PaymentKindCount; ++n) {
        driver->PayRec.Number = n;
        if (!driver->ReadPaymentName())
            continue;
        while (table.size() <= n)
            table.append(TPayData());
        table[n] = TPayData{driver->PayRec.Number, driver->PayRec.Name.left(19)};
    }
    fillPaymentRows(table);
}

void T_Cash2Form::GetSaleTypesClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    const TCursorGuard busy;
    if (driver->ReadSaleTypes())
        fillSaleTypeRows(driver->SaleTypes);
}

void T_Cash2Form::ClearVatTable()
{
    for (TdxMemData *rows : {VatMDS, DepMDS}) {
        rows->Close();
        rows->Open();
    }
}

void T_Cash2Form::ClearDepTable()
{
    DepMDS->Close();
    DepMDS->Open();
}

void T_Cash2Form::ClearPayTable()
{
    PayMDS->Close();
    PayMDS->Open();
}

// -- Programming ------------------------------------------------------------------------------------

void T_Cash2Form::ProgVatsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    T_PgmVatForm dialog(*driver, this);
    dialog.ReadRates();
    if (ExecDialog(dialog) == mrOk)
        dialog.ProgramRates();
}

void T_Cash2Form::ProgDepartmentsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    T_PgmDepForm dialog(*driver, this);
    dialog.ReadDepartments();
    if (ExecDialog(dialog) == mrOk)
        dialog.ProgramDepartments();
}

void T_Cash2Form::ProgPaymentsClick()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    TPosProgrammingForm dialog(*driver, this);
    dialog.ReadPayments();
    if (ExecDialog(dialog) == mrYes)
        dialog.ProgramPayments();
}
