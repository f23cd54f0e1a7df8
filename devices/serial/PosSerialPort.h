#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>

// The serial port of a POS device: opened by COM number and the port bytes
// of a configuration string, read and written byte-wise by the drivers, with a
// data-available handler that a driver may take off while it polls the port
// itself, and a trace of every byte sent and received that is written to a
// file as a dump when asked.
class PosSerialPort final : public QObject
{
    Q_OBJECT
public:
    using DataAvailableHandler = std::function<void(qint64 count)>;

    explicit PosSerialPort(QObject *parent = nullptr);
    ~PosSerialPort() override;

    // The device path of COM n: the setting "COMn" (environment HESTOVA_COMn),
    // by default "/dev/ttyS" followed by n - 1.
    static QString PortPath(int comNumber);

    void SetComNumber(int comNumber);
    int ComNumber() const { return m_comNumber; }
    // Baud index 0..10 (150 to 115200); any other index keeps the rate.
    void SetBaudIndex(int index);
    // 0 none, 1 odd, 2 even; any other value keeps the parity.
    void SetParityIndex(int index);
    // 0 seven, 1 eight; any other value keeps the data bits.
    void SetDataBitsIndex(int index);
    // 0 and 1 one stop bit, 2 two; any other value keeps them.
    void SetStopBits(int stopBits);
    // Hardware, software (XON/XOFF both ways) or no flow control; none by default.
    void SetFlowControl(QSerialPort::FlowControl flowControl);
    // The line from the first five bytes of a device's settings: COM number
    // less one, baud index, parity, data bits and stop bits as above.
    // Settings shorter than five bytes change nothing.
    void SetLineSettings(const QByteArray &settings);
    qint32 BaudRate() const;
    QSerialPort::Parity Parity() const;
    QSerialPort::DataBits DataBits() const;
    QSerialPort::StopBits StopBits() const;
    QSerialPort::FlowControl FlowControl() const;
    // The device path of the port.
    QString PortName() const;

    // Opens the port read-write; false with the reason in errorText.
    bool Open(QString *errorText = nullptr);
    bool IsOpen() const;
    void Close();
    void SetDtr(bool on);
    void SetRts(bool on);
    // Whether the device holds DSR up; a line without modem signals (a pty) counts as ready.
    bool DsrReady();

    qint64 Write(const QByteArray &bytes);
    bool WriteByte(quint8 byte);
    qint64 BytesAvailable() const;
    // Reads one received byte; false when none is waiting.
    bool ReadByte(quint8 &byte);
    // Lets the application process its events, the port's reception among them.
    void ProcessEvents();
    // Waits at most the given time for received bytes without processing any
    // other event; true when bytes are waiting to be read.
    bool WaitForInput(int milliseconds);
    // Drops the bytes received and not read.
    void FlushInput();
    // Waits until the bytes written have gone out, at most the given time.
    bool DrainOutput(int milliseconds);

    DataAvailableHandler DataAvailable() const { return m_dataAvailable; }
    void SetDataAvailable(DataAvailableHandler handler) { m_dataAvailable = std::move(handler); }

    // The trace: from SetTracing(true) every byte sent and received is kept
    // until DumpTrace writes it to TraceFile (the file is replaced).
    QString TraceFile;
    void SetTracing(bool on);
    bool Tracing() const { return m_tracing; }
    bool DumpTrace();

private:
    void trace(bool sent, const QByteArray &bytes);

    QSerialPort m_port;
    int m_comNumber = 1;
    QString m_path;
    DataAvailableHandler m_dataAvailable;
    bool m_tracing = false;
    QList<QPair<bool, QByteArray>> m_trace; // runs of bytes, true for sent
};
