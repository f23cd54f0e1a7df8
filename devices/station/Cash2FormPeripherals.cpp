// The station set-up form's peripheral defaults and tests, and the hooks of the
// peripheral drivers they use.
#include "Cash2Form.h"
#include "AdvertiserPanel.h"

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
    // Built on the first call and then shared, so a hook set through one call is seen by later
    // callers such as EftPair.
    static TStationHooks hooks;
    return hooks;
}

namespace {

QString NotAvailable()
{
    // A free function has no tr(), so the form's context is named by hand; the text is then found
    // beside the form's own texts.
    return QCoreApplication::translate("T_Cash2Form", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

// The COM2 / 9600 / No Parity / 8 bits / stop 1 port of a new customer display.
void DisplayDefaults(const TPortControls &port, QComboBox *colour)
{
    // These are list positions, not values: with the lists of Cash2FormWidgets, port 1 is COM2,
    // baud 6 is 9600 and data 1 is 8 bits. Reordering those lists would silently change the
    // defaults.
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
    // Byte i sets list i, and the loop ends at the fifth list or the last byte, so a short
    // descriptor leaves the remaining lists as they were. The quint8 cast keeps bytes above 127
    // from turning negative where char is signed.
    const QList<QComboBox *> lists = port.Lists();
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
    // Only choices 1 and 2 have defaults; others leave the controls alone. Both colours are
    // painted as panel backgrounds, the label colour too, so each panel works as a swatch.
    // SpinEdit4 is set for choice 2 alone, the one for which UpdateAppDisplay shows it.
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
    // The driver needs only the model to supply its defaults: five zero bytes stand in for the
    // port settings, and the model byte lands at position 5.
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(ScaleType->currentIndex())));
    driver->AttachScale(false, descriptor);
    if (driver->GetScale() && driver->GetScale()->DefaultParams.size() >= 5) {
        // The port is fixed at position 2, COM3, and the copy starts at byte 1, so the port byte
        // in the driver's defaults is not used.
        ScalePort.Port->setCurrentIndex(2);
        TakePortBytes(ScalePort, driver->GetScale()->DefaultParams, 1);
    }
}

void T_Cash2Form::ScanerDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // Eight bytes leave room after the model at position 5 for the two scanner options, here zero:
    // termination at 6 and prefix at 7, the order ScanerTest appends them in.
    QByteArray descriptor(8, '\0');
    descriptor[5] = char(ByteOfChoice(ScanerType->currentIndex()));
    driver->AttachScanner(false, descriptor);
    // Starting at byte 1 leaves the port the user has chosen, and with fewer than five default
    // bytes nothing is changed.
    if (driver->GetScanner() && driver->GetScanner()->DefaultParams.size() >= 5)
        TakePortBytes(ScanerPort, driver->GetScanner()->DefaultParams, 1);
}

void T_Cash2Form::DrawerDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(6, '\0');
    descriptor[5] = char(ByteOfChoice(DrawerType->currentIndex()));
    driver->AttachDrawer(false, descriptor);
    // Unlike the scale and the scanner, the drawer takes its port from the driver as well, hence
    // the start at byte 0.
    if (driver->GetDrawer() && driver->GetDrawer()->DefaultParams.size() >= 5)
        TakePortBytes(DrawerPort, driver->GetDrawer()->DefaultParams, 0);
}

void T_Cash2Form::ModemDefaults()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray descriptor(5, '\0');
    descriptor.append(char(ByteOfChoice(ModemType->currentIndex())));
    driver->AttachModem(false, descriptor);
    if (!driver->GetModem())
        return;
    ModemPort.Port->setCurrentIndex(1);
    // The modem's values come from Params, not from DefaultParams, and there is no size test here:
    // TakePortBytes stops by itself at the end of the bytes.
    TakePortBytes(ModemPort, driver->GetModem()->Params, 1);
}

