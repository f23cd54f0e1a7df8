/*
 * Runs the device side of a pty on a worker thread: run polls for bytes, take cuts them into
 * commands and builds one reply for everything a chunk completes, then writes it. commandLength
 * decides where a command ends, and checkOf verifies it. Input, log and counters are shared with
 * the calling thread under m_mutex, while m_stop is atomic. The reply maps and Silent have no lock
 * on the caller's side, so they are set before traffic starts.
 */
#include "stardevice.h"

#include "ptydevice.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace stardevice {
const QByteArray prefix("\xE5\xF1\xFE", 3);
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

// XOR first, then the sum modulo 256. For the bytes 45 31 (hexadecimal) the XOR is 74 and the sum
// 76, so the check is 74 76.
QByteArray checkOf(const QByteArray &command)
{
    quint8 x = 0;
    quint8 sum = 0;
    for (const char c : command) {
        x ^= quint8(c);
        sum = quint8(sum + quint8(c));
    }
    return QByteArray(1, char(x)) + char(sum);
}

// The length of the command bytes by the command's first byte; 0 when it
// varies (the check then tells where it ends).
qsizetype fixedLength(quint8 first)
{
    switch (first) {
    case 'd':
        return 37;
    case 'i':
    case 'k':
        return 5;
    case 'o':
        return 6;
    case 'q':
        return 33;
    case 0x81:
        return 17;
    case 0x60:
        return 3;
    case 0x90:
    case 0x99:
    case '\'':
    case 'E':
        return 2;
    case '8':
        return 0;
    default:
        return 1;
    }
}
} // namespace stardevice

TStarDevice::TStarDevice()
{
    if (OpenRawPty(m_master, m_slave, m_slavePath))
        m_thread = std::thread([this] { run(); });
}

TStarDevice::~TStarDevice()
{
    m_stop = true;
    // The thread exists only if the pty opened. It must end before the descriptors are closed,
    // because run still polls and reads m_master.
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

QList<QByteArray> TStarDevice::Commands() const
{
    const std::lock_guard lock(m_mutex);
    return m_commands;
}

QByteArray TStarDevice::Received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

qint64 TStarDevice::ReceivedCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_received.size();
}

qint64 TStarDevice::SentCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

void TStarDevice::run()
{
    while (!m_stop) {
        pollfd fd{m_master, POLLIN, 0};
        // The 10 ms timeout bounds how long the destructor waits for the loop to notice m_stop.
        if (::poll(&fd, 1, 10) <= 0 || (fd.revents & POLLIN) == 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0)
            take(QByteArray(buffer, qsizetype(n)));
    }
}

// Returns -1 while more bytes are needed. A variable command ends at the shortest prefix whose
// check equals the two bytes after it: 38 38 38 gives length 1.
qsizetype TStarDevice::commandLength(const QByteArray &input) const
{
    // input starts with the command bytes, followed by the check
    const qsizetype fixed = stardevice::fixedLength(quint8(input.at(0)));
    if (fixed > 0)
        return input.size() >= fixed + 2 ? fixed : -1;
    for (qsizetype n = 1; n + 2 <= input.size(); ++n) {
        if (input.mid(n, 2) == stardevice::checkOf(input.left(n)))
            return n;
    }
    return -1;
}

void TStarDevice::take(const QByteArray &chunk)
{
    QByteArray reply;
    {
        const std::lock_guard lock(m_mutex);
        m_received += chunk;
        m_input += chunk;
        for (;;) {
            const qsizetype start = m_input.indexOf(stardevice::prefix);
            if (start < 0) {
                // Two bytes are kept because a three-byte prefix may be split between reads.
                m_input = m_input.right(2);
                break;
            }
            m_input.remove(0, start);
            const QByteArray body = m_input.mid(stardevice::prefix.size());
            if (body.isEmpty())
                break;
            const qsizetype length = commandLength(body);
            if (length < 0)
                break;
            const QByteArray command = body.left(length);
            const bool good = body.mid(length, 2) == stardevice::checkOf(command);
            m_input.remove(0, stardevice::prefix.size() + length + 2);
            // A silenced command is consumed before its check is looked at, so it counts down
            // whether good or bad and is not added to m_commands.
            if (Silent > 0) {
                --Silent;
                continue;
            }
            if (!good) {
                reply += QByteArray(1, stardevice::NAK) + char(1);
                continue;
            }
            m_commands.append(command);
            const char key = command.at(0);
            reply += QByteArray(1, stardevice::ACK) + char(Errors.value(key, 0)) + Answers.value(key);
        }
        m_sent += reply.size();
    }
    // Written after the lock is released, so a slow reader of the pty does not block the
    // accessors. m_sent already includes these bytes. Partial writes continue from done.
    qsizetype done = 0;
    while (done < reply.size()) {
        const ssize_t n = ::write(m_master, reply.constData() + done, size_t(reply.size() - done));
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            done += n;
    }
}
