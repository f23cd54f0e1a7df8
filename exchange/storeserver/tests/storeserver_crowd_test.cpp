// The store server's connections under a crowd: idle and slow peers that
// cannot hold up a real request, the budget of connections and the cap per
// address (a real request takes an idle connection's place or is answered 503
// with Retry-After), a desktop session's limit of 1,024 open files with storms
// of real requests past the budget and past the last descriptor, and a stop
// within five seconds with 3,000 connections held and a statement under way.
#include <testsupport/storeserver/storeserver_crowd.h>

#include <testsupport/childtest.h>

#include <exchange/storeserver/StoreConnectionRooms.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <future>
#include <iostream>

namespace {

using namespace std::chrono_literals;

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

// What the program prints once no descriptor is left to it, and once they are given back.
const QByteArray NoneLeft = QByteArrayLiteral("NONE-LEFT:");
const QByteArray GivenBack = QByteArrayLiteral("GIVEN-BACK:");

// Serves the main thread's events until the standard input closes; each line
// read before runs onLine on the main thread.
void ServeUntilInputCloses(const std::function<void()> &onLine = {})
{
    std::atomic<bool> inputClosed { false };
    std::thread reader([&] {
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
            if (byte == '\n' && onLine)
                QMetaObject::invokeMethod(QCoreApplication::instance(), onLine, Qt::QueuedConnection);
        }
        inputClosed = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!inputClosed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    reader.join();
}

void LimitOpenFilesTo1024()
{
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

} // namespace

class StoreServerCrowdTest : public StoreServerTest
{
protected:
    void SetUp() override
    {
        StoreServerTest::SetUp();
        listDevice(QStringLiteral("HH-1"));
    }

    // Store documents whose rows this test's transaction holds: a PUT of one
    // waits for the lock as long as the test keeps it.
    std::vector<int> holdDocuments(int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            DataMod->ExecSQL(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, "
                                            "SD_TYPE, WH_ID, USER_ID) VALUES (GEN_ID(STORE_DOC_SEQ, 1), 'A', "
                                            "CURRENT_DATE, CURRENT_TIME, 0, 7, 1, 1)"),
                             true);
            if (!DataMod->IBTransaction.isActive())
                DataMod->IBTransaction.start();
            ids.push_back(
                fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT MAX(SD_ID) FROM STORE_DOC")).toInt());
        }
        for (const int id : ids)
            DataMod->ExecSQL(QStringLiteral("UPDATE STORE_DOC SET SD_NAME = 'held' WHERE SD_ID = %1").arg(id), false);
        return ids;
    }
    void releaseDocument()
    {
        DataMod->IBTransaction.rollback();
        DataMod->IBTransaction.start();
    }
    // A PUT of the document; a padded body of at least the given size.
    static std::string putRequest(int document, std::size_t size = 0)
    {
        std::string body = "{\"sd_name\":\"x\"}";
        if (body.size() < size)
            body = "{\"sd_name\":\"x\",\"pad\":\"" + std::string(size, 'x') + "\"}";
        return StoreRequestHead("PUT", "documents?docid=" + std::to_string(document),
                                "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
                                    + "\r\n" + StoreCredentialsLine())
            + body;
    }
    // Waits until the server has counted so many requests (they are at work).
    bool waitForRequests(quint32 count)
    {
        const QDeadlineTimer deadline(10s);
        while (server->RequestCount() < count && !deadline.hasExpired())
            std::this_thread::sleep_for(10ms);
        return server->RequestCount() >= count;
    }
};

TEST_F(StoreServerCrowdTest, AThousandIdleAndSlowPeersWithinTheBudgetDoNotHoldUpARealRequest)
{
    ASSERT_TRUE(AllowDescriptors(4096));
    // No peer reaches the deadline while the test runs; the workers are fewer than the peers.
    startServer([](TStoreServerSettings &settings) {
        settings.HeadDeadline = 30s;
        settings.Workers = 4;
        settings.MaxConnections = 2000;
    });
    const int port = server->Port();
    // 500 silent before TLS, 250 silent after it, 250 sending a request head a
    // byte every 2 s; ten from each of a hundred addresses.
    TPeerCrowd silent = ConnectCrowd(port, 500, false, 0, 10);
    TPeerCrowd quiet = ConnectCrowd(port, 250, true, 50, 10);
    TPeerCrowd slow = ConnectCrowd(port, 250, true, 75, 10);
    // A handshake slower than a peer waits (a loaded machine) leaves that peer out.
    ASSERT_LE(silent.Failed + quiet.Failed + slow.Failed, 10);
    TDrippingPeers dripping(std::move(slow.Peers), 2s);

    const auto started = std::chrono::steady_clock::now();
    const TClientAnswer answer = fetch(authorised("GET", "users"));
    const auto took = Since(started);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_LT(took, 1s) << "answered in " << took.count() << " ms";
    std::printf("[ figures  ] a real request among 1,000 idle and slow peers answered in %lld ms\n",
                static_cast<long long>(took.count()));

    // Answered while every peer is still held: none was dropped to make room.
    dripping.Stop();
    EXPECT_EQ(dripping.Closed(), 0u);
    size_t open = 0;
    for (const auto &peer : silent.Peers)
        open += peer->IsOpen();
    for (const auto &peer : quiet.Peers)
        open += peer->IsOpen();
    EXPECT_EQ(open, silent.Peers.size() + quiet.Peers.size());
}

// Past the server's budget or its address's cap a real request takes the
// place of the oldest idle connection of that scope; a newcomer that sends no
// request, or a real request when every connection is at work, is answered
// 503 with Retry-After instead of being reset.
struct LimitCase
{
    const char *what;
    int maxConnections;
    int perAddress;
    // Every connection of the case comes from 127.0.0.9, else each from an address of its own.
    bool oneAddress;
    // Whether another address is served while the scope is full and at work.
    bool othersServed;
};

void PrintTo(const LimitCase &c, std::ostream *out)
{
    *out << c.what;
}

class StoreServerLimitTest : public StoreServerCrowdTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(StoreServerLimitTest, ARealRequestTakesAnIdlePlaceOrIsAnswered503)
{
    const LimitCase &c = GetParam();
    startServer([&](TStoreServerSettings &settings) {
        settings.HeadDeadline = 30s;
        settings.MaxConnections = c.maxConnections;
        settings.ConnectionsPerAddress = c.perAddress;
    });
    const int port = server->Port();
    const auto from = [&](int i) { return c.oneAddress ? std::string("127.0.0.9") : LoopbackAddress(800 + i); };

