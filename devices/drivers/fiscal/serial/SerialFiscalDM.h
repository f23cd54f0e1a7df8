#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

// One device error code and its text.
struct TSerialErrorText
{
    qint32 Code;
    const char16_t *Text;
};

// What the serial fiscal drivers of this folder share around their own links:
// the port's bytes counted both ways, the communication events with their
// counters and the configuration bytes. An exchange runs under the serial
// base's TExchangeScope over CommandBusy, with the port's handler taken off.
class TSerialFiscalDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
public:
    explicit TSerialFiscalDM(QObject *parent = nullptr);
    ~TSerialFiscalDM() override;

    bool OpenDevice() override;

    // Protocol counters by meaning (CommCounters 0, 1 and 4).
    qint32 &NakCount() { return CommCounters[0]; }
    qint32 &CancelCount() { return CommCounters[1]; }
    qint32 &TimeoutCount() { return CommCounters[4]; }

    quint8 CommandBusy = 0;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

protected:
    bool writeBytes(const QByteArray &bytes);
    void writeControl(quint8 byte, const QString &traceText);
    // Moves every byte waiting at the port into ReceiveBuffer.
    void readAvailable();
    // OnTrace with 99 and the text.
    void commEvent(const QString &text);
    // A frame with a bad check: NAK sent, the event and its counter.
    void refuseFrame(quint8 nak);
    // A NAK from the device: the event and its counter.
    void countNak();
    // A time-out of one attempt: the trace line, the event and its counter.
    void traceTimeout(const QString &caption);
    // The byte of the configuration string counted from 1; 0 past its end.
    quint8 settingsByte(int n) const;
    // Sets the error, fires OnErrorShown.
    void raiseError(qint32 code, const QString &text);
    // The passes of a receive-buffer parse: pass takes one frame or control
    // byte off the buffer and answers its state (0 nothing, 1 an incomplete
    // frame, 2 a bad check, 3 a good frame, 4 a control byte). The result is
    // the state of the last pass, except that an earlier 2 or 3 stays over a
    // later 0 or 1; the passes go on while they find frames, and end on 4.
    static quint32 parsePasses(const std::function<quint32()> &pass);
    // When the bytes before position end of ReceiveBuffer hold a control byte,
    // LastControlChar becomes the last of them, they are deleted and the
    // answer is true.
    bool takeLeadingControl(qsizetype end, const std::function<bool(quint8)> &isControl);
    // One pass over frames that run from STX (02) to the first ETX (03) after
    // it: the control bytes before the STX give 4; a frame is taken out of the
    // buffer with what stands before it into frame (STX and ETX kept when
    // withEnds) and gives 3 when good holds for it, else 2; no STX gives 0, no
    // ETX yet 1.
    quint32 takeStxFrame(const std::function<bool(quint8)> &isControl, bool withEnds, QByteArray &frame,
                         const std::function<bool(const QByteArray &)> &good);
    // The trace line of a parse: the frame for 2 and 3, the control byte for 4.
    void traceParse(quint32 result, const QByteArray &frame);
    // The text of a code in the table (fallback when it has none), then " [",
    // the code in upper-case hexadecimal of two digits at least, and "]".
    static QString errorText(std::span<const TSerialErrorText> table, qint32 code, const QString &fallback);
    // After an exchange: the error text of LastError.Code (empty for 0); every
    // code but 0 and 99 (an answer that never came) sets the flag, and
    // OnErrorShown is fired for any code but 0.
    void reportErrorCode(std::span<const TSerialErrorText> table, const QString &fallback);
    // 16 configuration bytes: all 0 but the baud index, 8 data bits and one stop bit.
    static QByteArray serialDefaults(quint8 baudIndex);
};
