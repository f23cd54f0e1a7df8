// The store server under a day's load and against peers that answer badly:
// attachments kept between requests and let go at the stop, bodies refused
// from their headers, the head's deadline.
#include <testsupport/storeserver/storeserver_crowd.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QFile>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString OtherAttachmentsSql
    = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                     "MON$SYSTEM_FLAG = 0");

const auto Head = StoreRequestHead;
const auto Credentials = StoreCredentialsLine;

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

// Most clients send the body right behind the head. A request refused from its
// headers is answered all the same, and what the peer still sends is read and
// dropped before the close: closing with it unread would reset the connection,
// and the peer would lose the answer.
TEST_F(StoreServerPeersTest, ARefusalIsNotResetWhileTheBodyIsStillComing)
{
    listDevice(QStringLiteral("HH-1"));
    struct Case
    {
        const char *what;
        std::string head;
        std::size_t body;
        const char *status;
    };
    const auto sized = [](std::size_t size) {
        return "Content-Type: application/json\r\nContent-Length: " + std::to_string(size) + "\r\n";
    };
    const std::string unlisted = "PUT /api.kestrano/v1/store/documents HTTP/1.1\r\nHost: localhost\r\ndeviceid: HH-X\r\n";
    const Case cases[] = {
        { "2 MiB past the limit", Head("PUT", "documents", sized(2 << 20) + Credentials()), 2 << 20,
            "HTTP/1.1 413 Payload Too Large" },
        { "256 KiB without credentials", Head("PUT", "documents", sized(256 << 10)), 256 << 10,
            "HTTP/1.1 401 Unauthorized" },
        { "256 KiB of an unlisted device", unlisted + sized(256 << 10) + Credentials() + "\r\n", 256 << 10,
            "HTTP/1.1 403 Forbidden" },
    };
    for (const Case &c : cases) {
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(server->Port())) << c.what;
        EXPECT_TRUE(peer.Send(c.head + std::string(c.body, 'x'))) << c.what;
        const std::string answer = peer.ReadUntilClosed(4s);
        EXPECT_EQ(StatusLine(answer), c.status) << c.what;
        EXPECT_FALSE(peer.WasReset()) << c.what;
        EXPECT_FALSE(peer.IsOpen()) << c.what;
    }
    EXPECT_EQ(server->RequestCount(), 0u);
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
