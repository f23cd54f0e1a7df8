/*
 * Keeps the clients of a packet link, cuts their incoming bytes into packets and sends numbered,
 * time-stamped records. The transport passes bytes to ReceivePacket, which hands complete packets
 * to OnPacketReceived and then OnRecord; outgoing records pass through SendRecord to the virtual
 * SendPacket. A one-second timer sends keep-alives and empties the post queue. Callbacks may
 * remove clients at any point, so HandlerScope delays the freeing of records, and IsLive is asked
 * before a client is used again after a callback.
 */
#include "ConnectionDM.h"
#include "LinkEvents.h"

#include <QTimer>

#include <algorithm>

namespace {

// Must stay equal to SyncValue as Encode writes it: 15728128 is 0x00EFFE00, low byte first.
const QByteArray SyncBytes = QByteArray::fromHex("00feef00");

// The caller has checked that data holds a full header and at least length bytes. A length of 40
// gives the 12 payload bytes from offset 28; a length of 28 or less gives an empty payload.
TConnectionPacket PacketFromBytes(const QByteArray &data, qint32 length)
{
    TConnectionPacket packet;
    packet.RecordType = ReadLe32(data, 4);
    packet.Sequence = ReadLe32(data, 8);
    packet.Length = length;
    packet.TimeStamp = ReadLe32(data, 16);
    if (length > TConnectionPacket::HeaderSize)
        packet.Payload = data.mid(TConnectionPacket::HeaderSize, length - TConnectionPacket::HeaderSize);
    return packet;
}

} // namespace

// Scopes nest when a handler triggers another event, so the parked records are freed only when the
// count is back to zero.
T_ConnectionDM::HandlerScope::~HandlerScope()
{
    if (--m_module.m_handlerDepth == 0)
        m_module.m_released.clear();
}

T_ConnectionDM::T_ConnectionDM(QObject *parent)
    : QObject(parent)
    , Clock([] { return QDateTime::currentDateTime(); })
    , Timer1(new QTimer(this))
{
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &T_ConnectionDM::Timer1Timer);
}

T_ConnectionDM::~T_ConnectionDM() = default;

bool T_ConnectionDM::Start(int port)
{
    // Old records go through Release so that a handler which restarts the module can still read
    // its own client.
    for (auto &client : m_clients)
        Release(std::move(client));
    m_clients.clear();
    m_postQueue.clear();
    const bool active = StartServer(port);
    if (active)
        Timer1->start();
    return active;
}

bool T_ConnectionDM::Stop()
{
    Timer1->stop();
    std::vector<std::unique_ptr<TUserConnection>> clients;
    // Swapping the list out first means the callbacks below see no clients, and nothing they do to
    // m_clients can disturb this loop.
    clients.swap(m_clients);
    for (auto &client : clients) {
        if (client->UserData && OnUserData)
            FireSafely(OnUserData, client->UserData, false);
        Release(std::move(client));
    }
    m_postQueue.clear();
    return StopServer();
}

// The number is used up even when sending fails: if packet 1 fails, the next one carries 2. An
// exception from the transport becomes a false result, and OnPacketSent fires only after a
// successful send.
bool T_ConnectionDM::SendRecord(TUserConnection *connection, qint32 recordType, const QByteArray &payload)
{
    if (!connection)
        return false;
    ++connection->Sequence;
    const TConnectionPacket packet
        = TConnectionPacket::Make(recordType, payload, connection->Sequence, PacketTimeStamp(Clock()));
    bool sent = false;
    try {
        sent = SendPacket(connection, packet);
    } catch (...) {
        sent = false;
    }
    if (sent)
        FireSafely(OnPacketSent, connection, packet);
    return sent;
}

// Only queues the record. It goes to the clients connected when the flush runs, not to those
// present now.
bool T_ConnectionDM::PostRecord(qint32 tag, qint32 recordType, const QByteArray &payload)
{
    m_postQueue.push_back(TPostPacket { recordType, payload, tag });
    return true;
}

