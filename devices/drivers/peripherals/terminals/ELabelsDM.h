#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

class PosSerialPort;

// The driver of the EM-30 shelf-label emitter (model 1110): it opens the serial
// port of the terminal's settings, switches the emitter on when connected and
// off when stopped, and keeps the emitter's one-character status. It sends no
// label data itself.
class TELABELSDM final : public T_DeviceDM
{
    Q_OBJECT
public:
    explicit TELABELSDM(QObject *parent = nullptr);
    ~TELABELSDM() override;

    // Switch commands: a zero byte, nine "0" and DC2 (on) or DC3 (off).
    static QByteArray SwitchCommand(bool on);

    // With 13 settings bytes or more: the port opened in up to three attempts.
    bool InitDevice() override;
    // The on command; true.
    bool ConnectDevice() override;
    // Whether the emitter's last status character was "1".
    bool StartDevice() override;
    // The off command, the trace written when tracing, the port closed; false.
    bool StopDevice() override;
    bool SendData(TDataSet &items, QPlainTextEdit *log) override;

    // Reads the received characters; the status is 1 after a "1", else 0.
    void ComPortTrigger();

    quint8 Status = 0;
    PosSerialPort &Port() { return *m_port; }
    // The pause between two attempts to open the port (9 ticks of 55 ms); tests replace it.
    std::function<void(int milliseconds)> Wait;

private:
    std::unique_ptr<PosSerialPort> m_port;
};
