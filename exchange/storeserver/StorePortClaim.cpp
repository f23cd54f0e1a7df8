/*
 * Makes sure that one store server at a time holds a port, by binding a local socket whose name
 * contains the port number. The bind itself is the test and the claim in one step, so two servers
 * starting together cannot both succeed. The loser connects to the same name and reads one line
 * from the holder, which the holder sends through Answer. Apart from the claim, the system's
 * process tables are read to name whatever program listens on a TCP port.
 */
#include "StorePortClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The claim's name, with the leading zero byte of the abstract namespace.
socklen_t ClaimAddress(int port, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string name = "hestova-store-server:" + std::to_string(port);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// What the holder of the claim answers, within a second; empty when it does not.
std::string AskHolder(const sockaddr_un &address, socklen_t size)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return {};
    std::string text;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), size) == 0) {
        char buffer[1024];
        // Ten turns of at most 100 ms each make up the second. A turn without data uses up its
        // share and goes on; the holder closing the connection ends the loop early.
        for (int turns = 0; turns < 10 && text.size() < sizeof buffer; ++turns) {
            pollfd polled {fd, POLLIN, 0};
            if (::poll(&polled, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer - text.size(), 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // One line of printable text, whatever the holder sent.
    std::string line;
    for (const char c : text.substr(0, text.find('\n')))
        if (static_cast<unsigned char>(c) >= 0x20)
            line += c;
    return line;
}

// The program's file name where this user may see it, else the name the system keeps (15 characters).
std::string ProcessName(const std::string &pid)
{
    char target[4096];
    const std::string exe = "/proc/" + pid + "/exe";
    const ssize_t n = ::readlink(exe.c_str(), target, sizeof target - 1);
    if (n > 0) {
        // readlink writes no terminating zero, so the text is built from the returned length.
        const std::string path(target, static_cast<std::size_t>(n));
        return path.substr(path.rfind('/') + 1);
    }
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

TStorePortClaim::~TStorePortClaim()
{
    ::close(m_fd);
}

// On success the object owns the descriptor, and closing it in the destructor gives the name back.
// Each failure path closes the socket itself and leaves its reason in refusal; on success refusal
// is not touched.
std::unique_ptr<TStorePortClaim> TStorePortClaim::Claim(int port, std::string ownerText, std::string &refusal)
{
    sockaddr_un address {};
    const socklen_t size = ClaimAddress(port, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        refusal = std::strerror(errno);
        return nullptr;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0) {
        // Saved before the close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            refusal = std::strerror(error);
            return nullptr;
        }
        // The holder may have ended or be too busy to reply by now; the refusal then stands
        // without a name in brackets.
        const std::string holder = AskHolder(address, size);
        refusal = "held by another store server" + (holder.empty() ? std::string() : " (" + holder + ")");
        return nullptr;
    }
    if (::listen(fd, 8) != 0) {
        refusal = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TStorePortClaim>(new TStorePortClaim(fd, std::move(ownerText)));
}

// Takes over the descriptor. The user id is the one the kernel recorded for the peer, not
// something the peer sends, and a failed lookup counts as another user. The line break at the end
// is where AskHolder cuts the text.
void TStorePortClaim::Answer(int connection) const
{
    // The program, process and database only to the user who runs this one.
    ucred peer {};
    socklen_t size = sizeof peer;
    const bool ownUser = ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    const std::string text = (ownUser ? m_ownerText : std::string("a store server of another user")) + '\n';
    // A few hundred bytes fit the new socket's buffer: the send does not wait.
    [[maybe_unused]] const ssize_t sent = ::send(connection, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(connection);
}

std::string ThisProgramText()
{
    return ProcessName("self") + " (process " + std::to_string(::getpid()) + ")";
}

std::string PortListenerText(int port)
{
    // The listening sockets of the port (state 0A) in the system's tables, by inode.
    std::set<std::string> inodes;
    std::string owner;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table holds the column headings.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeouts, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeouts >> inode;
            const std::size_t colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos)
                continue;
            // The port stands in hexadecimal after the last colon: a local address ending in :1F90
            // is port 8080.
            if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port)
                continue;
            // Written the way the links under /proc/<pid>/fd show a socket, so that the two can be
            // compared as plain text.
            inodes.insert("socket:[" + inode + "]");
            owner = uid;
        }
    }
    if (inodes.empty())
        return {};
    // The process that holds one of them, among those this user may look into.
    if (DIR *processes = ::opendir("/proc")) {
        while (const dirent *process = ::readdir(processes)) {
            const std::string pid = process->d_name;
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string fdDir = "/proc/" + pid + "/fd";
            // Fails for processes this user may not look into. When the listener is one of those,
            // the search finds nothing and the answer falls back to the user id from the table.
            DIR *fds = ::opendir(fdDir.c_str());
            if (!fds)
                continue;
            bool found = false;
            while (const dirent *fd = ::readdir(fds)) {
                char target[64] {};
                const std::string link = fdDir + '/' + fd->d_name;
                const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
                if (n > 0 && inodes.count(std::string(target, static_cast<std::size_t>(n))) > 0) {
                    found = true;
                    break;
                }
            }
            ::closedir(fds);
            if (found) {
                ::closedir(processes);
                return ProcessName(pid) + " (process " + pid + ")";
            }
        }
        ::closedir(processes);
    }
    return owner.empty() ? std::string() : "a program of user " + owner;
}
