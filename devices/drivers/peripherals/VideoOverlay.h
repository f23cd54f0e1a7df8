#pragma once

#include <devices/peripherals/T_MonitorDM.h>

class PosSerialPort;

// The CleverEye text overlay between the till's camera and its recorder: every
// receipt event goes out as plain lines of 50 columns (code page 1253, CR LF),
// the end of a receipt as ESC "i". A record while the port is closed is
// dropped. With "/DEBUG" each text is appended to "monitor.txt" in the program
// folder (owner-only).
class TCleverEyeDataModule final : public T_MonitorDM
{
    Q_OBJECT
public:
    explicit TCleverEyeDataModule(QObject *parent = nullptr);

    void SendMonitorRec(const TMonitorRec &record) override;
    bool OpenMonitor() override;
    bool CloseMonitor() override;

    // The text a record sends (before the code-page conversion).
    QString MonitorText(const TMonitorRec &record) const;
    // The label line of a sale-line kind; empty for none.
    static QString LineKindLabel(int kind);

    PosSerialPort *ComPort;
    QByteArray Descriptor;
};
