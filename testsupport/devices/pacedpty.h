#pragma once

#include <testsupport/devices/pacedline.h>
#include <testsupport/devices/ptydevice.h>

#include <QByteArray>

#include <functional>

// A simulated device's pty with its line: unpaced (a baud rate of 0) each chunk
// the driver sends reaches OnInput at once and replies go at once; paced (10
// bits a byte at BaudRate) both directions share the one line of TPacedLine.
class TPacedPty
{
public:
    TPacedPty();

    PtyDevice Pty;
    qint32 BaudRate = 0;
    std::function<void(const QByteArray &chunk)> OnInput;
    // Bytes sent to the driver so far.
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }
    bool Idle() const { return m_line.Idle(); }

    void Reply(const QByteArray &bytes);
    // Sends at once, bypassing the pacing.
    void Send(const QByteArray &bytes);

private:
    TPacedLine m_line;
};
