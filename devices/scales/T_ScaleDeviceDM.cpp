/*
 * Implements the connecting and waiting that the scale drivers share. ConnectScale wraps the
 * virtual OpenScale and records its result in ScaleStatus; the serial class opens its port there
 * and closes it in CloseScale and again on destruction. The waits here read one replaceable clock
 * and keep processing events meanwhile.
 */
#include "T_ScaleDeviceDM.h"

#include <devices/serial/PosSerialPort.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

std::function<qint64()> &ScaleClock()
{
    // Callers get a reference to this one function, so a replacement affects even a wait already
    // running. The default timer starts at its first reading.
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return timer.elapsed();
    };
    return clock;
}

T_ScaleDeviceDM::~T_ScaleDeviceDM() = default;

bool T_ScaleDeviceDM::OpenScale(const TScaleRow &)
{
    return true;
}

bool T_ScaleDeviceDM::CloseScale()
{
    return true;
}

bool T_ScaleDeviceDM::ConnectScale(const TScaleRow &row)
{
    ScaleStatus = NotConnected;
    const bool result = OpenScale(row);
    ScaleStatus = result ? Connected : ConnectFailed;
    return result;
}

qint64 T_ScaleDeviceDM::Now()
{
    return ScaleClock()();
}

void T_ScaleDeviceDM::WaitStep()
{
    QCoreApplication::processEvents();
    QThread::usleep(100);
}

void T_ScaleDeviceDM::Pause(qint64 milliseconds)
{
    const qint64 end = Now() + milliseconds;
    while (Now() < end)
        WaitStep();
}

T_SerialScaleDM::T_SerialScaleDM() : m_port(std::make_unique<PosSerialPort>()) {}

T_SerialScaleDM::~T_SerialScaleDM()
{
    m_port->Close();
}

bool T_SerialScaleDM::OpenScale(const TScaleRow &row)
{
    return OpenSerial(row);
}

bool T_SerialScaleDM::CloseScale()
{
    m_port->Close();
    return true;
}

bool T_SerialScaleDM::OpenSerial(const TScaleRow &row)
{
    // A null setting becomes -1, which keeps it apart from index 0.
    const auto index = [](const QVariant &value) { return value.isNull() ? -1 : value.toInt(); };
    m_port->SetComNumber(row.SC_PORTNO.toInt() + 1);
    m_port->SetBaudIndex(index(row.SC_BAUD));
    m_port->SetDataBitsIndex(index(row.SC_DATA));
    m_port->SetParityIndex(index(row.SC_PARITY));
    m_port->SetStopBits(index(row.SC_STOPBIT));
    ReadParameters(row);
    // A port that is already open skips the loop. Each failed attempt, the last included, waits 9
    // * 1000 / 18 = 500 ms, so complete failure costs at least 1.5 s.
    for (int attempt = 0; attempt < 3 && !m_port->IsOpen(); ++attempt) {
        if (!m_port->Open())
            PauseTicks(9);
    }
    return m_port->IsOpen();
}

bool T_SerialScaleDM::FetchWaiting(QByteArray &buffer)
{
    bool any = false;
    quint8 byte = 0;
    while (m_port->ReadByte(byte)) {
        buffer += char(byte);
        any = true;
    }
    return any;
}

void T_SerialScaleDM::Send(const QByteArray &bytes)
{
    m_port->Write(bytes);
    m_port->DrainOutput(100);
}
