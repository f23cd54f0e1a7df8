#pragma once

#include "WebPrimeLibrary.h"

#include <devices/peripherals/T_CashDrawerDM.h>
#include <devices/serial/PosSerialPort.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <span>

struct TPeripheralRegistry;

// One drawer model: its code in the drawer descriptor, the driver class, the
// name the station set-up lists and the descriptor its "Αρχικές Ρυθμίσεις" offer
// (port index, baud index, parity, data bits, stop bits, model, pulse mode).
struct TDrawerModel
{
    int Code;
    const char *ClassName;
    const char *SetupName;
    QByteArray DefaultDescriptor;
};
std::span<const TDrawerModel> DrawerModels();

// A drawer on a serial port of its own. Odd pulse modes open it with a pulse on
// RTS (10 ticks), even ones with the byte 07. A kick on a port that did not
// open gives false.
class TGenericDrawerDM : public T_CashDrawerDM
{
    Q_OBJECT
public:
    explicit TGenericDrawerDM(QObject *parent = nullptr);

    bool OpenPort() override;
    bool ClosePort() override;
    bool OpenDrawer() override;

    PosSerialPort *ComPort;
    QByteArray Descriptor;
    qint32 PulseMode = 0;
    // The RTS line of the pulse; tests watch it here.
    std::function<void(bool on)> SetRts;
};

// The IBM 4840 drawer: it kicks through the port of a customer display (place 2,
// then 3) whose option byte is 6, when there is one at opening, else through its
// own. The borrowed port is held weakly: once its display is gone the kick fails;
// closing leaves it open.
class TIBM4840DrawerDM final : public TGenericDrawerDM
{
    Q_OBJECT
public:
    explicit TIBM4840DrawerDM(QObject *parent = nullptr);

    bool OpenPort() override;
    bool ClosePort() override;
    bool OpenDrawer() override;

    bool Shared = false;

private:
    QPointer<PosSerialPort> m_portInUse;
};

// The DIGI Web Prime drawer, through the vendor library.
class TDigiWebPrimeDrawerDM final : public T_CashDrawerDM
{
    Q_OBJECT
public:
    explicit TDigiWebPrimeDrawerDM(QObject *parent = nullptr);
    ~TDigiWebPrimeDrawerDM() override;

    bool OpenPort() override;
    bool OpenDrawer() override;

    // Empty when the library loaded; else the text the creator shows.
    QString LoadError;

private:
    std::unique_ptr<TWebPrimeLibrary> m_library;
};

// The ICS Euro 410 drawer opens on the characters "1234".
class TICSEuro410DrawerDM final : public TGenericDrawerDM
{
    Q_OBJECT
public:
    explicit TICSEuro410DrawerDM(QObject *parent = nullptr);

    bool OpenDrawer() override;
};

// Fills the registry's drawers (models 1 to 4). showError shows the Web Prime
// library's load error when one is created without it.
void RegisterDrawerDrivers(TPeripheralRegistry &registry, std::function<void(const QString &text)> showError);