    // Three idle connections fill the room.
    std::vector<std::unique_ptr<TRawTlsPeer>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(idle.back()->Connect(port, true, from(i).c_str())) << i;
    }

    // A newcomer that says nothing is told, once it has had its chance, to come back later.
    {
        TRawTlsPeer newcomer;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(newcomer.Connect(port, true, from(3).c_str()));
        const std::string answer = newcomer.ReadUntilClosed(6s);
        const auto took = Since(started);
        EXPECT_TRUE(IsRefusal(answer)) << answer;
        EXPECT_FALSE(newcomer.IsOpen());
        EXPECT_GE(took, 1500ms);
        EXPECT_LT(took, 4s);
        std::printf("[ figures  ] %s: a silent newcomer answered \"%s\" after %lld ms\n", c.what,
                    StatusLine(answer).c_str(), static_cast<long long>(took.count()));
    }
    for (const auto &peer : idle)
        EXPECT_TRUE(peer->IsOpen());

    // A real request takes the place of the oldest idle connection.
    EXPECT_EQ(StatusLine(Ask(port, from(4), UsersRequest())), "HTTP/1.1 200 OK");
    EXPECT_FALSE(idle[0]->IsOpen());
    EXPECT_TRUE(idle[1]->IsOpen());
    EXPECT_TRUE(idle[2]->IsOpen());
    idle.clear();

