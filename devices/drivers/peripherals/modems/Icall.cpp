/*
 * Registers with CAPI, listens for ISDN calls and reports them through two callbacks. The
 * constructor finds the library, the card and a controller and obtains an application id;
 * SetListen() then sends the listen request and starts the waiting thread and the timer. The
 * thread does nothing but raise m_signalled and block, and ProcessMessage() on the timer takes the
 * flag, fetches one message and passes it to handle(). The mutex guards that flag, while the CAPI
 * answers and the callbacks run on the timer's side.
 */
#include "Icall.h"

#include "CapiBinding.h"
#include "CapiMessages.h"

#include <core/text/debugtrace.h>
#include <core/text/ticktimer.h>

#include <cmath>

namespace IcallTimings {
constexpr int MessageInterval = 10;
// How long the waiting thread waits in CAPI before it looks whether to end.
constexpr int WaitSlice = 200;
// The reject value of CONNECT_RESP that makes CAPI ignore the call, neither answering nor refusing
// it.
constexpr quint16 IgnoreCall = 1;
} // namespace IcallTimings

std::function<void(const QString &text, const QString &caption)> &CapiErrorBox()
{
    // A static inside the function is built on first use, so other static objects may call this
    // during start-up.
    static std::function<void(const QString &, const QString &)> box;
    return box;
}

std::function<std::unique_ptr<TCapiBinding>()> &CapiBindingFactory()
{
    static std::function<std::unique_ptr<TCapiBinding>()> factory = [] { return CapiLoadLibrary(); };
    return factory;
}

TIcall::TIcall(QObject *parent) : QObject(parent), PrivateCallText(QStringLiteral("Private call"))
{
    MessageTimer.setInterval(IcallTimings::MessageInterval);
    connect(&MessageTimer, &QTimer::timeout, this, &TIcall::ProcessMessage);
    if (CapiBindingFactory())
        m_capi = CapiBindingFactory()();
    if (!m_capi || !m_capi->Loaded()) {
        // Installed stays false on this path, and that is what makes SetListen() return without
        // using the binding.
        unavailable(tr("Δεν βρέθηκε η βιβλιοθήκη CAPI 2.0 (libcapi20.so.3)"));
        return;
    }
    const quint32 installed = m_capi->Installed();
    Installed = installed == 0;
    if (!Installed)
        unavailable(tr("Δεν βρέθηκε κάρτα ISDN (CAPI 2.0: 0x%1)").arg(installed, 4, 16, QLatin1Char('0')));
    if (!Error) {
        if (CapiControllerCount(*m_capi) >= 1) {
            Controller = 1;
            m_capi->GetProfile(Controller, Profile);
        } else {
            Error = true;
            if (Installed)
                unavailable(tr("Η κάρτα ISDN δεν αναφέρει ελεγκτή (CAPI 2.0)"));
        }
    }
    Version = CapiGetVersion(*m_capi);
    Manufacturer = CapiGetManufacturer(*m_capi);
    SerialNumber = CapiGetSerialNumber(*m_capi);
    if (Installed) {
        ApplicationId = CapiRegister(*m_capi);
        if (ApplicationId == 0) {
            Error = true;
            const QString refused = QStringLiteral("Can''t install communication with Capi device!");
            unavailable(refused);
            if (CapiErrorBox())
                CapiErrorBox()(refused, tr("Λάθος"));
        }
    }
}

void TIcall::unavailable(const QString &text)
{
    ErrorText = text;
    AddDebugTrace(QStringLiteral("TIcall"), text);
}

TIcall::~TIcall()
{
    MessageTimer.stop();
    // The thread uses both the binding and the application id, so it must have ended before the id
    // is released.
    stopThread();
    if (m_capi && Installed && ApplicationId != 0)
        CapiRelease(*m_capi, ApplicationId);
}

void TIcall::startThread()
{
    // Switching listening off leaves the thread alive, so a later switch-on finds it joinable and
    // keeps using it.
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop) {
            if (m_capi->WaitForSignal(ApplicationId, IcallTimings::WaitSlice) == 0)
                Signal();
        }
    });
}

