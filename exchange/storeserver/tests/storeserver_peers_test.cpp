// The store server under a day's load and against peers that answer badly:
// attachments kept between requests and let go at the stop, bodies refused
// from their headers, a thousand idle and slow connections that cannot hold up
// a real request, the head's deadline, the cap per address, the stop.
#include <testsupport/storeserver/storeserver_fixture.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QFile>

#include <sys/resource.h>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString OtherAttachmentsSql
    = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                     "MON$SYSTEM_FLAG = 0");

std::string Head(const std::string &method, const std::string &resource, const std::string &more)
{
    return method + " /api.kestrano/v1/store/" + resource
        + " HTTP/1.1\r\nHost: localhost\r\ndeviceid: HH-1\r\n" + more + "\r\n";
}

std::string Credentials()
{
    return "Authorization: Basic " + QByteArrayLiteral("restuser:Qp8#Lw2&57vbnK6Rzs").toBase64().toStdString()
        + "\r\n";
}

std::string StatusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

} // namespace

class StoreServerPeersTest : public StoreServerTest
{
protected:
    // Attachments to the test's database other than the main connection's and
    // the one that counts them (so the monitoring tables are read afresh).
    int OtherAttachments() const { return committed(OtherAttachmentsSql).toInt() - 1; }
    // The id of a new attachment: every attachment gets the next one.
    qint64 NextAttachmentId() const
    {
        return committed(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
    }
};

TEST_F(StoreServerPeersTest, ThousandsOfRequestsShareAFewAttachmentsAndTheStopLetsThemGo)
{
    // Four handhelds at once, 2,000 requests in all.
    const std::vector<TClientRequest> batch(4, authorised("GET", "users"));
    const qint64 before = NextAttachmentId();
    for (int round = 0; round < 500; ++round) {
        for (const TClientAnswer &answer : fetchAll(batch))
            ASSERT_EQ(answer.Status, 200) << "round " << round;
    }
    EXPECT_EQ(server->RequestCount(), 2000u);
    // Every attachment made since then got the next id: a handful served them all.
    const qint64 made = NextAttachmentId() - before - 1;
    EXPECT_LE(made, 12) << "attachments made for 2,000 requests";
    EXPECT_LE(OtherAttachments(), 4) << "idle attachments kept";

    // The stop detaches them all, promptly.
    auto stopped = std::async(std::launch::async, [this] { server->StopServer(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready) << "the server does not stop";
    EXPECT_EQ(OtherAttachments(), 0);

    // Another database of the machine opens and works as before.
    const QString other = db.folder() + QStringLiteral("/other.fdb");
    ASSERT_TRUE(QFile::copy(TestDatabase::asyncTemplatePath(), other));
    auto attached = std::async(std::launch::async, [&] {
        fb::Connection connection;
        connection.setDatabaseName(other);
        connection.setParams(DataMod->IBase.params());
        connection.open();
        fb::Transaction transaction(&connection);
        transaction.start();
        return fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt();
    });
    ASSERT_EQ(attached.wait_for(20s), std::future_status::ready) << "another database is blocked";
    EXPECT_EQ(attached.get(), 1);
}

TEST_F(StoreServerPeersTest, ABrokenAttachmentIsNotLentAgain)
{
    ASSERT_EQ(fetch(authorised("GET", "users")).Status, 200);
    ASSERT_GE(OtherAttachments(), 1);
    // The kept attachments are cut off from outside, as a database shutdown would.
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
    DataMod->ExecSQL(
        QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                       "AND MON$SYSTEM_FLAG = 0"),
        true);
    DataMod->IBTransaction.start();
    ASSERT_EQ(OtherAttachments(), 0);
    // The requests that follow are served on live attachments.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fetch(authorised("GET", "users")).Status, 200) << i;
}

TEST_F(StoreServerPeersTest, BodiesAreRefusedFromTheHeadersBeforeTheyAreRead)
{
    listDevice(QStringLiteral("HH-1"));
    struct Case
    {
        const char *what;
        std::string head;
        const char *status;
    };
    const std::string big = "Content-Type: application/json\r\nContent-Length: 314572800\r\n";
    const Case cases[] = {
        { "300 MB without credentials", Head("POST", "documents", big), "HTTP/1.1 401 Unauthorized" },
        { "300 MB with wrong credentials",
            Head("POST", "documents",
                big + "Authorization: Basic " + QByteArrayLiteral("restuser:x").toBase64().toStdString()
                    + "\r\n"),
            "HTTP/1.1 401 Unauthorized" },
        { "300 MB with credentials", Head("POST", "documents", big + Credentials()),
            "HTTP/1.1 413 Payload Too Large" },
        { "a chunked body without credentials",
            Head("POST", "documents", "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n"),
            "HTTP/1.1 401 Unauthorized" },
        { "300 MB asked for without credentials", Head("POST", "documents", big + "Expect: 100-continue\r\n"),
            "HTTP/1.1 401 Unauthorized" },
        { "300 MB asked for with credentials",
            Head("POST", "documents", big + "Expect: 100-continue\r\n" + Credentials()),
            "HTTP/1.1 413 Payload Too Large" },
        { "a GET with a chunked body", Head("GET", "users", "Transfer-Encoding: chunked\r\n" + Credentials()),
            "HTTP/1.1 413 Payload Too Large" },
    };
    for (const Case &c : cases) {
        // The peer sends the head and then waits: the answer must not wait for the body.
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(server->Port())) << c.what;
        ASSERT_TRUE(peer.Send(c.head)) << c.what;
        const std::string answer = peer.ReadUntilClosed(4s);
        EXPECT_EQ(StatusLine(answer), c.status) << c.what;
        EXPECT_FALSE(peer.IsOpen()) << c.what << ": the connection stays open";
    }
    EXPECT_EQ(server->RequestCount(), 0u);
    EXPECT_EQ(
        fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM STORE_DOC")).toInt(), 0);
}

TEST_F(StoreServerPeersTest, AChunkedBodyIsReadUpToTheLimitOnly)
{
    listDevice(QStringLiteral("HH-1"));
    startServer([](TStoreServerSettings &settings) { settings.MaxBodyBytes = 1000; });
    const auto chunked = [](const std::string &body) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        return size + body + "\r\n0\r\n\r\n";
    };
    const std::string head = Head("POST", "documents",
        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n" + Credentials());
    {
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(server->Port()));
        ASSERT_TRUE(peer.Send(head + chunked("{\"sd_name\":\"" + std::string(1000, 'x') + "\"}")));
        EXPECT_EQ(StatusLine(peer.ReadUntilClosed(4s)), "HTTP/1.1 413 Payload Too Large");
    }
    // Within the limit the document is stored, also when the peer asks first.
    const std::string body = "{\"sd_name\":\"A\",\"sd_status\":0,\"SD_TYPE\":7,\"user_id\":1,\"wh_id\":1}";
    {
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(server->Port()));
        ASSERT_TRUE(peer.Send(head + chunked(body)));
        const std::string answer = peer.ReadUntilClosed(4s);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
        EXPECT_NE(answer.find("{\"DOCID\":"), std::string::npos) << answer;
    }
    {
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(server->Port()));
        ASSERT_TRUE(peer.Send(Head("POST", "documents",
            "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n" + Credentials())));
        EXPECT_EQ(peer.ReadUntilClosed(300ms), "HTTP/1.1 100 Continue\r\n\r\n");
        ASSERT_TRUE(peer.Send(body));
        EXPECT_EQ(StatusLine(peer.ReadUntilClosed(4s)), "HTTP/1.1 200 OK");
    }
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                  QStringLiteral("SELECT COUNT(*) FROM STORE_DOC WHERE SD_NAME = 'A'")),
        QVariant(2));
}