    // With every connection at work (their statements wait for a row this test
    // holds) there is no idle one to close: a real request asks for a place a
    // second, then is told to come back.
    const std::vector<int> documents = holdDocuments(3);
    const quint32 counted = server->RequestCount();
    std::vector<std::unique_ptr<TRawTlsPeer>> working;
    for (int i = 0; i < 3; ++i) {
        working.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(working.back()->Connect(port, true, from(i).c_str())) << i;
        ASSERT_TRUE(working.back()->Send(putRequest(documents[size_t(i)])));
    }
    ASSERT_TRUE(waitForRequests(counted + 3));
    const auto asked = std::chrono::steady_clock::now();
    const std::string refused = Ask(port, from(5), UsersRequest());
    const auto took = Since(asked);
    EXPECT_TRUE(IsRefusal(refused)) << refused;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
    std::printf("[ figures  ] %s: a real request with all at work answered \"%s\" in %lld ms\n", c.what,
                StatusLine(refused).c_str(), static_cast<long long>(took.count()));
    // So is one whose body is still coming, and the close that follows resets nothing.
    {
        TRawTlsPeer sending;
        ASSERT_TRUE(sending.Connect(port, true, from(6).c_str()));
        sending.Send(putRequest(documents[0], 2 << 20));
        const std::string answer = sending.ReadUntilClosed(5s);
        EXPECT_TRUE(IsRefusal(answer)) << answer;
        EXPECT_FALSE(sending.WasReset());
    }
    const std::string other = Ask(port, "127.0.0.10", UsersRequest());
    if (c.othersServed)
        EXPECT_EQ(StatusLine(other), "HTTP/1.1 200 OK") << other;
    else
        EXPECT_TRUE(IsRefusal(other)) << other;

    // The work ends and is answered.
    releaseDocument();
    for (const auto &peer : working)
        EXPECT_EQ(StatusLine(peer->ReadUntilClosed(5s)), "HTTP/1.1 200 OK");
}

INSTANTIATE_TEST_SUITE_P(Scopes, StoreServerLimitTest,
                         ::testing::Values(LimitCase { "the server's budget", 3, 16, false, false },
                                           LimitCase { "one address's cap", 512, 3, true, true }),
                         [](const ::testing::TestParamInfo<LimitCase> &info) {
                             return std::string(info.param.oneAddress ? "OneAddress" : "Server");
                         });

// The server as a desktop session runs it, with 1,024 open files at most, in a
// process of its own: prints its port and budget and serves until its standard
// input closes.
TEST_F(StoreServerCrowdTest, DISABLED_ServesWithADesktopLimitOfOpenFiles)
{
    LimitOpenFilesTo1024();
    // A shop's handhelds, each with an id of its own (HH-1 is listed already).
    for (int device = 2; device <= ShopHandhelds; ++device)
        listDevice(QStringLiteral("HH-%1").arg(device));
    // The budget is reckoned with the limit in force when the server starts.
    startServer();
    std::cout << DesktopServerReady.constData() << server->Port() << ' ' << server->ConnectionBudget() << std::endl;
    ServeUntilInputCloses();
}

// As above, but every descriptor the process may still open is taken, as by
// files opened elsewhere in the program, until a line on the standard input
// gives them back.
TEST_F(StoreServerCrowdTest, DISABLED_ServesWithNoDescriptorLeft)
{
    LimitOpenFilesTo1024();
    startServer();
    std::vector<int> taken;
    const auto giveBack = [&] {
        for (const int fd : taken)
            ::close(fd);
        taken.clear();
        std::cout << GivenBack.constData() << std::endl;
    };
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    std::cout << NoneLeft.constData() << server->Port() << ' ' << taken.size() << std::endl;
    ServeUntilInputCloses(giveBack);
}

