/*
 * Takes one device through its life with virtual steps that descendants replace: Activate creates,
 * prepares and opens the driver, Test and Run act only on an active holder, and Deactivate stops
 * and frees the driver and leaves the holder disabled. These steps share Driver, Active,
 * Communicating and Disabled, and GetStatus turns them into the one code behind the status texts
 * and the device list. Driver events arrive through callbacks set in CreateDriver.
 */
#include "T_TerminalDeviceDM.h"

#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <exception>

T_TerminalDeviceDM::T_TerminalDeviceDM(QObject *parent) : QObject(parent)
{
}

// The driver goes with the holder; owners deactivate a holder before they free
// it, so that its device is stopped first.
T_TerminalDeviceDM::~T_TerminalDeviceDM() = default;

bool T_TerminalDeviceDM::CanActivate()
{
    return true;
}

bool T_TerminalDeviceDM::CreateDriver()
{
    return CreateWiredDriver<T_DeviceDM>(
        TerminalDriverFactory(),
        [this] {
            CreateDriverByModel();
            return Driver.get();
        },
        [this](T_DeviceDM &driver) {
            // These callbacks hold a bare this, so the driver must not outlive the holder. They
            // are set before OpenDriver, so events raised while opening already arrive.
            driver.OnDocument = [this](const T_DevDocument &document) { DocumentReceived(document); };
            driver.OnError = [this] { ShowDriverError(); };
            driver.OnText = [this](const QString &text) { TextReceived(text); };
        });
}

void T_TerminalDeviceDM::PrepareDriver()
{
}

bool T_TerminalDeviceDM::OpenDriver()
{
    if (!Driver)
        return false;
    const bool opened = Driver->Open(Params, Params2);
    // When there were no parameters to pass, the holder takes over the driver's current ones after
    // a successful open.
    if (opened && Params.isEmpty())
        Params = Driver->CurrentParams;
    // The failed driver is kept, so GetStatus can still read its State.
    if (!opened)
        LastError = Driver->LastError.Text;
    return opened;
}

void T_TerminalDeviceDM::AfterActivate()
{
}

void T_TerminalDeviceDM::CloseDriver()
{
    if (!Driver)
        return;
    Driver->Stop();
    Driver.reset();
}

void T_TerminalDeviceDM::AfterDeactivate()
{
}

bool T_TerminalDeviceDM::TestDriver()
{
    return Driver && Driver->Connect();
}

bool T_TerminalDeviceDM::ConfirmStart()
{
    return true;
}

bool T_TerminalDeviceDM::RunDriver()
{
    return Driver && Driver->Start();
}

void T_TerminalDeviceDM::ShowDriverError()
{
    if (Driver)
        ShowTransientMessage(Driver->LastError.Text, QString(), MessageIcon::Error);
}

void T_TerminalDeviceDM::ModeChanged(quint8)
{
}

bool T_TerminalDeviceDM::Activate()
{
    Active = false;
    const TCursorGuard cursor;
    LastError.clear();
    DriverNotAvailable = false;
    // Deactivate sets Disabled, so a closed holder is refused here until that flag is cleared.
    if (IsBoundToOtherPC() || Disabled)
        return false;
    if (CanActivate() && CreateDriver()) {
        PrepareDriver();
        if (OpenDriver()) {
            AfterActivate();
            Active = true;
        }
    }
    return Active;
}

bool T_TerminalDeviceDM::Test()
{
    // Cleared first, so a failed test or an inactive holder cannot keep the status 3 of an earlier
    // success.
    Communicating = false;
    const TCursorGuard cursor;
    if (Active)
        Communicating = TestDriver();
    return Communicating;
}

bool T_TerminalDeviceDM::Run()
{
    return Active && RunDriver();
}

bool T_TerminalDeviceDM::Deactivate()
{
    const TCursorGuard cursor;
    CloseDriver();
    AfterDeactivate();
    Active = false;
    Communicating = false;
    Disabled = true;
    return true;
}

void T_TerminalDeviceDM::SaveParams()
{
}

