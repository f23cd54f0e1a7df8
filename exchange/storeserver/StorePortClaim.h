#pragma once

#include <memory>
#include <string>

// A store server's claim on its TCP port, held as long as it listens there: the
// name "hestova-store-server:<port>" in the abstract namespace of local sockets
// (Linux). The kernel gives a name to one socket at a time, to any user of the
// machine's network, and takes it back when the process ends however it ends, so
// no file is left behind and no second server can listen beside the first (its
// listening sockets share the port among themselves, which the system would also
// allow another process of the same user). The holder answers, on the claim's
// socket, who it is: to a process of its own user its program, process and
// database, to any other user only that a store server holds the port.
class TStorePortClaim final
{
public:
    ~TStorePortClaim();
    TStorePortClaim(const TStorePortClaim &) = delete;
    TStorePortClaim &operator=(const TStorePortClaim &) = delete;

    // Claims the port for this process, to be answered with ownerText; null when
    // another holds it or the claim could not be made, with the reason in refusal
    // (naming the holder as far as it answers).
    static std::unique_ptr<TStorePortClaim> Claim(int port, std::string ownerText, std::string &refusal);

    // The claim's listening socket (non-blocking): each connection on it is to
    // be answered with Answer.
    int Descriptor() const { return m_fd; }
    // Tells the peer of an accepted connection who holds the port, and closes it.
    void Answer(int connection) const;

private:
    TStorePortClaim(int fd, std::string ownerText) : m_fd(fd), m_ownerText(std::move(ownerText)) {}

    int m_fd;
    std::string m_ownerText;
};

// What this process is, for a claim's answer: "<program> (process <pid>)".
std::string ThisProgramText();

// The program that listens on the TCP port, as far as this user may see it:
// "<program> (process <pid>)", or "a program of user <uid>", or empty.
std::string PortListenerText(int port);
