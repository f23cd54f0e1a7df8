/*
 * Checks how the connection module cuts received bytes into packets, numbers and queues what it
 * sends, and copes with handlers that call back into it; then runs the TCP module on loopback. The
 * fixture tests push bytes straight into ReceivePacket: packets come out through OnRecord into
 * received, while outgoing ones land in the recording transport's sent list, so those tests need
 * no event loop. Where two TCP modules talk to each other in one thread, the test must pump events
 * between a send and the check of its arrival.
 */
#include "links_fixture.h"

#include <devices/links/FNBRemoteModuleDM.h>
#include <devices/links/RemoteModuleDM.h>
#include <devices/links/TCPConnectionDM.h>

#include <QObject>

#include <gtest/gtest.h>

namespace {

struct Received
{
    // The nested-receive test also stores negated types here, such as -'1' (-49), to mark the
    // point where a handler returned.
    qint32 type;
    QByteArray payload;
    // EXPECT_EQ on vectors of Received needs this equality; the default compares type, then
    // payload.
    bool operator==(const Received &) const = default;
};

class LinkConnectionTest : public ::testing::Test
{
protected:
    LinkConnectionTest()
    {
        // Tests that need other behaviour replace this handler before their first ReceivePacket.
        link.OnRecord = [this](TUserConnection *, const TConnectionPacket &packet) {
            received.push_back({ packet.RecordType, packet.Payload });
        };
    }

    RecordingConnectionDM link;
    // Plain QObjects are enough as sockets: they tell the clients apart, and sends go to the
    // recording transport instead.
    QObject socketA;
    QObject socketB;
    std::vector<Received> received;
};

TEST_F(LinkConnectionTest, SentPacketCarriesTheHeaderAndAPerClientSequence)
{
    // The clock is fixed so that the time stamp inside the encoded header can be compared byte for
    // byte.
    link.Clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)); };
    // The first bytes from a new socket create its connection, so A becomes number 1 and B number
    // 2; GetConnection counts from 1.
    link.ReceivePacket(&socketA, WirePacket('2', QByteArray(1, '\x07')));
    link.ReceivePacket(&socketB, WirePacket('2', QByteArray(1, '\x08')));
    TUserConnection *a = link.GetConnection(1);
    TUserConnection *b = link.GetConnection(2);
    ASSERT_TRUE(a && b);

    ASSERT_TRUE(link.SendRecord(a, '1', QByteArray("abc")));
    ASSERT_TRUE(link.SendRecord(a, '1', QByteArray()));
    ASSERT_TRUE(link.SendRecord(b, '1', QByteArray()));

    // Seven little-endian 32-bit fields make the 28-byte header, followed by the payload. The
    // second is the type '1' (0x31), the third the sequence 0, the fourth the total length 0x1f =
    // 31 = 28 + 3 for "abc", and the fifth the time stamp 0x0081c46e = 8504430.
    const QByteArray expected = QByteArray::fromHex("00feef00"
                                                    "31000000"
                                                    "00000000"
                                                    "1f000000"
                                                    "6ec48100"
                                                    "07000000"
                                                    "00000000")
        + "abc";
    // 8504430 is 98 * 86400 + 37230, and 37230 is 10:20:30 in seconds since midnight.
    EXPECT_EQ(PacketTimeStamp(QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30))), 8504430);
    EXPECT_EQ(link.sent.at(0).packet.Encode().toHex(), expected.toHex());
    EXPECT_EQ(link.sent.at(1).packet.Sequence, 1);
    // An empty payload still counts the header, so the length is 28 and not 0.
    EXPECT_EQ(link.sent.at(1).packet.Length, 28);
    EXPECT_EQ(link.sent.at(2).packet.Sequence, 0) << "each client counts its own packets";
}

// The byte stream of one client cut into packets, chunk by chunk.
struct FramingCase
{
    const char *name;
    QList<QByteArray> chunks;
    std::vector<Received> records;
    QByteArray buffered;
};