void T_Cash2Form::EftDefaults(int terminal)
{
    // Terminals count from 1 and the array from 0, so terminal must be at least 1; a 0 would wrap
    // round to a huge index.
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
    // Each line holds 20 Greek letters, capitals first and then α to π, so a display with the
    // wrong character table shows it at once.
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
    // The descriptor is made from the controls as they stand, so the test covers choices not yet
    // saved. A missing scale afterwards is how a failed activation shows.
    driver->AttachScale(true, Descriptor(ScalePort, ScaleType));
    if (!driver->GetScale()) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση της ζυγιστικής"), QString(), MessageIcon::Warning);
        return;
    }
    SetTestItem(*driver);
    // The reading ends up in the driver's item record, which is why the weight is fetched from
    // there after a success; a failure is explained by the driver's last error.
    if (driver->ReadScaleWeight())
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n") + WeightLine(driver->GetItemRecord().Weight,
                                                                        driver->GetItemRecord().Price),
                        QString(), MessageIcon::Information);
    else
        ShowMessageKind(driver->Status().LastError.Text, QString(), MessageIcon::Warning);
    // Reached after a good and a failed reading alike, so the test does not keep the scale
    // connected.
    driver->GetScale()->Disconnect();
}

void T_Cash2Form::releaseTestScanner()
{
    T_PointOfSalesDM *driver = Driver();
    // Only a scanner that reports to this form is let go; one connected to another target is left
    // working. It is disconnected before its place is emptied, while the pointer still leads to
    // it.
    if (driver && driver->GetScanner() && driver->GetScanner()->Target == this) {
        driver->GetScanner()->Disconnect();
        driver->AttachScanner(false, QByteArray()); // no model: the place is emptied
    }
}

void T_Cash2Form::ScanerTest()
{
    // Hidden first and shown again only at the end, so a failed activation cannot leave the
    // results of an earlier test on view.
    ScanerTestBox->hide();
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    QByteArray options;
    options.append(char(ScanerTerminationByte()));
    options.append(char(ScanerPrefix->isChecked() ? 1 : 0));
    const QByteArray descriptor = Descriptor(ScanerPort, ScanerType, options);
    driver->AttachScanner(true, descriptor);
    T_ScanerDM *scanner = driver->GetScanner();
    if (!scanner || !scanner->Connect(this, descriptor)) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    // Set only once Connect has succeeded. The callback is kept in the scanner it captures, and it
    // passes both the frame as received and the code taken from it, so that the form can show them
    // side by side.
    scanner->OnScannerCode = [this, scanner](const QString &code) { ScannerReceived(scanner->LastFrame, code); };
    ScanerReceived->clear();
    ScanerSent->clear();
    ScanerTestBox->show();
}

