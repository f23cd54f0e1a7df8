#pragma once

#include "ConnectionDM.h"

class QTcpServer;
class QTcpSocket;

// The TCP transport of the packet link: a server socket that accepts the
// handhelds on every address of the port, and a client socket for a module that
// is itself the client of a server. Socket events arrive on the user-interface
// thread; every received chunk goes to ReceivePacket as it arrives.
class T_TCPConnectionDM final : public T_ConnectionDM
{
    Q_OBJECT
public:
    explicit T_TCPConnectionDM(QObject *parent = nullptr);
    ~T_TCPConnectionDM() override;

    bool ConnectTo(const QString &host, int port) override;
    bool IsClientConnected() override;
    bool DisconnectClient() override;

    // The port the server listens on (the one the system chose when started on 0);
    // 0 when it does not listen.
    int ServerPort() const;

protected:
    bool StartServer(int port) override;
    bool StopServer() override;
    bool SendPacket(TUserConnection *connection, const TConnectionPacket &packet) override;
    void GetPeerInfo(TUserConnection *connection, QObject *socket) override;

private:
    void Accept();
    void DropServerClient(QTcpSocket *socket, int code);

    QTcpServer *ServerSocket;
    QTcpSocket *ClientSocket;
    // 0 waiting, 1 connected, -1 failed.
    int m_connectState = 0;
};
