#pragma once

#include <devices/peripherals/T_ModemDM.h>

#include <QString>
#include <QTimer>

#include <memory>

class PosSerialPort;

// The Intracom NetMod ISDN modem as the caller-id peripheral of a POS
// workstation (modem device type 1). It watches the modem's output for RING,
// OK, ERROR and NO CARRIER and takes the caller's number from a RING text
// ("RING;" followed by the number). Line states: 1 ringing, 2 OK, 3 ERROR,
// 4 NO CARRIER (which hands the caller to the sales engine).
class TNetModTerminalDM final : public T_ModemDM
{
    Q_OBJECT
public:
    explicit TNetModTerminalDM(QObject *parent = nullptr);
    ~TNetModTerminalDM() override;

    // Needs the five serial bytes of the descriptor; opens the port, sends
    // "ATS82=76" and drops DTR once. True when the port is open.
    bool OpenModem() override;
    // Sends "ATS82=76" and collects the answer for up to 20 ticks or until five
    // characters came; true when it said OK.
    bool TestLine() override;
    bool CloseModem() override;

    // Interprets the received text and clears it (the process timer's handler).
    void ProcessText();
    // The caller from a ringing text: the (up to) ten characters after the
    // first ";" and a blank.
    void TakeCallerNumber();

    PosSerialPort &Port() { return *m_port; }
    QString LastCallerNumber;
    QTimer ProcessTimer; // 1 ms after the last character received
    // 5,000 ms after the first character of a text: a modem that never pauses
    // still has its text read.
    QTimer BufferTimer;

private:
    void receive();

    std::unique_ptr<PosSerialPort> m_port;
};