class LinkFramingTest : public LinkConnectionTest, public ::testing::WithParamInterface<FramingCase>
{
};

TEST_P(LinkFramingTest, CutsTheStreamIntoPackets)
{
    const FramingCase &c = GetParam();
    for (const QByteArray &chunk : c.chunks)
        link.ReceivePacket(&socketA, chunk);
    EXPECT_EQ(received, c.records);
    // A stream that yields no record opens the connection too, and it must still exist for its
    // leftover buffer to be read.
    ASSERT_EQ(link.GetConnectionCount(), 1);
    EXPECT_EQ(link.GetConnection(1)->Buffer.toHex(), c.buffered.toHex());
}

const QByteArray Long = QByteArray(40, 'x');
// Built from Long, which therefore has to be defined first. It is 28 + 40 = 68 bytes; the
// three-chunk case cuts it after 10 bytes, inside the header, and after 35, where the header is
// complete but the payload is not.
const QByteArray Split = WirePacket('4', Long);

// Without the four sync bytes 00 fe ef 00 the parser keeps the last three bytes, since they may
// begin a sync: "some garbage" leaves "age". A length of 0 drops the whole buffer, including the
// good record behind it. A length of 5 delivers an empty record and removes just 5 bytes, and the
// '2' record behind stays buffered. "abcdef" makes 34 bytes, so 30 of them wait.
INSTANTIATE_TEST_SUITE_P(Cases, LinkFramingTest,
    ::testing::Values(FramingCase { "TwoRecordsInOneChunk", { WirePacket('1', "ab") + WirePacket('2', "c") },
                          { { '1', "ab" }, { '2', "c" } }, {} },
        FramingCase { "RecordSplitOverThreeChunks", { Split.left(10), Split.mid(10, 25), Split.mid(35) },
            { { '4', Long } }, {} },
        FramingCase {
            "JunkBeforeTheSyncIsSkipped", { "xyz12" + WirePacket('1', "a") }, { { '1', "a" } }, {} },
        FramingCase { "ThreeBytesWithoutSyncWaitForTheNextChunk",
            { QByteArray::fromHex("00feef"), WirePacket('5', "z").mid(3) }, { { '5', "z" } }, {} },
        FramingCase { "JunkWithoutSyncKeepsItsLastThreeBytes", { "some garbage" }, {}, "age" },
        FramingCase {
            "LengthZeroClearsTheBuffer", { WirePacket('1', "", 0, 0) + WirePacket('2', "b") }, {}, {} },
        FramingCase { "LengthBelowTheHeaderGivesAnEmptyRecord",
            { WirePacket('1', "", 0, 5) + WirePacket('2', "b") }, { { '1', "" } },
            QByteArray(WirePacket('1', "", 0, 5) + WirePacket('2', "b")).mid(5) },
        FramingCase { "IncompleteRecordWaits", { WirePacket('1', "abcdef").left(30) }, {},
            WirePacket('1', "abcdef").left(30) }),
    [](const auto &info) { return std::string(info.param.name); });

// The inner ReceivePacket runs while the outer one is still inside OnRecord. It may store its
// bytes but must not dispatch them: otherwise '2' would appear between '1' and -'1' in the
// expected list, and handlers would interleave.
TEST_F(LinkConnectionTest, BytesOfANestedReceiveAreHandledAfterTheRunningRecord)
{
    link.OnRecord = [this](TUserConnection *, const TConnectionPacket &packet) {
        received.push_back({ packet.RecordType, packet.Payload });
        // A handler that pumps events: the same client's next chunk arrives meanwhile.
        if (packet.RecordType == '1')
            link.ReceivePacket(&socketA, WirePacket('2', "second"));
        received.push_back({ -packet.RecordType, {} });
    };
    link.ReceivePacket(&socketA, WirePacket('1', "first"));
    EXPECT_EQ(received,
        (std::vector<Received> { { '1', "first" }, { -'1', {} }, { '2', "second" }, { -'2', {} } }));
}

