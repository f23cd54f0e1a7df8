/*
 * Opens cash drawers by an RTS pulse or bytes on a serial port, or by a call into a vendor
 * library. A model table holds the default descriptors; the serial drawers' constructors copy
 * theirs into DefaultParams, while OpenPort works from Params. A serial drawer needs a successful
 * OpenPort before OpenDrawer can kick it, as the kick goes to a port that must already be open.
 * Registration stores one factory for each model code.
 */
#include "CashDrawers.h"

#include "PeripheralPort.h"

#include <core/text/environment.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <QCoreApplication>

#include <exception>

namespace CashDrawersText {

// Ticks of 1/18 s the RTS line stays up for a pulse.
constexpr double PulseTicks = 10;
// The option byte of a display that lends its port to the IBM 4840 drawer.
constexpr int LendingDisplayOption = 6;

// The set-up's default descriptor: the COM port index, 9600, no parity, 8 data
// bits, 1 stop bit, the model, pulse mode 0.
QByteArray Descriptor(int port, int model)
{
    // The length 4 is given because the text contains a zero byte, at which a plain C string would
    // end. Descriptor(3, 2) gives the seven bytes 03 06 00 01 01 02 00.
    return QByteArray(1, char(port)) + QByteArray("\x06\x00\x01\x01", 4) + char(model) + char(0);
}

} // namespace CashDrawersText

using namespace CashDrawersText;

std::span<const TDrawerModel> DrawerModels()
{
    // Built once, on the first call, so the span handed out stays valid after the function
    // returns.
    static const TDrawerModel models[] = {
        {1, "TGenericDrawerDM", "External Serial Drawer", Descriptor(0, 1)},
        {2, "TIBM4840DrawerDM", "IBM 4840 Drawer", Descriptor(3, 2)},
        {3, "TDigiWebPrimeDrawerDM", "DIGI Web Prime Drawer", QByteArray()},
        {4, "TICSEuro410DrawerDM", "ICS Euro 410", Descriptor(0, 4)},
    };
    return models;
}

namespace {

QByteArray DefaultDescriptorOf(int code)
{
    // An unknown code gives an empty descriptor, just as model 3 does.
    for (const TDrawerModel &model : DrawerModels()) {
        if (model.Code == code)
            return model.DefaultDescriptor;
    }
    return {};
}

} // namespace

TGenericDrawerDM::TGenericDrawerDM(QObject *parent) : T_CashDrawerDM(parent), ComPort(new PosSerialPort(this))
{
    DefaultParams = DefaultDescriptorOf(1);
    SetRts = [this](bool on) { ComPort->SetRts(on); };
}

bool TGenericDrawerDM::OpenPort()
{
    // Byte 6, the pulse mode, is the last one read, so a shorter text is refused before any field
    // changes; bytes after the seventh are ignored.
    if (Params.size() < 7)
        return false;
    Descriptor = Params.left(7);
    PulseMode = quint8(Descriptor.at(6));
    return OpenDescriptorPort(*ComPort, Descriptor);
}

