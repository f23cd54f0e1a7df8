#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>

// A serial line between a host and a simulated device, paced at a rate of
// 10 bits a byte, one direction at a time: the host's bytes reach the device
// once they would have come in, the device's bytes leave once they would
// have gone out. At a rate of 0 or less both pass at once.
class TPacedLine
{
public:
    using Bytes = std::function<void(const QByteArray &bytes)>;
    // arrived: the host's bytes, handed to the device; leave: the device's bytes, put on the pty.
    TPacedLine(Bytes arrived, Bytes leave);

    void Incoming(const QByteArray &bytes, qint32 baud);
    void Outgoing(const QByteArray &bytes, qint32 baud);
    // Nothing on its way.
    bool Idle() const { return m_pending.empty(); }

private:
    void schedule(const QByteArray &bytes, bool incoming, qint32 baud);
    void release();

    Bytes m_arrived;
    Bytes m_leave;
    QElapsedTimer m_clock;
    qint64 m_lineFreeAt = 0; // nanoseconds: the line is busy with bytes until then
    struct Pending
    {
        qint64 At;
        QByteArray Bytes;
        bool Incoming;
    };
    std::deque<Pending> m_pending;
    QTimer m_pacer;
};
