/*
 * Drives the label emitter over a serial port with two switch commands and a one-byte status.
 * InitDevice opens the port, ConnectDevice sends the on command, and the bytes that come back
 * reach ComPortTrigger through the port's callback. StartDevice merely reports the status kept
 * there, so it is false until a "1" has arrived.
 */
#include "ELabelsDM.h"

#include <devices/holders/TerminalDeviceData.h>
#include <devices/serial/PosSerialPort.h>

#include <core/appfolder.h>

#include <QDir>
#include <QThread>

TELABELSDM::TELABELSDM(QObject *parent)
    : T_DeviceDM(parent)
    , Wait([](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); })
    , m_port(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("Antenna Emitter EM-30");
    Kind = 1;
    DefaultParams = DefaultTerminalSerialData(1110);
    m_port->SetDataAvailable([this](qint64) { ComPortTrigger(); });
}

TELABELSDM::~TELABELSDM() = default;

QByteArray TELABELSDM::SwitchCommand(bool on)
{
    // The zero byte is added by count because a string literal beginning with it would read as
    // empty.
    QByteArray command(1, '\0');
    command += QByteArray(9, '0');
    command += on ? '\x12' : '\x13';
    return command;
}

bool TELABELSDM::InitDevice()
{
    const std::optional<TTerminalSerialData> settings = DecodeTerminalSerialData(CurrentParams);
    if (!settings)
        return false;
    // The stored port counts from 0 and the COM number from 1, so a stored 0 opens COM1.
    m_port->SetComNumber(settings->Port + 1);
    m_port->SetBaudIndex(settings->BaudIndex);
    // Mark and space parity (3 and 4) open as none.
    m_port->SetParityIndex(settings->Parity <= 2 ? settings->Parity : 0);
    m_port->SetDataBitsIndex(settings->DataBits);
    m_port->SetStopBits(settings->StopBits);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The pause of 495 ms comes only before the second and third attempts; an empty Wait skips
        // it.
        if (attempt > 0 && Wait)
            Wait(9 * 55);
        if (m_port->Open()) {
            m_port->SetDtr(true);
            m_port->SetRts(true);
            if (DebugMode) {
                m_port->TraceFile =
                    QDir(ProgramFolder()).filePath(QStringLiteral("TERM%1.TRC").arg(DeviceNumber, 4, 10, QLatin1Char('0')));
                m_port->SetTracing(true);
            }
            return true;
        }
    }
    return false;
}

bool TELABELSDM::ConnectDevice()
{
    m_port->Write(SwitchCommand(true));
    return true;
}

bool TELABELSDM::StartDevice()
{
    return Status == 1;
}

bool TELABELSDM::StopDevice()
{
    if (m_port->IsOpen()) {
        m_port->Write(SwitchCommand(false));
        // The output is drained before the port closes so that the off command can still go out.
        m_port->DrainOutput(500);
    }
    if (m_port->Tracing())
        m_port->DumpTrace();
    m_port->Close();
    return false;
}

bool TELABELSDM::SendData(TDataSet &, QPlainTextEdit *)
{
    return true;
}

void TELABELSDM::ComPortTrigger()
{
    quint8 byte = 0;
    // The last byte received decides: "0" then "1" leaves 1, "1" then "0" leaves 0.
    while (m_port->ReadByte(byte))
        Status = byte == '1' ? 1 : 0;
}