void T_Cash2Form::ScannerReceived(const QString &frame, const QString &code)
{
    ScanerReceived->setText(RenderScannedText(frame));
    QString sent;
    // With timeout termination the wait is shown ahead of the code. qMax turns the -1 of an empty
    // list into the first choice.
    if (ScanerTerm->currentIndex() == TimeoutTermination)
        sent = QStringLiteral("Timeout %1 ms + ").arg(TimeoutMilliseconds(qMax(0, ScanerTicks->currentIndex())));
    ScanerSent->setText(sent + RenderScannedText(code) + QStringLiteral(" {Enter}"));
    // A negative result means no termination was recognised; then, or when it equals the current
    // choice, the settings stay as they are.
    const int detected = DetectTermination(frame);
    if (detected < 0 || detected == ScanerTerm->currentIndex())
        return;
    ShowTransientMessage(tr("Ανιχνεύτηκε διαφορετικός τερματισμός. Θα αντικατασταθεί !!"), QString(),
                         MessageIcon::Warning);
    {
        // Without the blocker the new choice would run ScanerSettingChanged, which releases the
        // test scanner and hides the test box in the middle of this reading.
        const QSignalBlocker blocker(ScanerTerm);
        ScanerTerm->setCurrentIndex(detected);
    }
    // The blocked signal would have done this, so the timeout controls are brought up to date by
    // hand.
    UpdateScanerTimeout();
    T_PointOfSalesDM *driver = Driver();
    if (driver && driver->GetScanner()) {
        T_ScanerDM *scanner = driver->GetScanner();
        scanner->Disconnect();
        // The scanner is reconnected with a copy of its own parameters in which only byte 6, the
        // termination, is replaced; the port, model and prefix bytes stay. Parameters of six bytes
        // or fewer have no such byte and are reused unchanged.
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
    // Two zero bytes fill the termination and prefix places, since ScanerTypeChanged hides those
    // controls for the scanner-scale.
    const QByteArray descriptor = Descriptor(ScanerPort, ScanerType, QByteArray(2, '\0'));
    driver->AttachScanner(true, descriptor);
    if (!driver->GetScanner() || !driver->GetScanner()->Connect(this, descriptor)) {
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του Scaner"), QString(), MessageIcon::Warning);
        return;
    }
    // The scanner-scale weighs through its scale half.
    SetTestItem(*driver);
    if (driver->GetScale() && driver->ReadScaleWeight()) {
        TOnlineItemRec item = driver->GetItemRecord();
        // The weight is also stored as the quantity, and because item is a local record it must be
        // written back to the driver.
        item.Quantity = item.Weight;
        driver->SetItemRecord(item);
        ShowMessageKind(QStringLiteral("TEST ITEM\r\n") + WeightLine(item.Weight, item.Price),
                        QString(), MessageIcon::Information);
    }
}

void T_Cash2Form::DrawerTest()
{
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // The drawer has a single option byte, 1 when RTSCBox is ticked and 0 otherwise.
    QByteArray options;
    options.append(char(RTSCBox->isChecked() ? 1 : 0));
    driver->AttachDrawer(true, Descriptor(DrawerPort, DrawerType, options));
    if (driver->GetDrawer())
        driver->OpenCashDrawer();
    else
        ShowMessageKind(tr("Σφάλμα στην ενεργοποίηση του συρταριού"), QString(), MessageIcon::Warning);
}

void T_Cash2Form::CashTerminalShown()
{
    // Cleared before the checks, so an early return does not leave the details of a previous
    // device on the page.
    CashTerminalMemo->clear();
    T_PointOfSalesDM *driver = Driver();
    if (!driver || !Device)
        return;
    // Field 3 equal to 1 asks for cash machine 1; if the registry has no entry for it, the page
    // says so and nothing is attached.
    if (ExtractRSField(Device->CashTerminalParams, 3) == u"1" && !PeripheralRegistry().CashMachines.count(1)) {
        CashTerminalMemo->setPlainText(NotAvailable());
        return;
    }
    // The parameters come from Device, not from the page's edit boxes, so edits not yet stored
    // there have no effect here.
    driver->AttachCashMachine(true, Device->CashTerminalParams);
    if (!driver->GetCashMachine())
        return;
    QString name;
    QString model;
    QString serial;
    driver->GetCashMachine()->GetDeviceInfo(name, model, serial);
    CashTerminalMemo->setPlainText(tr("Ονομα συσκευής : ") + name + u'\n' + tr("Μοντέλο : ") + model + u'\n'
                                   + tr("Σειριακός Αριθμός : ") + serial);
}

void T_Cash2Form::CashTerminalTest()
{
    T_PointOfSalesDM *driver = Driver();
    // Nothing is attached here: the test relies on a cash machine already being in place, as
    // CashTerminalShown leaves it when its page is opened.
    if (!driver || !driver->GetCashMachine())
        return;
    if (driver->GetCashMachine()->StartPayment(50.1))
        ShowMessageKind(tr("Η πληρωμή ήταν επιτυχής"), QString(), MessageIcon::Information);
}

void T_Cash2Form::EftPair(int terminal)
{
    const TEftControls &eft = Eft[size_t(terminal - 1)];
    // Covers both the first entry and -1, an empty choice.
    if (eft.Type->currentIndex() <= 0)
        return;
    if (!StationHooks().PairCardTerminal) {
        ShowMessageKind(NotAvailable(), QString(), MessageIcon::Warning);
        return;
    }
    TCursorGuard busy;
    QString terminalId;
    QString error;
    // The hook fills terminalId or error. A port text that is not a number reaches it as 0,
    // because toInt returns 0 on failure.
    if (StationHooks().PairCardTerminal(eft.IP->text(), eft.Port->text().toInt(), eft.Time->value(), terminalId, error))
        eft.Serial->setText(terminalId);
    else if (!error.isEmpty()) {
        // The normal cursor must be back before the message opens, or the user would face it with
        // the busy one.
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
    // Disabled until the payment call returns, so the button cannot start a second payment
    // meanwhile.
    button->setEnabled(false);
    const TCursorGuard busy;
    // As with the cash machine, each terminal is attached with the parameters held by Device, not
    // with the text on the page.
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
    Advertiser->FtpTest();
}

void T_Cash2Form::WeatherTest()
{
    Advertiser->WeatherTest();
}
