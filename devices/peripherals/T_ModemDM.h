#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class T_PointOfSalesDM;

// Base of the caller-id modems. Drivers raise ActiveCalls and set call states
// 5 (ringing) and 4 (caller known) when a call comes in, lower it and set 6
// when a call ends; the base rings every 3 seconds while calls are active and
// tells the sales engine through its two events.
class T_ModemDM : public QObject
{
    Q_OBJECT
public:
    explicit T_ModemDM(QObject *parent = nullptr);
    ~T_ModemDM() override;

    virtual bool OpenModem();
    virtual bool TestLine();
    virtual bool CloseModem();
    // TestLine; State 3 when the line answers, else 2.
    virtual bool Test();
    virtual void SetState(quint8 state);
    virtual void SetCallState(quint8 callState);

    // Stores driver and descriptor, opens the modem; State 1 or 2.
    bool Connect(T_PointOfSalesDM *driver, const QByteArray &params);
    bool Disconnect();

    void PlayRingSound();
    void StopRingSound();

    QTimer TimerCall; // the ring: at once, then every 3,000 ms
    qint32 ActiveCalls = 0;
    T_PointOfSalesDM *Driver = nullptr;
    QByteArray Params;
    quint8 Option = 0; // the 6th byte of Params
    quint8 State = 0;  // 1 open, 2 port error, 3 answering, 5 closed
    quint8 CallState = 0;
    QString ReceivedText; // the drivers' receive buffer
    QString CallerNumber;
    // The sales engine's caller-id events: an incoming call (caller, active
    // calls), and the ring starting (89) or stopping (90, then 91).
    std::function<void(const QString &callerNumber, qint32 activeCalls)> OnIncomingCall;
    std::function<void(const QString &callerNumber, qint32 code)> OnModemEvent;
};
