/*
 * Wraps a QSerialPort for drivers that work byte by byte: the index setters turn small
 * configuration numbers into Qt line settings, and what is read or written also passes through
 * trace, which collects it in memory until DumpTrace writes it out. Received data is either
 * announced to the installed handler on readyRead or polled with WaitForInput and ReadByte. The
 * port name comes from SetComNumber, which SetLineSettings also calls, so one of the two has to
 * run before Open.
 */
#include "PosSerialPort.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <core/text/textfiles.h>
#include <core/usersettings.h>

#include <QCoreApplication>

#include <array>

namespace {
constexpr std::array<qint32, 11> baudRates = {150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
} // namespace

PosSerialPort::PosSerialPort(QObject *parent) : QObject(parent)
{
    // The handler is looked up at each signal, so one set or taken off later takes effect without
    // reconnecting. With none set the bytes stay in the port's buffer for ReadByte.
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        if (m_dataAvailable)
            m_dataAvailable(m_port.bytesAvailable());
    });
}

PosSerialPort::~PosSerialPort()
{
    if (m_port.isOpen())
        m_port.close();
}

QString PosSerialPort::PortPath(int comNumber)
{
    // COM 3 gives the key HESTOVA_COM3 and the fallbacks COM3 and /dev/ttyS2, because the ttyS
    // devices count from 0.
    const QByteArray envName = "HESTOVA_COM" + QByteArray::number(comNumber);
    return ConfiguredValue(envName.constData(), QStringLiteral("COM") + QString::number(comNumber),
                           QStringLiteral("/dev/ttyS") + QString::number(comNumber - 1));
}

void PosSerialPort::SetComNumber(int comNumber)
{
    m_comNumber = comNumber;
    m_path = PortPath(comNumber);
    m_port.setPortName(m_path);
}

void PosSerialPort::SetBaudIndex(int index)
{
    if (index >= 0 && index < int(baudRates.size()))
        m_port.setBaudRate(baudRates[index]);
}

void PosSerialPort::SetParityIndex(int index)
{
    switch (index) {
    case 0:
        m_port.setParity(QSerialPort::NoParity);
        break;
    case 1:
        m_port.setParity(QSerialPort::OddParity);
        break;
    case 2:
        m_port.setParity(QSerialPort::EvenParity);
        break;
    default:
        break;
    }
}

void PosSerialPort::SetDataBitsIndex(int index)
{
    if (index == 0)
        m_port.setDataBits(QSerialPort::Data7);
    else if (index == 1)
        m_port.setDataBits(QSerialPort::Data8);
}

void PosSerialPort::SetStopBits(int stopBits)
{
    if (stopBits == 0 || stopBits == 1)
        m_port.setStopBits(QSerialPort::OneStop);
    else if (stopBits == 2)
        m_port.setStopBits(QSerialPort::TwoStop);
}

void PosSerialPort::SetLineSettings(const QByteArray &settings)
{
    if (settings.size() < 5)
        return;
    // The cast keeps a byte above 127 from turning into a negative index where char is signed. The
    // bytes 2, 6, 0, 1, 1 give COM 3, 9600 baud, no parity, eight data bits and one stop bit.
    const auto byteAt = [&settings](int i) { return int(quint8(settings.at(i))); };
    SetComNumber(byteAt(0) + 1);
    SetBaudIndex(byteAt(1));
    SetParityIndex(byteAt(2));
    SetDataBitsIndex(byteAt(3));
    SetStopBits(byteAt(4));
}

qint32 PosSerialPort::BaudRate() const
{
    return m_port.baudRate();
}

QSerialPort::Parity PosSerialPort::Parity() const
{
    return m_port.parity();
}

QSerialPort::DataBits PosSerialPort::DataBits() const
{
    return m_port.dataBits();
}

QSerialPort::StopBits PosSerialPort::StopBits() const
{
    return m_port.stopBits();
}

