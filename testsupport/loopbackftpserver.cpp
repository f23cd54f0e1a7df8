/*
 * Runs a real FTP server as a Python child process for tests, reachable only on the loopback
 * address. Start finds an interpreter that has pyftpdlib, picks a free port, launches the embedded
 * script and returns true only once a connection succeeds, so a client may connect at once. On
 * failure it returns false with the cause in reason. The process lives until the object is
 * destroyed.
 */
#include "loopbackftpserver.h"

#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A loopback port nobody listens on right now.
quint16 FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe);
    // Binding to port 0 lets the system choose; getsockname has put the chosen port into address,
    // in network byte order.
    return ntohs(address.sin_port);
}

// A completed connect is enough proof that the server listens; no FTP command is sent.
bool Accepts(quint16 port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

QString PythonWithFtpServer()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString program = QStandardPaths::findExecutable(candidate);
        if (program.isEmpty())
            continue;
        // A failed import or an interpreter that cannot run gives a code other than 0, and the
        // next candidate is tried.
        if (QProcess::execute(program, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0)
            return program;
    }
    return {};
}

// pyftpdlib's own server (`python3 -m pyftpdlib -w -u ... -P ...`) except that a
// wrong password is refused at once: its default holds every failed login for
// three seconds, which only slows the tests that provoke one.
const char ServerScript[] = R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.auth_failed_timeout = 0
FTPServer(("127.0.0.1", port), FTPHandler).serve_forever()
)";

} // namespace

LoopbackFtpServer::~LoopbackFtpServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The script serves forever and does not end by itself. Waiting afterwards reaps the
        // process before its QProcess goes.
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool LoopbackFtpServer::Start(const QString &root, QString &reason)
{
    const QString python = PythonWithFtpServer();
    if (python.isEmpty()) {
        reason = QStringLiteral("python3 with pyftpdlib is not installed");
        return false;
    }
    m_port = FreePort();
    // Python writes its tracebacks to stderr; merged, they reach the readAll that fills reason
    // below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(python,
        { QStringLiteral("-c"), QString::fromLatin1(ServerScript), QString::number(m_port), root, User,
            Password });
    if (!m_process.waitForStarted()) {
        reason = QStringLiteral("the FTP server did not start");
        return false;
    }
    // A started process does not listen yet, as Python still has to load its modules. 200 tries
    // with pauses of 50 ms allow about 10 seconds.
    for (int i = 0; i < 200; ++i) {
        if (Accepts(m_port))
            return true;
        QThread::msleep(50);
    }
    reason = QStringLiteral("the FTP server did not answer: ") + QString::fromUtf8(m_process.readAll());
    return false;
}