TEST(StoreServerDesktopLimit, ACrowdOfIdleAndSlowPeersDoesNotHoldUpARealRequest)
{
    // The crowd lives in this process, the server in the other one.
    if (!AllowDescriptors(4096))
        GTEST_SKIP() << "this machine lets a process open fewer than 4,096 files";
    QProcess program;
    QByteArray output;
    const auto [port, budget] = StartDesktopServer(program, output);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(program.processId());
    const auto openFiles = [&] {
        return QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    const auto residentKiB = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0LL;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0LL;
    };
    const qsizetype before = openFiles();
    const long long residentBefore = residentKiB();

    // 1,000 peers sending a request's head a byte a second after TLS, then
    // 1,000 silent before TLS; ten from each of 200 addresses.
    TPeerCrowd slow = ConnectCrowd(port, 1000, true, 0, 10);
    TPeerCrowd silent = ConnectCrowd(port, 1000, false, 100, 10);
    TDrippingPeers dripping(std::move(slow.Peers), 1s);
    // A peer that has spoken keeps its place until its head's patience is up; a
    // real request that comes sooner is told to come back later. On a fast machine
    // the whole crowd is in within that time, so the request comes once it is up.
    std::this_thread::sleep_for(TStoreConnectionRooms::Limits().Patience + 200ms);
    const qsizetype during = openFiles();
    const long long residentDuring = residentKiB();

    // The request waits in the listener's queue behind the silent crowd still
    // there: the server takes the crowd as fast as it comes, each newcomer
    // without asking about every silent connection it holds. How long that
    // takes is a figure of the machine's load, not a check.
    const auto asked = std::chrono::steady_clock::now();
    TRawTlsPeer asking;
    std::string answer;
    if (asking.Connect(port, true, "127.0.0.1", 30s) && asking.Send(UsersRequest()))
        answer = asking.ReadUntilClosed(30s);
    const auto took = Since(asked);
    dripping.Stop();
    const size_t slowClosed = dripping.Closed();
    size_t silentOpen = 0;
    for (const auto &peer : silent.Peers)
        silentOpen += peer->IsOpen();
    program.closeWriteChannel();
    const bool ended = program.waitForFinished(30000);
    output += program.readAll();

    std::printf("[ figures  ] at 1,024 open files (budget %d): a real request answered in %lld ms; the server's "
                "process held %lld descriptors (%lld before the crowd) and %lld KiB (%lld before); %zu of %zu slow "
                "peers and %zu of %zu silent ones let go, %d + %d not taken\n",
                budget, static_cast<long long>(took.count()), static_cast<long long>(during),
                static_cast<long long>(before), residentDuring, residentBefore, slowClosed, dripping.Peers().size(),
                silent.Peers.size() - silentOpen, silent.Peers.size(), slow.Failed, silent.Failed);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << answer;
    // The connections take at most half of what the process may open; a few
    // more are the program's own or a connection being accepted in its place.
    EXPECT_LE(during - before, 512 + 8);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

// Storms of real requests past the budget of a desktop session (1,024 open
// files: 448 held and 56 waiting): every request is answered, none reset or
// closed unanswered; what the server cannot take now is answered 503 with
// Retry-After (a body past the limit 413), and clients that wait as told are
// all served. The suite sends bodies of 64 KiB to a server that takes 64 KiB;
// HESTOVA_STORE_FULL_STORMS sends 1 MiB to the server as it is set up.
struct StormCase
{
    const char *what;
    int clients;
    // Whether each client PUTs a body as large as the server takes (a GET
    // without one otherwise); every eighth sends one byte more.
    bool bodies;
    // Clients from one address (behind one NAT), else ten from each address.
    bool oneAddress;
    // Each client served asks again at once, until served so many times.
    int rounds = 1;
    // Each client is held back by its machine up to this long between its
    // connection and its greeting (as by a loaded machine), at each attempt.
    std::chrono::milliseconds heldBack {0};
    // Run only with HESTOVA_STORE_FULL_STORMS.
    bool full = false;
};

void PrintTo(const StormCase &c, std::ostream *out)
{
    *out << c.what;
}

class StoreServerStormTest : public ::testing::TestWithParam<StormCase>
{
};

TEST_P(StoreServerStormTest, EveryRequestIsAnsweredAndThoseToldToWaitAreServed)
{
    const StormCase &c = GetParam();
    if (!AllowDescriptors(4096))
        GTEST_SKIP() << "this machine lets a process open fewer than 4,096 files";
    const bool full = qEnvironmentVariableIsSet("HESTOVA_STORE_FULL_STORMS");
    if (c.full && !full)
        GTEST_SKIP() << "HESTOVA_STORE_FULL_STORMS runs the storms of clients held back";
    const std::size_t bodySize = !c.bodies ? 0 : full ? 1024 * 1024 : 64 * 1024;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (c.bodies)
        environment.insert(QStringLiteral("HESTOVA_STORE_MAX_BODY_KB"), QString::number(bodySize / 1024));
    QProcess program;
    QByteArray output;
    const auto [port, budget] = StartDesktopServer(program, output, environment);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();
    ASSERT_LT(budget, c.clients);

    const auto put = [](std::size_t size) {
        // A document no one has: the statement changes nothing and answers 200.
        std::string body = "{\"sd_name\":\"A\",\"pad\":\"";
        body += std::string(size - body.size() - 2, 'x') + "\"}";
        return std::make_shared<const std::string>(
            StoreRequestHead("PUT", "documents?docid=999999",
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"
                                 + StoreCredentialsLine())
            + body);
    };
    const auto request = !c.bodies ? std::make_shared<const std::string>(UsersRequest()) : put(bodySize);
    const auto tooLarge = !c.bodies ? request : put(bodySize + 1);
    std::vector<TStormClient> clients;
    for (int i = 0; i < c.clients; ++i)
        clients.push_back({ LoopbackAddress(c.oneAddress ? 0 : i / 10), i % 8 == 7 ? tooLarge : request,
                            c.heldBack * (i % 7) / 6 });
    // A client held back silent past the quiet time may be taken for a silent
    // peer and cut off when the server is full: that is counted apart.
    const TStormResult storm = RunStorm(port, clients, 6, TStoreConnectionRooms::Limits().QuietTime, c.rounds);
    program.closeWriteChannel();
    const bool ended = program.waitForFinished(30000);
    output += program.readAll();

    std::printf("[ figures  ] %s%s against a budget of %d: first answers: %s; in all: %s; %d of %d served in %lld "
                "ms\n",
                c.what, !c.bodies ? "" : full ? " of 1 MiB" : " of 64 KiB", budget, storm.First.Text().c_str(),
                storm.All.Text().c_str(), storm.Served, c.clients, static_cast<long long>(storm.Took.count()));
    EXPECT_EQ(storm.All.Resets, 0);
    EXPECT_EQ(storm.All.Unanswered, 0);
    EXPECT_EQ(storm.All.TimedOut, 0);
    EXPECT_EQ(storm.All.WithoutRetryAfter, 0);
    EXPECT_EQ(storm.Served, c.clients);
    std::map<int, int> finals = storm.All.Statuses;
    finals.erase(503);
    const int refusedBodies = !c.bodies ? 0 : c.clients / 8;
    std::map<int, int> expected { { 200, (c.clients - refusedBodies) * c.rounds } };
    if (refusedBodies > 0)
        expected[413] = refusedBodies;
    EXPECT_EQ(finals, expected);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Storms, StoreServerStormTest,
                         ::testing::Values(StormCase { "600 clients at once", 600, false, false },
                                           StormCase { "600 clients at once from one address", 600, false, true },
                                           StormCase { "480 clients sending bodies", 480, true, false },
                                           StormCase { "600 clients asking again at once", 600, false, false, 4 },
                                           StormCase { "600 clients held back up to 300 ms before their greetings",
                                                       600, false, false, 4, 300ms, true }),
                         [](const ::testing::TestParamInfo<StormCase> &info) {
                             return std::string(info.param.heldBack.count() > 0 ? "HeldBack"
                                                    : info.param.rounds > 1 ? "AskingAgain"
                                                    : info.param.bodies ? "Bodies"
                                                    : info.param.oneAddress ? "OneAddress"
                                                                            : "Requests");
                         });

// Past the last descriptor the process may open the listener cannot take a
// connection: one is taken on a descriptor kept spare, answered 503 with
// Retry-After over TLS and closed, and the spare is kept again for the next,
// also when the next is already waiting as the one before is closed.
TEST(StoreServerDesktopLimit, PastTheLastDescriptorARequestIsAnswered503)
{
    QProcess program;
    QByteArray output;
    const auto [port, taken] = StartChildServer(program, "StoreServerCrowdTest.DISABLED_ServesWithNoDescriptorLeft", NoneLeft, output);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();
    for (int i = 0; i < 2; ++i) {
        TRawTlsPeer peer;
        ASSERT_TRUE(peer.Connect(port)) << i;
        ASSERT_TRUE(peer.Send(UsersRequest())) << i;
        const std::string answer = peer.ReadUntilClosed(5s);
        EXPECT_TRUE(IsRefusal(answer)) << i << ": " << answer;
        EXPECT_FALSE(peer.WasReset()) << i;
    }
    // Several at once: while one is answered on the spare descriptor the others
    // wait in the listener's queue, and each in its turn is taken on the spare
    // too, not on the descriptor the one before gave back.
    constexpr int atOnce = 6;
    std::vector<std::string> answers(atOnce);
    std::vector<int> resets(atOnce);
    {
        std::vector<std::thread> peers;
        for (int i = 0; i < atOnce; ++i)
            peers.emplace_back([&, i] {
                TRawTlsPeer peer;
                if (peer.Connect(port, true, "127.0.0.1", 30s) && peer.Send(UsersRequest()))
                    answers[size_t(i)] = peer.ReadUntilClosed(30s);
                resets[size_t(i)] = peer.WasReset();
            });
        for (auto &peer : peers)
            peer.join();
    }
    for (int i = 0; i < atOnce; ++i) {
        EXPECT_TRUE(IsRefusal(answers[size_t(i)])) << "at once " << i << ": " << answers[size_t(i)];
        EXPECT_FALSE(resets[size_t(i)]) << "at once " << i;
    }
    // With descriptors again, requests are served.
    program.write("\n");
    QByteArray rest;
    ASSERT_TRUE(ReadMarkedLine(program, GivenBack, QDeadlineTimer(std::chrono::seconds(30)), output, rest));
    EXPECT_EQ(StatusLine(Ask(port, "127.0.0.1", UsersRequest())), "HTTP/1.1 200 OK");
    std::printf("[ figures  ] with all %d free descriptors taken, two requests one after the other and %d at once answered 503 with Retry-After\n",
                taken, atOnce);
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(30000)) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

TEST_F(StoreServerCrowdTest, TheServerStopsWithinFiveSecondsWith3000ConnectionsHeld)
{
    // The peers and the server's connections live in this one process.
    if (!AllowDescriptors(8192))
        GTEST_SKIP() << "this machine lets a process open fewer than 8,192 files";
    startServer([](TStoreServerSettings &settings) {
        settings.HeadDeadline = 60s;
        settings.MaxConnections = 4000;
    });
    const int port = server->Port();
    // A request at work: its statement waits for a row this test holds.
    const std::vector<int> documents = holdDocuments(1);
    TRawTlsPeer working;
    ASSERT_TRUE(working.Connect(port));
    ASSERT_TRUE(working.Send(putRequest(documents.front())));
    ASSERT_TRUE(waitForRequests(1));
    // 2,500 silent before TLS, 250 silent after it, 250 sending a request's
    // head a byte every half second; ten from each of 300 addresses. (On a
    // loaded machine a handshake may take longer than a peer waits: a few such
    // peers are left out of the checks.)
    TPeerCrowd before = ConnectCrowd(port, 2500, false, 0, 10);
    TPeerCrowd after = ConnectCrowd(port, 250, true, 250, 10);
    TPeerCrowd slow = ConnectCrowd(port, 250, true, 275, 10);
    const int notTaken = before.Failed + after.Failed + slow.Failed;
    ASSERT_LE(notTaken, 30);
    const size_t slowCount = slow.Peers.size();
    TDrippingPeers dripping(std::move(slow.Peers), 500ms);
    std::this_thread::sleep_for(500ms);

    const auto started = std::chrono::steady_clock::now();
    auto stopped = std::async(std::launch::async, [this] { server->StopServer(); });
    const bool ready = stopped.wait_for(5s) == std::future_status::ready;
    const auto took = Since(started);
    releaseDocument();
    stopped.wait();
    ASSERT_TRUE(ready) << "the server does not stop within 5 s";
    std::printf("[ figures  ] stopped in %lld ms with 3,000 connections held (%d of them not yet through TLS "
                "on the peer's side) and a statement under way\n",
                static_cast<long long>(took.count()), notTaken);

    // The statement was cancelled after its grace and its request answered;
    // every peer was let go, and nobody is answered any more.
    EXPECT_EQ(StatusLine(working.ReadUntilClosed(1s)), "HTTP/1.1 500 Internal Server Error");
    dripping.Stop();
    EXPECT_EQ(dripping.Closed(), slowCount);
    size_t open = 0;
    for (const auto &peer : before.Peers)
        open += peer->IsOpen();
    for (const auto &peer : after.Peers)
        open += peer->IsOpen();
    EXPECT_EQ(open, 0u);
    TRawTlsPeer late;
    EXPECT_FALSE(late.Connect(port));
}
