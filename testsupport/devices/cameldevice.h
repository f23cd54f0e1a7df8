#pragma once

#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QList>
#include <QMap>

// A Camel fiscal printer on the master side of a pty: it takes STX, text,
// ETX, XOR check; acknowledges a good command with ACK, or with its answer
// frame when Answers holds one; refuses a bad check with NAK; acknowledges a
// DC1. Once SendEnq is set it sends ENQ ahead of its next acknowledgement.
class TCamelDevice
{
public:
    TCamelDevice();

    PtyDevice Pty;
    // The answer text (between STX and ETX) of a command, by command text.
    QMap<QByteArray, QByteArray> Answers;
    // Commands (or DC1s) left unacknowledged before the device answers again.
    int Silent = 0;
    // The next answer frame goes out once with a wrong check, then right after the host's NAK.
    bool GarbleNextAnswer = false;
    bool SendEnq = false;
    bool AckDc1 = true;

    // Every command text received with a good check, in order; a DC1 as "\x11".
    QList<QByteArray> Commands;
    // Single control bytes from the host (ACK, NAK), in order.
    QByteArray Controls;
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }

    static QByteArray Frame(const QByteArray &text);
    void Send(const QByteArray &bytes);

private:
    void take(const QByteArray &chunk);
    void answer(const QByteArray &bytes);

    QByteArray m_input;
    QByteArray m_lastAnswer;
};