bool TGenericDrawerDM::ClosePort()
{
    // A standard exception while closing becomes a false result instead of reaching the caller.
    try {
        CloseDescriptorPort(*ComPort);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TGenericDrawerDM::OpenDrawer()
{
    if (!ComPort->IsOpen())
        return false;
    if (PulseMode & 1) {
        SetRts(true);
        // The hold lasts 10 / 18 s, about 0.56 s. RTS has to be switched off afterwards, or the
        // next kick would find the line already up and make no pulse.
        DelayTicks(PulseTicks);
        SetRts(false);
        return true;
    }
    return ComPort->WriteByte(0x07);
}

TIBM4840DrawerDM::TIBM4840DrawerDM(QObject *parent) : TGenericDrawerDM(parent)
{
    // Replaces the model 1 descriptor that the base constructor has just set.
    DefaultParams = DefaultDescriptorOf(2);
}

bool TIBM4840DrawerDM::OpenPort()
{
    // Both fields are reset first, so that reopening does not keep a loan from an earlier opening.
    m_portInUse = ComPort;
    Shared = false;
    if (Driver) {
        for (const int place : {2, 3}) {
            T_CustomerDisplayDM *display = Driver->GetDisplay(place);
            // A dynamic_cast of a null display gives null, so the test below can check both
            // pointers together.
            auto *owner = dynamic_cast<TSerialPortOwner *>(display);
            if (!display || display->Option != LendingDisplayOption || !owner || !owner->SerialPort())
                continue;
            m_portInUse = owner->SerialPort();
            // Nothing is opened on this path; whether the lent port is open is checked at each
            // kick.
            Shared = true;
            return true;
        }
    }
    return TGenericDrawerDM::OpenPort();
}

bool TIBM4840DrawerDM::ClosePort()
{
    // Closing a borrowed port would cut off the display it belongs to.
    if (Shared)
        return true;
    return TGenericDrawerDM::ClosePort();
}

bool TIBM4840DrawerDM::OpenDrawer()
{
    // The weak pointer is null before the first OpenPort and after a lent port is destroyed; both
    // are refused here. The byte 07 is then sent whatever the pulse mode.
    if (!m_portInUse || !m_portInUse->IsOpen())
        return false;
    return m_portInUse->WriteByte(0x07);
}

std::function<std::unique_ptr<TWebPrimeLibrary>()> &WebPrimeLibraryLoader()
{
    // A static inside the function is constructed on first use, so the loader can be filled from
    // any source file during start-up.
    static std::function<std::unique_ptr<TWebPrimeLibrary>()> loader;
    return loader;
}

QString WebPrimeLibraryMissingText()
{
    return QCoreApplication::translate("TDigiWebPrimeDrawerDM", "Δεν βρέθηκε εγκατεστημένος ο driver του Display")
        + QStringLiteral("\r\n(LCD128X32.DLL,ASCII.DAT,HZK16.DAT)");
}

TDigiWebPrimeDrawerDM::TDigiWebPrimeDrawerDM(QObject *parent) : T_CashDrawerDM(parent)
{
    // The first call fetches the loader and the second runs it. An unset loader and one that
    // returns null end alike, with LoadError filled.
    if (WebPrimeLibraryLoader())
        m_library = WebPrimeLibraryLoader()();
    if (!m_library)
        LoadError = WebPrimeLibraryMissingText();
}

TDigiWebPrimeDrawerDM::~TDigiWebPrimeDrawerDM() = default;

bool TDigiWebPrimeDrawerDM::OpenPort()
{
    return m_library && m_library->HasOpenCashBox();
}

bool TDigiWebPrimeDrawerDM::OpenDrawer()
{
    // The library is checked again here, so the kick does not depend on an earlier OpenPort; a
    // return value other than 1 counts as failure.
    return m_library && m_library->HasOpenCashBox() && m_library->OpenCashBox() == 1;
}

TICSEuro410DrawerDM::TICSEuro410DrawerDM(QObject *parent) : TGenericDrawerDM(parent)
{
    DefaultParams = DefaultDescriptorOf(4);
}

bool TICSEuro410DrawerDM::OpenDrawer()
{
    // The count written must match the four characters, so a partial write is a failure.
    return ComPort->IsOpen() && ComPort->Write(QByteArrayLiteral("1234")) == 4;
}

void RegisterDrawerDrivers(TPeripheralRegistry &registry, std::function<void(const QString &text)> showError)
{
    registry.Drawers[1] = [](T_PointOfSalesDM &) { return std::make_unique<TGenericDrawerDM>(); };
    registry.Drawers[2] = [](T_PointOfSalesDM &) { return std::make_unique<TIBM4840DrawerDM>(); };
    // showError is captured by value because the factory runs after this function has returned.
    // The drawer is handed over even without its library; its OpenPort and OpenDrawer then give
    // false.
    registry.Drawers[3] = [showError](T_PointOfSalesDM &) {
        auto drawer = std::make_unique<TDigiWebPrimeDrawerDM>();
        if (!drawer->LoadError.isEmpty() && showError)
            showError(drawer->LoadError);
        return drawer;
    };
    registry.Drawers[4] = [](T_PointOfSalesDM &) { return std::make_unique<TICSEuro410DrawerDM>(); };
}
