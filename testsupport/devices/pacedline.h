#pragma once

#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>

// The line between a driver and a simulated device on a pty. Unpaced (a
// baud rate of 0) it hands each chunk the driver sends to OnInput at once and
// sends replies at once; paced (10 bits a byte at BaudRate) a chunk reaches
// OnInput once its bytes have come in, and a reply goes once its bytes have
// gone out, both directions sharing the one line.
class TPacedLine
{
public:
    TPacedLine();

    PtyDevice Pty;
    qint32 BaudRate = 0;
    std::function<void(const QByteArray &chunk)> OnInput;
    // Bytes sent to the driver so far.
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }

    void Reply(const QByteArray &bytes);
    // Sends at once, bypassing the pacing.
    void Send(const QByteArray &bytes);

private:
    void take(const QByteArray &chunk);
    void release();

    QElapsedTimer m_clock;
    qint64 m_lineFreeAt = 0; // nanoseconds: the line is busy until then
    struct Pending
    {
        qint64 At;
        QByteArray Bytes;
        bool Incoming;
    };
    std::deque<Pending> m_pending;
    QTimer m_pacer;
};
