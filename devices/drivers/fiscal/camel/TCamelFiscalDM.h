#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <memory>

// How the Camel link works.
//
// TCamelFiscalDM (code 111) derives from the driver interface itself and owns its PosSerialPort (12-byte
// settings: COM, baud index, parity, data bits, stop bits, an option flag). Commands are STX, text, ETX and
// the XOR of the bytes after STX; received bytes are gathered by the port's event and worked off by a 1 ms
// timer, and a command waits up to 27 ticks per transmission (4 at most) processing events until an ACK or
// an answer frame comes. Once the printer has sent ENQ every command is followed by a DC1 that must be
// acknowledged too. An answer is taken only from a frame that came for the command (the last good frame is
// forgotten when a command starts), so a command acknowledged by a plain ACK cannot read the answer of an
// earlier one. Tests: camel/tests/ against TCamelDevice (testsupport/devices/cameldevice.h).

class PosSerialPort;

// The driver of the Camel fiscal printer on a serial port of its own: a
// command is STX, its text, ETX and the XOR of the bytes after STX; the
// printer acknowledges with ACK or with an answer frame, and once it has sent
// ENQ every command is followed by a DC1 that it must acknowledge too.
// Received bytes are gathered by the port's event and worked off by a 1 ms
// timer; the waits process the application's events.
class TCamelFiscalDM final : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 DC1 = 0x11;
    static constexpr quint8 NAK = 0x15;

    explicit TCamelFiscalDM(QObject *parent = nullptr);
    ~TCamelFiscalDM() override;

    // The XOR of the bytes.
    static quint8 FrameCheck(const QByteArray &bytes);
    // STX, the text, ETX and the check byte.
    static QByteArray Frame(const QByteArray &text);

    // Sends the command; true when the printer acknowledged it (and the DC1
    // after it once ENQ was seen). The answer frame is then in AnswerText.
    bool ExecuteCommand(const QByteArray &command);

    bool OpenDevice() override;
    bool StartDevice() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool PrintTextLine(const QString &text, quint8 style) override;

    // The port's notification of received bytes, and the timer that works them off.
    void ComPortTriggerAvail(qint64 count);
    void ProcessTimerTimer();
    // 0 nothing, 1 a frame begun, 2 a frame with a bad check, 3 a good frame
    // (in LastFrame), 4 a control byte (in LastControl).
    int ParseReceived();
    void ProcessReceived();

    std::unique_ptr<PosSerialPort> ComPort;
    QTimer ProcessTimer;
    QByteArray ReceiveBuffer;
    QByteArray LastFrame;  // STX .. check byte of the last good frame
    QByteArray AnswerText; // the answer frame of the last command
    bool Acknowledged = false;
    bool EnqSeen = false;
    quint8 LastControl = 0;
    // Bytes written to and read from the port (the tests' line clock).
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

private:
    bool sendFrame(const QByteArray &bytes);
    void writeControl(quint8 byte);
    // The answer's characters from the 1-based position (STX is 1).
    QString answerChars(int position, int count) const;
};
