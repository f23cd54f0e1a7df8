#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The pipe's two ends: the handler writes, the notifier reads.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;
const int Watched[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: a flag and one write of one byte, errno kept.
void OnSignal(int number)
{
    const int saved = errno;
    g_received = 1;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool InstallTerminationSignals()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // The three handlers come in together: one of the signals that arrives while they are
    // being set waits, blocked, for its handler instead of ending the process.
    sigset_t watched;
    sigset_t previous;
    sigemptyset(&watched);
    for (const int number : Watched)
        sigaddset(&watched, number);
    ::pthread_sigmask(SIG_BLOCK, &watched, &previous);
    for (const int number : Watched)
        ::sigaction(number, &action, nullptr);
    // They come unblocked whatever the process found: the program's launcher
    // blocks them before it executes the program, and one that came while the
    // libraries were loaded is delivered to its handler now.
    for (const int number : Watched)
        sigdelset(&previous, number);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

bool TerminationRequested()
{
    return g_received != 0;
}

TTerminationSignals::TTerminationSignals(QObject *parent) : QObject(parent)
{
    if (!InstallTerminationSignals())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::readPipe);
}

TTerminationSignals::~TTerminationSignals() = default;

void TTerminationSignals::readPipe()
{
    char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT Received(static_cast<unsigned char>(bytes[i]));
    }
}
