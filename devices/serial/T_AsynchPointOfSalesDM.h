#pragma once

#include "PosSerialPort.h"
#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QTimer>
#include <QVarLengthArray>

#include <functional>
#include <initializer_list>
#include <memory>

// Base of the drivers of serial devices: opens ComPort from the first 16
// bytes of the configuration string, keeps the port trace, and runs the
// receive path. Every received byte goes into ReceiveBuffer; a 1 ms timer
// then hands the buffer to the driver's ParseReceiveBuffer and
// HandleReceiveCode until no complete frame is left.
class T_AsynchPointOfSalesDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    // What one exchange with the device changes for its length, put back
    // however the exchange ends (a return, an exception): each flag named is
    // set to 1 and gets back the value it had, and with Detach the port's
    // data-available handler is taken off so that the exchange reads the port
    // itself. A scope opened inside another (an answer sent from a frame
    // handler, a command inside a report) leaves the outer one as it found
    // it. Only the handler and the flags are touched: an error the exchange
    // records stays for its caller.
    class TExchangeScope final
    {
    public:
        enum THandler { Keep, Detach };

        TExchangeScope(T_AsynchPointOfSalesDM &driver, THandler handler,
                       std::initializer_list<std::reference_wrapper<quint8>> flags);
        ~TExchangeScope();
        TExchangeScope(const TExchangeScope &) = delete;
        TExchangeScope &operator=(const TExchangeScope &) = delete;

    private:
        T_AsynchPointOfSalesDM &m_driver;
        bool m_detached;
        PosSerialPort::DataAvailableHandler m_handler;
        QVarLengthArray<std::pair<quint8 *, quint8>, 2> m_flags; // each flag with the value it had
    };

    explicit T_AsynchPointOfSalesDM(QObject *parent = nullptr);
    ~T_AsynchPointOfSalesDM() override;

    bool OpenDevice() override;
    bool CloseDevice() override;

    // Replaces the port by a new one and opens it again (after a run of
    // transmissions without answer).
    virtual bool RecreatePort();
    // Takes a frame or control character off ReceiveBuffer: 0 nothing usable,
    // 1 an incomplete frame, 2 and above something was taken (the drivers use
    // 2 for a bad check, 3 a good frame, 4 a single control character).
    virtual quint32 ParseReceiveBuffer();
    // Answers and dispatches what ParseReceiveBuffer found.
    virtual void HandleReceiveCode(quint32 code, qint32 caller);

    void AppendReceived(quint8 byte);
    // Deletes count bytes from the 1-based position.
    void DeleteReceived(qsizetype position, qsizetype count);
    void ClearReceived();

    // The port's notification of count received bytes.
    void ComPortTriggerAvail(qint64 count);
    void ProcessTimerTimer();

    std::unique_ptr<PosSerialPort> ComPort;
    QTimer ProcessTimer;
    QByteArray ReceiveBuffer;
    quint8 Busy = 0;
    QByteArray SerialBlock; // positions 0 to 15 of the configuration string at the last opening
    QByteArray ReceivedFrame;
    quint8 LastControlChar = 0;

private:
    void createPort();
};
