/*
 * Carries the packet link over TCP in both roles. As a server, Accept wires up each incoming
 * socket, whose data goes to ReceivePacket and whose end goes through DropServerClient. As a
 * client, ConnectTo waits in a local event loop until the constructor's handlers move
 * m_connectState away from 0. A connection without a socket of its own stands for the client side
 * and uses ClientSocket. Wherever a link is ended on purpose, its signals are silenced or the
 * state reset first, so that no error notice follows.
 */
#include "TCPConnectionDM.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The peer's address as the handhelds' logs show it: plain dotted IPv4 for an
// IPv4 peer reached over a dual-stack socket.
QString PeerAddressText(const QHostAddress &address)
{
    bool isIpv4 = false;
    // The conversion also succeeds for an IPv4 address mapped into IPv6; a true IPv6 address keeps
    // its own notation.
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

} // namespace

T_TCPConnectionDM::T_TCPConnectionDM(QObject *parent)
    : T_ConnectionDM(parent)
    , ServerSocket(new QTcpServer(this))
    , ClientSocket(new QTcpSocket(this))
{
    connect(ServerSocket, &QTcpServer::newConnection, this, &T_TCPConnectionDM::Accept);

    // Connected before the handlers ConnectTo adds for the time of its wait, so the state is
    // already set when those look at it.
    connect(ClientSocket, &QTcpSocket::connected, this, [this] { m_connectState = 1; });
    connect(ClientSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // While ConnectTo waits, a failure is only noted here; the caller learns of it from the
        // return value and not through a notice.
        if (m_connectState == 0) {
            m_connectState = -1;
            return;
        }
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // the disconnect notice follows
        NotifyClientError(nullptr, static_cast<int>(error));
        CloseClient();
    });
    connect(ClientSocket, &QTcpSocket::readyRead, this,
        [this] { ReceivePacket(nullptr, ClientSocket->readAll()); });
    connect(ClientSocket, &QTcpSocket::disconnected, this, [this] {
        // ConnectTo and DisconnectClient set the state to 0 before they abort, so a disconnect
        // they cause themselves is not reported.
        if (m_connectState != 1)
            return;
        NotifyClientError(nullptr, 0);
        CloseClient();
    });
}

// The sockets are children and are destroyed after this part of the object is gone. Cutting their
// signals now keeps a late disconnect from calling into it.
T_TCPConnectionDM::~T_TCPConnectionDM()
{
    ServerSocket->disconnect(this);
    ClientSocket->disconnect(this);
    const auto sockets = ServerSocket->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

void T_TCPConnectionDM::Accept()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QTcpSocket *socket = ServerSocket->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Exceptions must not escape from a slot into the Qt event loop.
            try {
                ReceivePacket(socket, socket->readAll());
            } catch (...) {
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropServerClient(socket, 0); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            // A close by the peer also raises disconnected, which drops the client with code 0; it
            // is left to that handler.
            if (error != QAbstractSocket::RemoteHostClosedError)
                DropServerClient(socket, static_cast<int>(error));
        });
    }
}

void T_TCPConnectionDM::DropServerClient(QTcpSocket *socket, int code)
{
    // Must come first: abort below can emit disconnected, which would enter this method a second
    // time.
    socket->disconnect(this);
    NotifyClientError(socket, code);
    {
        HandlerScope scope(*this);
        RemoveConnection(socket);
    }
    socket->abort();
    // Deletion is deferred because this runs inside a signal of the same socket.
    socket->deleteLater();
}

bool T_TCPConnectionDM::StartServer(int port)
{
    if (ServerSocket->isListening())
        ServerSocket->close();
    // The cast would wrap a port out of range: 65536 would become 0 and listen on whichever port
    // the system picks.
    if (port < 0 || port > 65535)
        return false;
    ServerSocket->listen(QHostAddress::Any, static_cast<quint16>(port));
    return ServerSocket->isListening();
}

bool T_TCPConnectionDM::StopServer()
{
    // Closing the server only ends listening. Sockets already accepted live on as its children and
    // are ended one by one below, without notices.
    ServerSocket->close();
    const auto sockets = ServerSocket->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    return true;
}

int T_TCPConnectionDM::ServerPort() const
{
    return ServerSocket->isListening() ? ServerSocket->serverPort() : 0;
}

bool T_TCPConnectionDM::SendPacket(TUserConnection *connection, const TConnectionPacket &packet)
{
    auto *socket = connection->Socket ? qobject_cast<QTcpSocket *>(connection->Socket) : ClientSocket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray bytes = packet.Encode();
    // True means that the socket took all bytes for sending, not that the peer has received them.
    return socket->write(bytes) == bytes.size();
}

void T_TCPConnectionDM::GetPeerInfo(TUserConnection *connection, QObject *socket)
{
    auto *tcp = socket ? qobject_cast<QTcpSocket *>(socket) : ClientSocket;
    if (!tcp)
        return;
    connection->Address = PeerAddressText(tcp->peerAddress());
    connection->Port = tcp->peerPort();
}

bool T_TCPConnectionDM::ConnectTo(const QString &host, int port)
{
    ReleaseClientConnection();
    m_connectState = 0;
    ClientSocket->abort();
    if (port < 0 || port > 65535)
        return false;
    QEventLoop loop;
    const auto done = [&loop, this] {
        if (m_connectState != 0)
            loop.quit();
    };
    // The handlers are queued to the loop, so they run from its event processing and after the
    // constructor's handler has set the state.
    const auto connected = connect(ClientSocket, &QTcpSocket::connected, &loop, done, Qt::QueuedConnection);
    const auto failed = connect(ClientSocket, &QTcpSocket::errorOccurred, &loop, done, Qt::QueuedConnection);
    ClientSocket->connectToHost(host, static_cast<quint16>(port));
    // The attempt may already be settled within connectToHost; a loop entered then could wait for
    // a signal that has passed. Other events go on being handled while it runs.
    if (m_connectState == 0)
        loop.exec();
    disconnect(connected);
    disconnect(failed);
    if (m_connectState == 1) {
        TUserConnection *connection = CreateClientConnection();
        GetPeerInfo(connection, nullptr);
    }
    return IsClientConnected();
}

bool T_TCPConnectionDM::IsClientConnected()
{
    return ClientSocket->state() == QAbstractSocket::ConnectedState;
}

bool T_TCPConnectionDM::DisconnectClient()
{
    ReleaseClientConnection();
    m_connectState = 0;
    ClientSocket->abort();
    return ClientSocket->state() == QAbstractSocket::UnconnectedState;
}