int T_ConnectionDM::GetConnectionCount() const
{
    return static_cast<int>(m_clients.size());
}

TUserConnection *T_ConnectionDM::GetConnection(int index) const
{
    if (index < 1 || index > GetConnectionCount())
        return nullptr;
    return m_clients[index - 1].get();
}

TUserConnection *T_ConnectionDM::FindConnection(QObject *socket) const
{
    if (!socket)
        return m_clientConnection.get();
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it)
        if ((*it)->Socket == socket)
            return it->get();
    return nullptr;
}

// State and peer details are filled in before the record joins the list, so OnClientChange sees it
// complete. That handler may already remove the client again, so the caller must check the
// returned pointer with IsLive.
TUserConnection *T_ConnectionDM::AddConnection(QObject *socket)
{
    auto connection = std::make_unique<TUserConnection>();
    connection->Socket = socket;
    if (OnUserData)
        FireSafely(OnUserData, connection->UserData, true);
    GetPeerInfo(connection.get(), socket);
    TUserConnection *added = connection.get();
    m_clients.push_back(std::move(connection));
    FireSafely(OnClientChange, added, true);
    return added;
}

void T_ConnectionDM::RemoveConnection(QObject *socket)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
        [socket](const auto &client) { return client->Socket == socket; });
    if (it == m_clients.end())
        return;
    // The record leaves the list before any callback or the socket close, so a nested removal of
    // the same socket finds nothing and returns. The local pointer keeps it readable until the
    // last step.
    std::unique_ptr<TUserConnection> connection = std::move(*it);
    m_clients.erase(it);
    FireSafely(OnClientChange, connection.get(), false);
    CloseClientSocket(socket);
    if (connection->UserData && OnUserData)
        FireSafely(OnUserData, connection->UserData, false);
    Release(std::move(connection));
}

// Outside a handler the record is freed as the parameter goes out of scope; inside one it is
// parked in m_released.
void T_ConnectionDM::Release(std::unique_ptr<TUserConnection> connection)
{
    if (m_handlerDepth > 0)
        m_released.push_back(std::move(connection));
}

// Compares addresses without dereferencing, so a removed client may be passed. Within a
// HandlerScope such a record is not freed yet, so no new client can have taken its address.
bool T_ConnectionDM::IsLive(const TUserConnection *connection) const
{
    if (connection == m_clientConnection.get())
        return connection != nullptr;
    return std::any_of(m_clients.begin(), m_clients.end(),
        [connection](const auto &client) { return client.get() == connection; });
}

void T_ConnectionDM::ReceivePacket(QObject *socket, const QByteArray &bytes)
{
    HandlerScope scope(*this);
    TUserConnection *connection = FindConnection(socket);
    if (!connection) {
        // Bytes for the client side are dropped when it has no connection record; an unknown
        // socket becomes a new client.
        if (!socket)
            return;
        connection = AddConnection(socket);
        if (!IsLive(connection))
            return;
    }
    // A handler further up the stack is still working on this client's earlier bytes. Parsing now
    // would deliver packets out of order, so the running loop picks these up instead.
    if (connection->Receiving) {
        connection->Pending.append(bytes);
        return;
    }
    connection->Receiving = true;
    QByteArray data = connection->Buffer + bytes;
    connection->Buffer.clear();

    // Bytes before the sync word are dropped. Without one, the last 3 bytes stay, since the 4-byte
    // word may be split between chunks: 00 FE EF now and 00 in the next.
    const qsizetype sync = data.indexOf(SyncBytes);
    if (sync > 0)
        data.remove(0, sync);
    else if (sync < 0 && data.size() > 3)
        data.remove(0, data.size() - 3);

    while (data.size() >= TConnectionPacket::HeaderSize) {
        const qint32 length = ReadLe32(data, 12);
        // The rest of the packet has not arrived; what is there goes back to Buffer for the next
        // call.
        if (length > data.size())
            break;
        // A zero or negative length would never move the loop forward, so everything gathered is
        // discarded.
        if (length < 1) {
            data.clear();
            break;
        }
        const TConnectionPacket packet = PacketFromBytes(data, length);
        FireSafely(OnPacketReceived, connection, packet);
        if (IsLive(connection))
            FireSafely(OnRecord, connection, packet);
        data.remove(0, length);
        // Appended after the handled packet is cut off, which keeps the bytes in order of arrival
        // and lets this same loop parse them.
        if (!connection->Pending.isEmpty()) {
            data.append(connection->Pending);
            connection->Pending.clear();
        }
        // A handler that dropped this client ends its receive: nothing more of it is read.
        if (!IsLive(connection)) {
            data.clear();
            break;
        }
    }
    // Valid even for a client dropped meanwhile, because the scope above keeps its record
    // allocated.
    connection->Buffer = data;
    connection->Receiving = false;
}

