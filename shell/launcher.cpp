// The program's first process image, and the one the system starts: static, so
// that it runs at once, without the dynamic loader. It blocks SIGTERM, SIGINT
// and SIGHUP and executes the program beside it ("hestova.bin", same arguments
// and environment). The blocked set survives the execution: a signal that comes
// while the dynamic loader maps and relocates the program's libraries (a good
// part of a second on a loaded machine) waits, pending, for the program's
// handlers, which its first instruction installs and unblocks
// (InstallTerminationSignals), instead of ending the process. The process, its
// identifier and its arguments stay the same.
//
// Only the C library: no C++ runtime is started before the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <unistd.h>

int main(int, char **argv)
{
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGHUP);
    sigprocmask(SIG_BLOCK, &termination, nullptr);

    static const char Program[] = "hestova.bin";
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    char *slash = nullptr;
    if (length > 0) {
        path[length] = '\0';
        slash = std::strrchr(path, '/');
    }
    if (!slash || static_cast<size_t>(slash - path) + 1 + sizeof Program > sizeof path) {
        sigprocmask(SIG_UNBLOCK, &termination, nullptr);
        std::fprintf(stderr, "hestova: the program's own folder is not known\n");
        return 127;
    }
    std::memcpy(slash + 1, Program, sizeof Program);
    ::execv(path, argv);
    const int failure = errno;
    sigprocmask(SIG_UNBLOCK, &termination, nullptr);
    std::fprintf(stderr, "hestova: %s: %s\n", path, std::strerror(failure));
    return 127;
}