void PosSerialPort::SetFlowControl(QSerialPort::FlowControl flowControl)
{
    m_port.setFlowControl(flowControl);
}

QSerialPort::FlowControl PosSerialPort::FlowControl() const
{
    return m_port.flowControl();
}

QString PosSerialPort::PortName() const
{
    return m_path;
}

bool PosSerialPort::Open(QString *errorText)
{
    // A port already open counts as success and keeps its line; new settings for another port need
    // a Close first.
    if (m_port.isOpen())
        return true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    if (!opened && errorText)
        *errorText = m_port.errorString();
    return opened;
}

bool PosSerialPort::IsOpen() const
{
    return m_port.isOpen();
}

void PosSerialPort::Close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

void PosSerialPort::SetDtr(bool on)
{
    if (m_port.isOpen())
        m_port.setDataTerminalReady(on);
}

void PosSerialPort::SetRts(bool on)
{
    if (m_port.isOpen())
        m_port.setRequestToSend(on);
}

bool PosSerialPort::DsrReady()
{
    if (!m_port.isOpen())
        return false;
    // Cleared first, so that an error found below can only come from the pin query itself. It is
    // cleared again afterwards, so that a line without pins leaves no error behind.
    m_port.clearError();
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        return true;
    }
    return pins.testFlag(QSerialPort::DataSetReadySignal);
}

qint64 PosSerialPort::Write(const QByteArray &bytes)
{
    const qint64 written = m_port.write(bytes);
    // Only the part the port accepted is traced. Accepted bytes may still sit in the output
    // buffer, which is what DrainOutput waits for.
    if (written > 0)
        trace(true, bytes.left(written));
    return written;
}

bool PosSerialPort::WriteByte(quint8 byte)
{
    return Write(QByteArray(1, char(byte))) == 1;
}

qint64 PosSerialPort::BytesAvailable() const
{
    return m_port.bytesAvailable();
}

bool PosSerialPort::ReadByte(quint8 &byte)
{
    char c = 0;
    if (m_port.bytesAvailable() <= 0 || m_port.read(&c, 1) != 1)
        return false;
    byte = quint8(c);
    trace(false, QByteArray(1, c));
    return true;
}

void PosSerialPort::ProcessEvents()
{
    QCoreApplication::processEvents();
}

bool PosSerialPort::WaitForInput(int milliseconds)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.bytesAvailable() > 0)
        return true;
    // Qt takes a negative time as no limit, hence the floor of 0. The result is read from the
    // buffer, since a handler still installed can run inside this wait and take the bytes.
    m_port.waitForReadyRead(qMax(0, milliseconds));
    return m_port.bytesAvailable() > 0;
}

void PosSerialPort::FlushInput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
}

bool PosSerialPort::DrainOutput(int milliseconds)
{
    if (!m_port.isOpen())
        return false;
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(milliseconds))
            return false;
    }
    return true;
}

void PosSerialPort::SetTracing(bool on)
{
    m_tracing = on;
    // Starting drops an earlier recording; switching off keeps it, so it can still be dumped.
    if (on)
        m_trace.clear();
}

bool PosSerialPort::DumpTrace()
{
    QString dump;
    for (const auto &[sent, bytes] : std::as_const(m_trace))
        dump += (sent ? QStringLiteral("Transmit: ") : QStringLiteral("Receive:  "))
            + T_PointOfSalesDM::EscapeForTrace(bytes) + QStringLiteral("\r\n");
    m_trace.clear();
    return WritePrivateTextFile(TraceFile, dump.toLatin1(), false) == 0;
}

void PosSerialPort::trace(bool sent, const QByteArray &bytes)
{
    if (!m_tracing)
        return;
    // Neighbouring bytes of one direction join the last run: five ReadByte calls in a row give one
    // Receive line of five bytes.
    if (!m_trace.isEmpty() && m_trace.last().first == sent)
        m_trace.last().second += bytes;
    else
        m_trace.append({sent, bytes});
}