void T_ConnectionDM::NotifyClientError(QObject *socket, int code)
{
    HandlerScope scope(*this);
    if (TUserConnection *connection = FindConnection(socket))
        FireSafely(OnClientError, connection, code);
}

void T_ConnectionDM::CloseClient()
{
    DisconnectClient();
}

bool T_ConnectionDM::SendKeepAlive(TUserConnection *connection)
{
    // With no keep-alive type set, nothing is sent and the result still counts as success.
    if (KeepAliveType == 0)
        return true;
    return SendRecord(connection, KeepAliveType, KeepAliveText);
}

void T_ConnectionDM::Timer1Timer()
{
    HandlerScope scope(*this);
    // Sending fires callbacks that can change m_clients, so the loop walks a copy of the pointers
    // and checks each one again before use.
    std::vector<TUserConnection *> clients;
    for (const auto &client : m_clients)
        clients.push_back(client.get());
    for (TUserConnection *client : clients)
        if (IsLive(client) && client->KeepAlive)
            SendKeepAlive(client);
    // One held client delays the queue for all of them; the keep-alives have already gone out by
    // then.
    if (std::any_of(m_clients.begin(), m_clients.end(), [](const auto &client) { return client->Held; }))
        return;
    while (!m_postQueue.empty()) {
        // Copied and removed before sending, so a callback may post or clear the queue. Records
        // posted meanwhile go out in this same flush.
        const TPostPacket post = m_postQueue.front();
        m_postQueue.pop_front();
        clients.clear();
        for (const auto &client : m_clients)
            clients.push_back(client.get());
        for (TUserConnection *client : clients)
            if (IsLive(client) && !client->Held)
                SendRecord(client, post.RecordType, post.Payload);
    }
}

bool T_ConnectionDM::TimerActive() const
{
    return Timer1->isActive();
}

TUserConnection *T_ConnectionDM::CreateClientConnection()
{
    ReleaseClientConnection();
    m_clientConnection = std::make_unique<TUserConnection>();
    return m_clientConnection.get();
}

void T_ConnectionDM::ReleaseClientConnection()
{
    if (m_clientConnection)
        Release(std::move(m_clientConnection));
    m_clientConnection.reset();
}

// From here to the end are the defaults of a module without a transport: they do nothing, and
// those with a result report success. Start then switches the timer on, and SendRecord fires
// OnPacketSent although no bytes leave.
bool T_ConnectionDM::ConnectTo(const QString &, int)
{
    return true;
}

bool T_ConnectionDM::IsClientConnected()
{
    return true;
}

bool T_ConnectionDM::DisconnectClient()
{
    return true;
}

void T_ConnectionDM::CloseClientSocket(QObject *) { }

bool T_ConnectionDM::StartServer(int)
{
    return true;
}

bool T_ConnectionDM::StopServer()
{
    return true;
}

bool T_ConnectionDM::SendPacket(TUserConnection *, const TConnectionPacket &)
{
    return true;
}

void T_ConnectionDM::GetPeerInfo(TUserConnection *, QObject *) { }
