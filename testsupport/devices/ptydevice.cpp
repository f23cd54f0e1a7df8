/*
 * Opens the pty pair, reads the master whenever the notifier fires in the event loop, and writes
 * answers to it directly. The object owns both descriptors until its destructor.
 */
#include "ptydevice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

bool OpenRawPty(int &master, int &slave, QString &slavePath)
{
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return false;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode stops the terminal layer from echoing, translating CR and LF or acting on control
    // bytes, which would alter a binary protocol.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // Lets readMaster() read until nothing is left and then return, where a blocking read would
    // stall the event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = QString::fromLocal8Bit(name);
    return true;
}

PtyDevice::PtyDevice()
{
    // The slave stays open here so the master never sees a hang-up while the
    // driver closes and reopens its port.
    if (!OpenRawPty(m_master, m_slave, m_slavePath))
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readMaster(); });
}

PtyDevice::~PtyDevice()
{
    // The notifier goes first, so it never watches a closed descriptor.
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyDevice::Send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write or a full buffer is tried again at once, from the first unsent
        // byte; any other error drops the rest, as when no pty was opened and the descriptor is
        // -1.
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            done += n;
    }
}

void PtyDevice::readMaster()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const QByteArray chunk(buffer, qsizetype(n));
        m_received += chunk;
        if (OnData)
            OnData(chunk);
    }
}
