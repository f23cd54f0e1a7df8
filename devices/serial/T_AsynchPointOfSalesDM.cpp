/*
 * Runs the receive side of a serial device driver. OpenDevice sets up and opens ComPort; arriving
 * bytes go through ComPortTriggerAvail into ReceiveBuffer, and ProcessTimer then has the virtual
 * ParseReceiveBuffer and HandleReceiveCode work through them. Busy keeps that parsing from running
 * inside itself, and TExchangeScope lets a driver read the port directly for a while.
 */
#include "T_AsynchPointOfSalesDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/text/environment.h>

#include <QCoreApplication>

#include <exception>

namespace {
constexpr int openAttempts = 3;
constexpr double ticksBetweenAttempts = 9;
} // namespace

T_AsynchPointOfSalesDM::T_AsynchPointOfSalesDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    createPort();
    ProcessTimer.setInterval(1);
    connect(&ProcessTimer, &QTimer::timeout, this, &T_AsynchPointOfSalesDM::ProcessTimerTimer);
}

T_AsynchPointOfSalesDM::~T_AsynchPointOfSalesDM() = default;

T_AsynchPointOfSalesDM::TExchangeScope::TExchangeScope(T_AsynchPointOfSalesDM &driver, THandler handler,
                                                       std::initializer_list<std::reference_wrapper<quint8>> flags)
    : m_driver(driver), m_detached(handler == Detach)
{
    for (quint8 &flag : flags) {
        // The old value is saved before the flag is set, so a flag an outer scope already holds at
        // 1 goes back to 1. Only its address is kept, so the flag must outlive the scope.
        m_flags.append({&flag, flag});
        flag = 1;
    }
    if (m_detached) {
        // Inside another detached scope the saved handler is already empty, so the inner scope
        // ends with the port still detached.
        m_handler = driver.ComPort->DataAvailable();
        driver.ComPort->SetDataAvailable(nullptr);
    }
}

T_AsynchPointOfSalesDM::TExchangeScope::~TExchangeScope()
{
    // The port is reached through the driver: an exchange may have replaced it.
    if (m_detached)
        m_driver.ComPort->SetDataAvailable(std::move(m_handler));
    // Backwards, so that a flag named twice ends as it was found.
    for (auto it = m_flags.crbegin(); it != m_flags.crend(); ++it)
        *it->first = it->second;
}

void T_AsynchPointOfSalesDM::createPort()
{
    ComPort = std::make_unique<PosSerialPort>();
    ComPort->SetDataAvailable([this](qint64 count) { ComPortTriggerAvail(count); });
}

bool T_AsynchPointOfSalesDM::OpenDevice()
{
    bool result = T_PointOfSalesDM::OpenDevice();
    if (Settings().Params.size() <= 15)
        return result;

    SerialBlock = Settings().Params.left(16);
    // Open returns true at once on an open port, so without this the earlier line would stay in
    // use.
    ComPort->Close();
    ComPort->SetLineSettings(SerialBlock);

    for (int attempt = 1; attempt <= openAttempts; ++attempt) {
        QString error;
        if (ComPort->Open(&error)) {
            ComPort->SetDtr(true);
            ComPort->SetRts(true);
            if (Settings().PortTrace != 0) {
                ComPort->TraceFile = PosTraceFileName(Settings().DeviceNumber, QStringLiteral(".TRC"));
                ComPort->SetTracing(true);
            }
            result = true;
            break;
        }
        TraceLine(QStringLiteral("OpenDevice"), ComPort->PortName() + QStringLiteral(": ") + error, 0);
        if (attempt < openAttempts)
            DelayTicks(ticksBetweenAttempts);
    }
    return result;
}

bool T_AsynchPointOfSalesDM::CloseDevice()
{
    const bool result = T_PointOfSalesDM::CloseDevice();
    if (Settings().PortTrace != 0 && ComPort->Tracing()) {
        ComPort->DumpTrace();
        ComPort->SetTracing(false);
    }
    ComPort->Close();
    return result;
}

bool T_AsynchPointOfSalesDM::RecreatePort()
{
    // The old port goes first, so that its destructor releases the device before OpenDevice asks
    // for it again.
    ComPort.reset();
    createPort();
    return OpenDevice();
}

quint32 T_AsynchPointOfSalesDM::ParseReceiveBuffer()
{
    LastContact = QDateTime::currentDateTime();
    return 0;
}

void T_AsynchPointOfSalesDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(code);
    Q_UNUSED(caller);
}

void T_AsynchPointOfSalesDM::AppendReceived(quint8 byte)
{
    ReceiveBuffer.append(char(byte));
}

void T_AsynchPointOfSalesDM::DeleteReceived(qsizetype position, qsizetype count)
{
    // Position 1 is the first byte: DeleteReceived(1, 3) drops the first three.
    if (position >= 1 && count > 0)
        ReceiveBuffer.remove(position - 1, count);
}

void T_AsynchPointOfSalesDM::ClearReceived()
{
    ReceiveBuffer.clear();
}

void T_AsynchPointOfSalesDM::ComPortTriggerAvail(qint64 count)
{
    LastContact = QDateTime::currentDateTime();
    for (qint64 i = 0; i < count; ++i) {
        quint8 byte = 0;
        // Fewer bytes than announced may be left if something else has read the port meanwhile.
        if (!ComPort->ReadByte(byte))
            break;
        AppendReceived(byte);
    }
    if (!ProcessTimer.isActive())
        ProcessTimer.start();
}

void T_AsynchPointOfSalesDM::ProcessTimerTimer()
{
    if (ReceiveBuffer.isEmpty()) {
        // The timer stops itself on an empty buffer; the next arrival starts it again.
        ProcessTimer.stop();
    } else if (Busy == 0) {
        // If a handler processes events, the timer can fire again inside it; Busy makes that inner
        // tick skip the parsing.
        Busy = 1;
        try {
            quint32 code = 0;
            do {
                code = ParseReceiveBuffer();
                HandleReceiveCode(code, 0);
            } while (code >= 2);
        } catch (const std::exception &error) {
            // Caught here so that Busy returns to 0; left at 1 it would block the parsing on later
            // ticks.
            TraceLine(QStringLiteral("ProcessTimer"), QString::fromLocal8Bit(error.what()), 0);
        }
        Busy = 0;
    }
    QCoreApplication::processEvents();
}