void TIcall::stopThread()
{
    if (!m_thread.joinable())
        return;
    {
        // Although m_stop is atomic, it is set under the mutex. Otherwise the change could fall
        // between the predicate check and the sleep in Signal(), and join() would wait forever.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_taken.notify_all();
    m_thread.join();
}

void TIcall::Signal()
{
    std::unique_lock lock(m_mutex);
    m_signalled = true;
    // Holding the thread here keeps it from signalling over and over while the same message is
    // still queued. m_stop also ends the wait, so shutdown does not depend on the timer.
    m_taken.wait(lock, [this] { return !m_signalled || m_stop; });
}

void TIcall::SetListen(bool on)
{
    ListenConfirmed = false;
    if (Error || on == Listening || !Installed || !m_capi)
        return;
    // Bit 0 of the CIP mask asks for calls of any service; a mask of 0 asks for none.
    const quint32 cipMask = on ? 1 : 0;
    if (m_capi->PutMessage(ApplicationId, CapiMessages::ListenReq(quint16(ApplicationId), Controller, cipMask)) != 0) {
        CapiRelease(*m_capi, ApplicationId);
        // With the id at 0 the destructor does not release the registration a second time.
        ApplicationId = 0;
        Error = true;
        return;
    }
    if (on)
        startThread();
    // Tells that the request was accepted for sending; CAPI's own answer arrives later as
    // LISTEN_CONF and sets ListenConfirmed.
    Listening = on;
    if (on)
        MessageTimer.start();
    else
        MessageTimer.stop();
}

void TIcall::ProcessMessage()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_signalled)
            return;
        m_signalled = false;
    }
    m_taken.notify_all();
    QByteArray message;
    // The woken thread can signal the same message again before it is fetched here. The surplus
    // signal then finds an empty queue, gets a non-zero code and ends at this return.
    if (m_capi->GetMessage(ApplicationId, message) != 0)
        return;
    LastMessage = message;
    handle(message);
}

void TIcall::send(const QByteArray &message)
{
    m_capi->PutMessage(ApplicationId, message);
}

void TIcall::handle(const QByteArray &message)
{
    using namespace CapiMessages;
    const std::optional<THeader> header = ReadHeader(message);
    if (!header)
        return;
    const auto id = quint16(ApplicationId);
    if (header->Command == Connect && header->Subcommand == Ind) {
        const std::optional<TConnectInd> call = ReadConnectInd(message);
        if (!call)
            return;
        CallStartTicks = TickClock().Milliseconds();
        Plci = call->Plci;
        const QString called = CalledNumber(call->CalledParty);
        const QString caller = CallerNumber(call->CallingParty, PrivateCallText);
        // The called number has already been given its leading zero, so an own number must be
        // listed in that form: "02101234567" matches, "2101234567" does not.
        if (OnCall && (Msn.isEmpty() || Msn.contains(called)))
            OnCall(caller, called);
        // Sent for calls outside the own numbers too, since the filter above governs only the
        // callback.
        send(AlertReq(id, Plci));
        send(ConnectResp(id, Plci, IcallTimings::IgnoreCall));
    } else if (header->Command == Disconnect && header->Subcommand == Ind) {
        const std::optional<TDisconnectInd> hangUp = ReadDisconnectInd(message);
        if (!hangUp)
            return;
        HangUpTicks = TickClock().Milliseconds();
        send(DisconnectResp(id, hangUp->Plci));
        // The seconds run from the latest CONNECT_IND and are rounded: 12400 ms gives 12 and 12500
        // ms gives 13.
        if (OnDisconnect)
            OnDisconnect(qint32(std::lround(double(HangUpTicks - CallStartTicks) / 1000.0)),
                         ReasonText(hangUp->Reason));
    } else if (header->Command == Listen && header->Subcommand == Conf) {
        if (const std::optional<quint16> info = ReadListenConfInfo(message))
            ListenConfirmed = *info == 0;
    } else if (header->Command == Info && header->Subcommand == Ind) {
        if (const std::optional<quint32> plci = ReadInfoIndPlci(message))
            send(InfoResp(id, *plci));
    }
}