void T_TerminalDeviceDM::DocumentReceived(const T_DevDocument &)
{
}

void T_TerminalDeviceDM::TextReceived(const QString &)
{
}

int T_TerminalDeviceDM::GetStatus() const
{
    int code = 0;
    if (Communicating)
        code = 3;
    else if (Disabled)
        code = 4;
    else if (IsBoundToOtherPC())
        code = 5;
    else if (Active)
        code = 1;
    // The driver's state refines only codes 0 and 1: an active holder whose driver is in state 3
    // goes from 1 to 7. A passed link test (3), a disabled holder (4) and another computer's
    // device (5) keep their code.
    if ((code == 0 || code == 1) && Driver) {
        switch (Driver->State) {
        case 2:
            code = 2;
            break;
        case 3:
            code = 7;
            break;
        case 4:
            code = 8;
            break;
        default:
            break;
        }
    }
    return code;
}

void T_TerminalDeviceDM::GetStatusText(int code, QString &text)
{
    // Only the low seven bits count: 131 & 127 = 3 gives the text of code 3, while 9 matches no
    // case and leaves text unchanged.
    switch (code & 0x7F) {
    case 0:
        text = tr("Κλειστό");
        break;
    case 1:
        text = tr("Ανοικτό");
        break;
    case 2:
        text = tr("Σφάλμα στη θύρα επικοινωνίας");
        break;
    case 3:
        text = tr("Ενεργοποιημένο");
        break;
    case 4:
        text = tr("Απενεργοποιημένο");
        break;
    case 5:
        text = tr("Δικτυακή σύνδεση");
        break;
    case 6:
        text = tr("Δεν ενεργοποιήθηκε");
        break;
    case 7:
        // The "o" after "στ" is a Latin letter, as the device texts have it.
        text = tr("Σφάλμα στo driver επικοινωνίας");
        break;
    case 8:
        text = tr("Δεν επικοινωνεί");
        break;
    default:
        break;
    }
}

QString T_TerminalDeviceDM::StatusText(int code)
{
    QString text;
    GetStatusText(code, text);
    return text;
}

TDeviceListRow T_TerminalDeviceDM::StatusListRow() const
{
    TDeviceListRow row;
    row.Description = Description;
    row.ModelText = GetModelName();
    // A model without an available driver shows that text whatever GetStatus would answer, even
    // for a disabled holder.
    row.State = DriverNotAvailable ? DriverNotAvailableStatus() : StatusText(GetStatus());
    return row;
}

QString T_TerminalDeviceDM::GetModelName() const
{
    return Driver ? Driver->ModelName : QString();
}

QByteArray T_TerminalDeviceDM::GetDefaultParams() const
{
    return Driver ? Driver->DefaultParams : QByteArray();
}

TTD_Info T_TerminalDeviceDM::GetInfo()
{
    TTD_Info info;
    if (Driver) {
        info.ModelName = Driver->ModelName;
        info.Kind = Driver->Kind;
        return info;
    }
    try {
        // A driver of the model for the moment; Driver stays empty.
        const std::unique_ptr<T_DeviceDM> probe = TerminalDriverFactory().Create(ModelCode);
        if (probe) {
            info.ModelName = probe->ModelName;
            info.Kind = probe->Kind;
        }
    } catch (const std::exception &) {
        // A driver that cannot be constructed gives the same empty answer as a code without one.
        info = TTD_Info();
    }
    return info;
}

bool T_TerminalDeviceDM::IsBoundToOtherPC() const
{
    return PCName.isEmpty() || PCName.toUpper() != GetPCName().toUpper();
}

void T_TerminalDeviceDM::CreateDriverByModel()
{
    // Freed before Create, so the old and new driver do not exist side by side and an exception
    // leaves Driver empty.
    Driver.reset();
    Driver = TerminalDriverFactory().Create(ModelCode);
}

void T_TerminalDeviceDM::NoteMissingDriver(TDriverAvailability availability, const QString &className)
{
    DriverNotAvailable = availability == TDriverAvailability::NotAvailable;
    LastError = MissingDriverText(availability, ModelCode, className);
}
