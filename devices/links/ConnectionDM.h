#pragma once

#include "ConnectionPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// The per-client state object a remote module keeps with each connection.
class TConnectionState
{
public:
    virtual ~TConnectionState() = default;
};

// One connected client of the packet link.
struct TUserConnection
{
    QString Address;
    int Port = 0;
    // The waiter number given at login; 0 until then.
    int UserId = 0;
    // Received bytes not yet cut into packets.
    QByteArray Buffer;
    // The transport's socket; null for the client-side connection.
    QObject *Socket = nullptr;
    std::unique_ptr<TConnectionState> UserData;
    // A receive for this client is running further up the stack.
    bool Receiving = false;
    // In a table exchange: while any client is held the post queue waits.
    bool Held = false;
    // The flush sends the keep-alive record to this client on every tick.
    bool KeepAlive = false;
    // Incremented before each send: the first packet carries 0.
    qint32 Sequence = -1;
    // Bytes that arrived while a receive for this client was running.
    QByteArray Pending;
};

// A record queued for every client by the next flush.
struct TPostPacket
{
    qint32 RecordType = 0;
    QByteArray Payload;
    qint32 Tag = 0;
};

// The connection module of the handheld links: the client list, the cutting of
// each client's byte stream into packets, sending, and the flush of a queue of
// records that go to every client. The transport (T_TCPConnectionDM) overrides
// the virtual operations. Everything runs on the user-interface thread.
//
// A client record removed while a socket event, a received record or the flush is
// being handled stays readable until that handler has returned.
class T_ConnectionDM : public QObject
{
    Q_OBJECT
public:
    explicit T_ConnectionDM(QObject *parent = nullptr);
    ~T_ConnectionDM() override;

    std::function<void(TUserConnection *connection, int code)> OnClientError;
    std::function<void(TUserConnection *connection, bool connected)> OnClientChange;
    std::function<void(TUserConnection *connection, const TConnectionPacket &packet)> OnPacketSent;
    std::function<void(TUserConnection *connection, const TConnectionPacket &packet)> OnPacketReceived;
    std::function<void(TUserConnection *connection, const TConnectionPacket &packet)> OnRecord;
    // Create: fill state with the new state object; free: release it.
    std::function<void(std::unique_ptr<TConnectionState> &state, bool create)> OnUserData;

    // Record type of the keep-alive record (0: none) and its payload.
    qint32 KeepAliveType = 0;
    QByteArray KeepAliveText;
    // The local time the packets are stamped with.
    std::function<QDateTime()> Clock;

    // Empties the lists, starts the server, switches the flush timer on when it listens.
    bool Start(int port);
    // Timer off, every client and queued record released, server stopped.
    bool Stop();
    bool SendRecord(TUserConnection *connection, qint32 recordType, const QByteArray &payload);
    bool PostRecord(qint32 tag, qint32 recordType, const QByteArray &payload);
    int GetConnectionCount() const;
    // 1-based; null out of range.
    TUserConnection *GetConnection(int index) const;
    // The connection of a socket (null: the client-side connection); null when none.
    TUserConnection *FindConnection(QObject *socket) const;
    void RemoveConnection(QObject *socket);
    // Every chunk of received bytes of a socket (null: the client side).
    void ReceivePacket(QObject *socket, const QByteArray &bytes);
    void NotifyClientError(QObject *socket, int code);
    void CloseClient();
    bool SendKeepAlive(TUserConnection *connection);

    // The flush: keep-alive records, then the queue unless a client is held.
    void Timer1Timer();
    bool TimerActive() const;
    int PostQueueCount() const { return static_cast<int>(m_postQueue.size()); }

    // Client side: connects to a server; whether the client socket is open.
    virtual bool ConnectTo(const QString &host, int port);
    virtual bool IsClientConnected();
    virtual bool DisconnectClient();

protected:
    virtual void CloseClientSocket(QObject *socket);
    virtual bool StartServer(int port);
    virtual bool StopServer();
    virtual bool SendPacket(TUserConnection *connection, const TConnectionPacket &packet);
    virtual void GetPeerInfo(TUserConnection *connection, QObject *socket);

    // Marks a handler running: records released meanwhile are freed when the
    // outermost one returns.
    class HandlerScope
    {
    public:
        explicit HandlerScope(T_ConnectionDM &module)
            : m_module(module)
        {
            ++m_module.m_handlerDepth;
        }
        ~HandlerScope();
        HandlerScope(const HandlerScope &) = delete;
        HandlerScope &operator=(const HandlerScope &) = delete;

    private:
        T_ConnectionDM &m_module;
    };

    // The client-side connection record, made by a transport's ConnectTo.
    TUserConnection *CreateClientConnection();
    void ReleaseClientConnection();
    TUserConnection *ClientConnection() const { return m_clientConnection.get(); }

private:
    TUserConnection *AddConnection(QObject *socket);
    void Release(std::unique_ptr<TUserConnection> connection);
    bool IsLive(const TUserConnection *connection) const;

    QTimer *Timer1;
    std::vector<std::unique_ptr<TUserConnection>> m_clients;
    std::deque<TPostPacket> m_postQueue;
    std::unique_ptr<TUserConnection> m_clientConnection;
    std::vector<std::unique_ptr<TUserConnection>> m_released;
    int m_handlerDepth = 0;
};
