#pragma once

#include "ScaleTypes.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class PosSerialPort;

// The clock every scale wait runs on, in milliseconds: a monotonic clock by
// default; tests put a faster one in its place.
std::function<qint64()> &ScaleClock();

// The base of the label-scale drivers: connect with the scale's row, send the
// items, report an error code. A driver lives for one update of one scale.
class T_ScaleDeviceDM
{
public:
    // ScaleStatus: not connected (also while connecting), connected, failed.
    enum TStatus : quint8 { NotConnected = 0, Connected = 1, ConnectFailed = 2 };
    // ScaleError: none, communication problem, the scale is busy.
    enum TError : qint32 { NoError = 0, CommunicationError = 1, ScaleBusy = 2 };

    T_ScaleDeviceDM() = default;
    virtual ~T_ScaleDeviceDM();
    T_ScaleDeviceDM(const T_ScaleDeviceDM &) = delete;
    T_ScaleDeviceDM &operator=(const T_ScaleDeviceDM &) = delete;

    // Reads the row, prepares the connection and opens it.
    virtual bool OpenScale(const TScaleRow &row);
    virtual bool CloseScale();
    // Sends every valid item of the set; true on success.
    virtual bool SendItems(TScaleItemSet &items) = 0;
    // ScaleStatus 0, then OpenScale, then 1 or 2 by its result.
    bool ConnectScale(const TScaleRow &row);

    quint8 ScaleStatus = NotConnected;
    qint32 ScaleError = NoError;

protected:
    // Milliseconds on the scale clock.
    static qint64 Now();
    // Lets the program process its events once and yields the processor briefly.
    static void WaitStep();
    // Waits the given milliseconds on the scale clock, processing events.
    static void Pause(qint64 milliseconds);
    // Pause ticks of 1/18 s.
    static void PauseTicks(int ticks) { Pause(qint64(ticks) * 1000 / 18); }
};

// Serial ticks of 55 ms in milliseconds.
constexpr qint64 SerialTicks(int ticks)
{
    return qint64(ticks) * 55;
}

// The base of the serial drivers: the port and the shared opening.
class T_SerialScaleDM : public T_ScaleDeviceDM
{
public:
    T_SerialScaleDM();
    ~T_SerialScaleDM() override;

    bool OpenScale(const TScaleRow &row) override;
    bool CloseScale() override;

    PosSerialPort &ComPort() const { return *m_port; }

protected:
    // Settings of the model read between the port settings and the opening.
    virtual void ReadParameters(const TScaleRow &) {}
    // The port's settings from the row, the model's parameters, then up to three
    // attempts to open it, half a second apart.
    bool OpenSerial(const TScaleRow &row);
    // Every byte waiting on the port appended to buffer; true when any came.
    bool FetchWaiting(QByteArray &buffer);
    // Writes the bytes and hands them to the line at once.
    void Send(const QByteArray &bytes);
    void SendByte(char byte) { Send(QByteArray(1, byte)); }

private:
    std::unique_ptr<PosSerialPort> m_port;
};
