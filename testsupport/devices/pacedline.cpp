/*
 * Puts both directions through one queue while BaudRate is above 0: each chunk or reply is stamped
 * with the time the line finishes carrying it, and release() delivers what is due on the ticks of
 * a zero-interval timer.
 */
#include "pacedline.h"

#include <algorithm>

TPacedLine::TPacedLine()
{
    m_clock.start();
    Pty.OnData = [this](const QByteArray &chunk) { take(chunk); };
    m_pacer.setInterval(0);
    QObject::connect(&m_pacer, &QTimer::timeout, [this] { release(); });
}

void TPacedLine::Send(const QByteArray &bytes)
{
    SentCount += bytes.size();
    Pty.Send(bytes);
}

void TPacedLine::take(const QByteArray &chunk)
{
    if (BaudRate <= 0) {
        if (OnInput)
            OnInput(chunk);
        return;
    }
    const qint64 now = m_clock.nsecsElapsed();
    // At 9600 baud a byte takes 1041666 ns, so 10 bytes on an idle line are due in about 10.4 ms.
    // Starting from m_lineFreeAt when that is later keeps the queue in time order.
    m_lineFreeAt = std::max(now, m_lineFreeAt) + chunk.size() * (qint64(10) * 1000000000 / BaudRate);
    m_pending.push_back({m_lineFreeAt, chunk, true});
    m_pacer.start();
}

void TPacedLine::Reply(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (BaudRate <= 0) {
        Send(bytes);
        return;
    }
    const qint64 now = m_clock.nsecsElapsed();
    m_lineFreeAt = std::max(now, m_lineFreeAt) + bytes.size() * (qint64(10) * 1000000000 / BaudRate);
    m_pending.push_back({m_lineFreeAt, bytes, false});
    m_pacer.start();
}

void TPacedLine::release()
{
    const qint64 now = m_clock.nsecsElapsed();
    while (!m_pending.empty() && m_pending.front().At <= now) {
        // Taken off the queue before delivery, since OnInput may call Reply, which appends to it.
        const Pending due = m_pending.front();
        m_pending.pop_front();
        if (due.Incoming) {
            if (OnInput)
                OnInput(due.Bytes);
        } else {
            Send(due.Bytes);
        }
    }
    if (m_pending.empty())
        m_pacer.stop();
}