namespace {

// Raises the soft limit of open descriptors as far as needed (the peers and
// the server's connections live in this one process).
void AllowDescriptors(rlim_t wanted)
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Peers that send a real request's head one byte at a time, a byte each
// interval, from a thread of their own, as long as the server keeps them.
class TDrippingPeers final
{
public:
    TDrippingPeers(std::vector<std::unique_ptr<TRawTlsPeer>> peers, std::chrono::milliseconds interval)
        : m_peers(std::move(peers)), m_closed(m_peers.size(), false)
    {
        const std::string head = Head("GET", "users", Credentials());
        m_thread = std::thread([this, head, interval] {
            for (size_t sent = 0; !m_stop; ++sent) {
                for (size_t i = 0; i < m_peers.size(); ++i) {
                    if (!m_closed[i] && (!m_peers[i]->IsOpen() || !m_peers[i]->Send(head.substr(sent % head.size(), 1))))
                        m_closed[i] = true;
                }
                const auto until = std::chrono::steady_clock::now() + interval;
                while (!m_stop && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~TDrippingPeers() { Stop(); }

    // Ends the drip; the peers stay connected.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // How many the server closed (after Stop: checked once more).
    size_t Closed()
    {
        size_t closed = 0;
        for (size_t i = 0; i < m_peers.size(); ++i)
            closed += m_closed[i] || (!m_thread.joinable() && !m_peers[i]->IsOpen());
        return closed;
    }

private:
    std::vector<std::unique_ptr<TRawTlsPeer>> m_peers;
    std::vector<bool> m_closed;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// count peers connected from 127.0.1.x, per address at most perAddress; with
// handshake false they stay silent before TLS.
std::vector<std::unique_ptr<TRawTlsPeer>> ConnectPeers(int port, int count, bool handshake, int firstAddress, int perAddress)
{
    std::vector<std::unique_ptr<TRawTlsPeer>> peers;
    for (int i = 0; i < count; ++i) {
        const std::string from = "127.0.1." + std::to_string(firstAddress + i / perAddress);
        peers.push_back(std::make_unique<TRawTlsPeer>());
        if (!peers.back()->Connect(port, handshake, from.c_str())) {
            ADD_FAILURE() << "peer " << i << " from " << from << " could not connect";
            break;
        }
    }
    return peers;
}

} // namespace

TEST_F(StoreServerPeersTest, AThousandIdleAndSlowPeersDoNotHoldUpARealRequest)
{
    AllowDescriptors(4096);
    // No peer reaches the deadline while the test runs; the workers are fewer than the peers.
    startServer([](TStoreServerSettings &settings) {
        settings.HeadDeadline = 30s;
        settings.Workers = 4;
    });
    const int port = server->Port();
    // 500 silent before TLS, 250 silent after it, 250 sending a request head a
    // byte every 2 s; ten from each of a hundred addresses.
    std::vector<std::unique_ptr<TRawTlsPeer>> silent = ConnectPeers(port, 500, false, 1, 10);
    std::vector<std::unique_ptr<TRawTlsPeer>> quiet = ConnectPeers(port, 250, true, 51, 10);
    TDrippingPeers dripping(ConnectPeers(port, 250, true, 76, 10), 2s);

    const auto started = std::chrono::steady_clock::now();
    const TClientAnswer answer = fetch(authorised("GET", "users"));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_LT(took, 1s) << "answered in " << took.count() << " ms";
    std::printf("[ figures  ] a real request among 1,000 idle and slow peers answered in %lld ms\n",
                static_cast<long long>(took.count()));

    // Answered while every peer is still held: none was dropped to make room.
    dripping.Stop();
    EXPECT_EQ(dripping.Closed(), 0u);
    size_t open = 0;
    for (const auto &peer : silent)
        open += peer->IsOpen();
    for (const auto &peer : quiet)
        open += peer->IsOpen();
    EXPECT_EQ(open, 750u);
}

TEST_F(StoreServerPeersTest, APeerIsClosedAtTheHeadDeadlineHoweverItSendsItsHead)
{
    startServer([](TStoreServerSettings &settings) { settings.HeadDeadline = 1s; });
    const std::string head = Head("GET", "users", Credentials());
    struct Case
    {
        const char *what;
        bool handshake;
        // A byte of the head each interval; none when zero.
        std::chrono::milliseconds drip;
    };
    const Case cases[] = {
        { "silent before TLS", false, 0ms },
        { "silent after TLS", true, 0ms },
        { "a byte every 200 ms after TLS", true, 200ms },
    };
    for (const Case &c : cases) {
        TRawTlsPeer peer;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(peer.Connect(server->Port(), c.handshake)) << c.what;
        size_t sent = 0;
        while (peer.IsOpen() && std::chrono::steady_clock::now() - started < 6s) {
            if (c.drip > 0ms && sent < head.size())
                peer.Send(head.substr(sent++, 1));
            std::this_thread::sleep_for(c.drip > 0ms ? c.drip : 50ms);
        }
        const auto took
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        EXPECT_FALSE(peer.IsOpen()) << c.what;
        EXPECT_GE(took, 900ms) << c.what;
        EXPECT_LT(took, 3s) << c.what;
        std::printf("[ figures  ] %s: closed after %lld ms (deadline 1,000 ms)\n", c.what,
                    static_cast<long long>(took.count()));
    }
    // A real request within the deadline is served as before.
    EXPECT_EQ(fetch(authorised("GET", "users")).Status, 200);
}

TEST_F(StoreServerPeersTest, ConnectionsFromOneAddressAreCapped)
{
    startServer([](TStoreServerSettings &settings) { settings.ConnectionsPerAddress = 3; });
    const int port = server->Port();
    std::vector<std::unique_ptr<TRawTlsPeer>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(held.back()->Connect(port, true, "127.0.0.9")) << i;
    }
    // The fourth from that address is closed at once; another address is served.
    TRawTlsPeer fourth;
    EXPECT_FALSE(fourth.Connect(port, true, "127.0.0.9"));
    TRawTlsPeer other;
    EXPECT_TRUE(other.Connect(port, true, "127.0.0.10"));
    EXPECT_EQ(fetch(authorised("GET", "users")).Status, 200);
    for (const auto &peer : held)
        EXPECT_TRUE(peer->IsOpen());

    // When one of the three goes, its address may connect again.
    held.pop_back();
    bool again = false;
    for (int attempt = 0; attempt < 50 && !again; ++attempt) {
        TRawTlsPeer peer;
        again = peer.Connect(port, true, "127.0.0.9");
        if (!again)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(again);
}

TEST_F(StoreServerPeersTest, TheServerStopsWithinSecondsWhileSlowPeersHoldConnections)
{
    AllowDescriptors(4096);
    startServer([](TStoreServerSettings &settings) { settings.HeadDeadline = 60s; });
    const int port = server->Port();
    ASSERT_EQ(fetch(authorised("GET", "users")).Status, 200);
    std::vector<std::unique_ptr<TRawTlsPeer>> silent = ConnectPeers(port, 100, true, 1, 10);
    std::vector<std::unique_ptr<TRawTlsPeer>> before = ConnectPeers(port, 100, false, 11, 10);
    TDrippingPeers dripping(ConnectPeers(port, 100, true, 21, 10), 500ms);
    std::this_thread::sleep_for(1s);

    const auto started = std::chrono::steady_clock::now();
    auto stopped = std::async(std::launch::async, [this] { server->StopServer(); });
    const bool ready = stopped.wait_for(5s) == std::future_status::ready;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(ready) << "the server does not stop within 5 s";
    std::printf("[ figures  ] stopped in %lld ms with 300 slow peers connected\n", static_cast<long long>(took.count()));

    // Every peer was let go, and nobody is answered any more.
    dripping.Stop();
    EXPECT_EQ(dripping.Closed(), 100u);
    for (const auto &peer : silent)
        EXPECT_FALSE(peer->IsOpen());
    for (const auto &peer : before)
        EXPECT_FALSE(peer->IsOpen());
    TRawTlsPeer late;
    EXPECT_FALSE(late.Connect(port));
}