// The handler removes its own client, then reads the connection again, so the object has to
// outlive RemoveConnection until the handler is done. The '1' record sits in the same chunk,
// already received, yet must not be dispatched.
TEST_F(LinkConnectionTest, ARemovedClientStaysReadableUntilItsHandlerReturns)
{
    std::vector<bool> changes;
    link.OnClientChange = [&changes](TUserConnection *, bool connected) { changes.push_back(connected); };
    QString addressAfterRemoval;
    link.OnRecord = [&](TUserConnection *connection, const TConnectionPacket &packet) {
        received.push_back({ packet.RecordType, packet.Payload });
        connection->Address = QStringLiteral("10.1.2.3");
        link.RemoveConnection(connection->Socket);
        addressAfterRemoval = connection->Address;
    };
    link.ReceivePacket(&socketA, WirePacket('3', "") + WirePacket('1', "after logout"));

    EXPECT_EQ(addressAfterRemoval, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    EXPECT_EQ(link.GetConnectionCount(), 0);
    EXPECT_EQ(received.size(), 1u) << "nothing more is read for a client that is gone";
}

// One held client stops the queued record for both clients: B is not held and still gets just its
// keep-alive on the first tick. The queue shrinks once A is released, and the single entry posted
// to 0 then reaches A and B.
TEST_F(LinkConnectionTest, WhileAClientIsHeldOnlyKeepAliveRecordsLeave)
{
    link.KeepAliveType = '0';
    link.KeepAliveText = QByteArray(1, '\x01');
    link.ReceivePacket(&socketA, WirePacket('2', "a"));
    link.ReceivePacket(&socketB, WirePacket('2', "b"));
    TUserConnection *a = link.GetConnection(1);
    TUserConnection *b = link.GetConnection(2);
    a->Held = true;
    b->KeepAlive = true;
    link.PostRecord(0, '7', "table");

    link.Timer1Timer();
    EXPECT_EQ(link.sentTypes(a), std::vector<qint32> {});
    EXPECT_EQ(link.sentTypes(b), std::vector<qint32> { '0' });
    EXPECT_EQ(link.PostQueueCount(), 1);

    a->Held = false;
    b->KeepAlive = false;
    link.Timer1Timer();
    EXPECT_EQ(link.sentTypes(a), std::vector<qint32> { '7' });
    // The parentheses keep the comma between the two elements from splitting the macro's
    // arguments.
    EXPECT_EQ(link.sentTypes(b), (std::vector<qint32> { '0', '7' }));
    EXPECT_EQ(link.PostQueueCount(), 0);
}

// A protocol that keeps no state per client and counts its starts.
class CountingModule final : public T_RemoteModuleDM
{
public:
    int starts = 0;

protected:
    // Needs ConnectionModule to be set; the last test using this class reads the resulting
    // KeepAliveType back from the link.
    void InitProtocol() override { ConnectionModule->KeepAliveType = PING_RECORD; }
    bool StartModule(int) override
    {
        ++starts;
        return true;
    }
};

TEST(LinkModuleTest, APortInUseMakesStartAndActivateFail)
{
    T_TCPConnectionDM first;
    // Port 0 lets the system choose a free port, so the test cannot collide with another program;
    // ServerPort tells which one it got.
    ASSERT_TRUE(first.Start(0));
    const int port = first.ServerPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(first.TimerActive());

    T_TCPConnectionDM second;
    EXPECT_FALSE(second.Start(port));
    EXPECT_FALSE(second.TimerActive());

    CountingModule module;
    EXPECT_FALSE(module.Activate(port)) << "no connection module";
    module.ConnectionModule = &second;
    // first still holds the port here. The failure must come before StartModule, which is why
    // starts stays 0, and must leave the connection module usable for the Activate(0) that
    // follows.
    EXPECT_FALSE(module.Activate(port));
    EXPECT_EQ(module.starts, 0);
    EXPECT_TRUE(module.Activate(0));
    EXPECT_EQ(module.starts, 1);
    EXPECT_TRUE(module.Deactivate());
    EXPECT_TRUE(first.Stop());
}

TEST(LinkModuleTest, AClientSideModuleConnectsSendsAndReceives)
{
    T_TCPConnectionDM server;
    std::vector<qint32> atServer;
    server.OnRecord = [&atServer](TUserConnection *, const TConnectionPacket &packet) {
        atServer.push_back(packet.RecordType);
    };
    ASSERT_TRUE(server.Start(0));
    const int port = server.ServerPort();

    T_TCPConnectionDM client;
    std::vector<QByteArray> atClient;
    client.OnRecord = [&atClient](TUserConnection *, const TConnectionPacket &packet) {
        atClient.push_back(packet.Payload);
    };
    ASSERT_TRUE(client.ConnectTo(QStringLiteral("127.0.0.1"), port));
    // On the connecting side the connection is found with a null socket; after DisconnectClient
    // the same call returns null.
    TUserConnection *connection = client.FindConnection(nullptr);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->Address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(connection->Port, port);

    ASSERT_TRUE(client.SendRecord(connection, '2', QByteArray(1, '\x09')));
    // Both ends live in this thread, so the bytes arrive once the event loop runs. ASSERT stops
    // the test if nothing came, because the reply below needs the server's connection number 1.
    ASSERT_TRUE(PumpUntil([&atServer] { return !atServer.empty(); }));
    EXPECT_EQ(atServer, std::vector<qint32> { '2' });
    ASSERT_TRUE(server.SendRecord(server.GetConnection(1), '1', "ok"));
    ASSERT_TRUE(PumpUntil([&atClient] { return !atClient.empty(); }));
    EXPECT_EQ(atClient, std::vector<QByteArray> { "ok" });

    EXPECT_TRUE(client.DisconnectClient());
    EXPECT_FALSE(client.IsClientConnected());
    EXPECT_EQ(client.FindConnection(nullptr), nullptr);
    // The server learns of the disconnect through its own socket events, hence another pump.
    ASSERT_TRUE(PumpUntil([&server] { return server.GetConnectionCount() == 0; }));

    server.Stop();
    EXPECT_FALSE(client.ConnectTo(QStringLiteral("127.0.0.1"), port)) << "nobody listens any more";
}

TEST(LinkModuleTest, AProtocolWithoutClientStateGetsNone)
{
    RecordingConnectionDM link;
    CountingModule module;
    module.ConnectionModule = &link;
    ASSERT_TRUE(module.Activate(0));
    QObject socket;
    link.ReceivePacket(&socket, WirePacket('2', "x"));
    ASSERT_EQ(link.GetConnectionCount(), 1);
    EXPECT_EQ(link.GetConnection(1)->UserData, nullptr);
    EXPECT_EQ(link.KeepAliveType, '0');
}

// Names are padded to 22 characters; an unknown type is printed right-aligned to the same width.
// 57 and 68 are unknown although their neighbours 58 and 67 have names, so a plain range check
// would not do.
TEST(LinkModuleTest, WaiterRecordNames)
{
    T_FNBRemoteModuleDM module;
    const std::pair<qint32, const char *> names[] = {
        { 48, "PING_RECORD           " },
        { 58, "SET_ORDERSTATUS_RECORD" },
        { 57, "UNKNOWN COMMAND:    57" },
        { 67, "EXIT_PASSWORD         " },
        { 68, "UNKNOWN COMMAND:    68" },
        { 99, "UNKNOWN COMMAND:    99" },
    };
    for (const auto &[type, name] : names)
        EXPECT_EQ(module.GetRecordName(type), QString::fromLatin1(name)) << type;
}

} // namespace
