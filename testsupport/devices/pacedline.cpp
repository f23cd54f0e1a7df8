#include "pacedline.h"

#include <algorithm>
#include <utility>

TPacedLine::TPacedLine(Bytes arrived, Bytes leave)
    : m_arrived(std::move(arrived))
    , m_leave(std::move(leave))
{
    m_clock.start();
    m_pacer.setInterval(0);
    QObject::connect(&m_pacer, &QTimer::timeout, [this] { release(); });
}

void TPacedLine::Incoming(const QByteArray &bytes, qint32 baud)
{
    if (baud <= 0)
        m_arrived(bytes);
    else
        schedule(bytes, true, baud);
}

void TPacedLine::Outgoing(const QByteArray &bytes, qint32 baud)
{
    if (baud <= 0)
        m_leave(bytes);
    else
        schedule(bytes, false, baud);
}

void TPacedLine::schedule(const QByteArray &bytes, bool incoming, qint32 baud)
{
    const qint64 byteNanoseconds = qint64(10) * 1000000000 / baud;
    const qint64 now = m_clock.nsecsElapsed();
    m_lineFreeAt = std::max(now, m_lineFreeAt) + bytes.size() * byteNanoseconds;
    m_pending.push_back({ m_lineFreeAt, bytes, incoming });
    m_pacer.start();
}

void TPacedLine::release()
{
    const qint64 now = m_clock.nsecsElapsed();
    while (!m_pending.empty() && m_pending.front().At <= now) {
        const Pending due = m_pending.front();
        m_pending.pop_front();
        if (due.Incoming)
            m_arrived(due.Bytes);
        else
            m_leave(due.Bytes);
    }
    if (m_pending.empty())
        m_pacer.stop();
}
