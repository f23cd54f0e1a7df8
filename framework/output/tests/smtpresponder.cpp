#include "smtpresponder.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool SendText(int connection, const QByteArray &text)
{
    return ::send(connection, text.constData(), size_t(text.size()), MSG_NOSIGNAL) == text.size();
}

// Reads up to and including the next CRLF; false when the peer closed.
bool ReadLine(int connection, QByteArray &pending, QByteArray &line)
{
    while (!pending.contains("\r\n")) {
        char buffer[4096];
        pollfd fd{connection, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0)
            return false;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        pending.append(buffer, got);
    }
    const qsizetype end = pending.indexOf("\r\n") + 2;
    line = pending.left(end);
    pending.remove(0, end);
    return true;
}

} // namespace

SmtpResponder::SmtpResponder()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(m_listener, 4);
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

SmtpResponder::~SmtpResponder()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

QList<SmtpResponder::Session> SmtpResponder::sessions(int count)
{
    for (int waited = 0; waited < 2000; waited += 10) {
        {
            std::lock_guard lock(m_mutex);
            if (m_sessions.size() >= count)
                return m_sessions;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(m_mutex);
    return m_sessions;
}

void SmtpResponder::run()
{
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        serve(connection);
        ::close(connection);
    }
}

void SmtpResponder::serve(int connection)
{
    Session session;
    QByteArray pending;
    QByteArray line;
    SendText(connection, "220 localhost ESMTP test\r\n");
    while (ReadLine(connection, pending, line)) {
        const QByteArray command = line.trimmed();
        const QByteArray verb = command.split(' ').first().toUpper();
        session.commands << command;
        if (verb == "EHLO") {
            SendText(connection, "250-localhost\r\n250-AUTH PLAIN\r\n250 SIZE 10000000\r\n");
        } else if (verb == "HELO") {
            SendText(connection, "250 localhost\r\n");
        } else if (verb == "AUTH") {
            const QList<QByteArray> parts = command.split(' ');
            if (parts.size() > 2) {
                session.authPlain = QByteArray::fromBase64(parts.at(2));
            } else {
                SendText(connection, "334 \r\n");
                if (!ReadLine(connection, pending, line))
                    break;
                session.authPlain = QByteArray::fromBase64(line.trimmed());
            }
            SendText(connection, "235 2.7.0 Authentication successful\r\n");
        } else if (verb == "MAIL") {
            session.mailFrom = command.mid(command.indexOf(':') + 1);
            SendText(connection, "250 OK\r\n");
        } else if (verb == "RCPT") {
            session.recipients << command.mid(command.indexOf(':') + 1);
            SendText(connection, "250 OK\r\n");
        } else if (verb == "DATA") {
            SendText(connection, "354 End data with <CR><LF>.<CR><LF>\r\n");
            while (ReadLine(connection, pending, line) && line != ".\r\n")
                session.data += line.startsWith("..") ? line.mid(1) : line;
            SendText(connection, "250 OK queued\r\n");
        } else if (verb == "QUIT") {
            SendText(connection, "221 Bye\r\n");
            break;
        } else {
            SendText(connection, "250 OK\r\n");
        }
    }
    std::lock_guard lock(m_mutex);
    m_sessions << session;
}
