// A shop whose handhelds reach the store server from one address (a NAT, a VPN,
// a proxy, the server at another site), with another machine on that address
// that holds TLS sessions and says nothing, or sends its heads late, also more
// of them than the server has places and coming back as soon as it is let go:
// the listed handhelds, each resuming its TLS session as its library does, are
// served all the same, while that crowd holds more sessions than the address's
// share, as a desktop session runs the server (1,024 open files) in a process
// of its own. How soon (a listed device within a second) is the benchmark's
// (BM_StoreServerHandheldAmongACrowd), since a loaded machine stretches it; the
// tests print the times as figures. HESTOVA_STORE_FULL_STORMS=1 runs 40
// handhelds and 500 peers.
#include <testsupport/storeserver/storeserver_crowd.h>

#include <core/data/DataMod.h>

#include <QProcess>

#include <algorithm>
#include <map>
#include <cstdio>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// The shop's address, apart from the other tests' crowds.
const std::string ShopAddress = LoopbackAddress(900);

} // namespace

struct ShopCase
{
    const char *name;
    int peers;
    // Each peer sends its request that long after its handshake; none: never.
    std::optional<std::chrono::milliseconds> headAfter;
    bool full;
    // The peers come from four other addresses, not the shop's.
    bool elsewhere = false;
    // A peer let go connects again at once.
    bool comeBack = true;
    // A peer answered holds its connection for a next request until the server closes it.
    bool keepAlive = false;
};

class StoreServerShopTest : public ::testing::TestWithParam<ShopCase>
{
};

TEST_P(StoreServerShopTest, ListedHandheldsBehindOneAddressAreServedWhileTheCrowdHoldsItsSessions)
{
    const ShopCase &c = GetParam();
    const bool full = qEnvironmentVariableIsSet("HESTOVA_STORE_FULL_STORMS");
    if (c.full && !full)
        GTEST_SKIP() << "HESTOVA_STORE_FULL_STORMS runs the larger crowds";
    if (!AllowDescriptors(static_cast<std::size_t>(c.peers) + 1024))
        GTEST_SKIP() << "this machine lets a process open too few files for the crowd";
    QProcess program;
    QByteArray output;
    const auto [port, budget] = StartDesktopServer(program, output);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();

    // The shop's handhelds, each with a device id of its own, have been served
    // before the other machine comes.
    const int handhelds = full ? ShopHandhelds : 8;
    std::vector<std::unique_ptr<TResumingClient>> clients;
    for (int h = 0; h < handhelds; ++h) {
        clients.push_back(std::make_unique<TResumingClient>());
        ASSERT_EQ(StatusLine(clients.back()->Ask(port, ShopAddress, UsersRequest(h + 1), HungServer)), "HTTP/1.1 200 OK");
    }
    std::vector<std::string> crowdAddresses {ShopAddress};
    if (c.elsewhere)
        crowdAddresses = {LoopbackAddress(910), LoopbackAddress(911), LoopbackAddress(912), LoopbackAddress(913)};
    TSessionCrowd crowd(port, c.peers, crowdAddresses, c.headAfter, c.comeBack, c.keepAlive);
    // The crowd has its sessions and has outlasted the server's patience.
    std::this_thread::sleep_for(2500ms);
    const int asks = full ? 20 : 4;
    // The address's share of held sessions (the program's setting, which the
    // child's server reads too).
    const int share = TStoreServer::ProgramSettings().ConnectionsPerAddress;
    std::mutex mutex;
    int asked = 0;
    int served = 0;
    int withinASecond = 0;
    int resumed = 0;
    int fewestHeld = c.peers;
    std::chrono::milliseconds slowest {0};
    std::vector<std::thread> threads;
    for (int h = 0; h < handhelds; ++h)
        threads.emplace_back([&, h] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250 * h / handhelds));
            TResumingClient &client = *clients[static_cast<size_t>(h)];
            for (int i = 0; i < asks; ++i) {
                const auto began = std::chrono::steady_clock::now();
                const bool ok
                    = StatusLine(client.Ask(port, ShopAddress, UsersRequest(h + 1), HungServer)) == "HTTP/1.1 200 OK";
                // The crowd's sessions as the answer comes.
                const int held = crowd.Sessions();
                const auto took
                    = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
                {
                    const std::lock_guard lock(mutex);
                    ++asked;
                    served += ok;
                    withinASecond += ok && took < 1s;
                    resumed += ok && client.Resumed();
                    fewestHeld = std::min(fewestHeld, held);
                    slowest = std::max(slowest, took);
                }
                std::this_thread::sleep_for(250ms);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    crowd.Stop();
    program.closeWriteChannel();
    const bool ended = program.waitForFinished(30000);
    output += program.readAll();
    std::printf("[ figures  ] at 1,024 open files (budget %d), %d peers %s%s%s (%s): the handhelds served %d of "
                "%d (%d resumed their sessions, %d within 1 s), the slowest in %lld ms, the crowd holding %d sessions "
                "at least as they were answered; %d connections of the crowd, %d handshakes, %d let go\n",
                budget, c.peers, c.elsewhere ? "from four other addresses" : "on the shop's address",
                c.keepAlive ? " keeping their connections alive" : "",
                c.comeBack ? ", coming back at once when let go," : ", not coming back when let go,", c.name, served,
                asked, resumed, withinASecond, static_cast<long long>(slowest.count()), fewestHeld,
                crowd.Connections(), crowd.Handshakes(), crowd.LetGo());
    // Every request served over the session it resumed: known by who it is.
    EXPECT_EQ(served, asked);
    EXPECT_EQ(resumed, asked);
    // Served while the crowd on its address held more sessions than the
    // address's share: its place was kept by who it is, not by where it comes
    // from, and it did not wait for the crowd to go.
    if (c.comeBack && !c.elsewhere) {
        EXPECT_GT(fewestHeld, share);
    }
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Crowds, StoreServerShopTest,
                         ::testing::Values(ShopCase {"Stalling100", 100, std::nullopt, false},
                                           ShopCase {"HeadsLate100", 100, 1900ms, false},
                                           ShopCase {"Stalling500", 500, std::nullopt, true},
                                           ShopCase {"HeadsLate500", 500, 1900ms, true},
                                           ShopCase {"HeadsLate512From4", 512, 1900ms, true, true},
                                           ShopCase {"KeepAlive512From4", 512, std::nullopt, true, true, true, true},
                                           ShopCase {"Holding500", 500, std::nullopt, true, false, false}),
                         [](const ::testing::TestParamInfo<ShopCase> &info) { return std::string(info.param.name); });

// Another machine on a shop's address holds more TLS sessions than the server
// has places and comes back as soon as it is let go, so that the listener's
// queue is always full of it. A listed handheld of the shop is known by the TLS
// session it resumes before its handshake: it is served without waiting for the
// crowd in front of it in the queue to be let in, and while the crowd churns.
// (The crowd's greetings parked at the gate once stopped the listener: the
// handheld waited in its queue while the crowd's sessions turned over one a
// second, 150 to 180 of the crowd let in first on a loaded machine.)
TEST_F(StoreServerTest, AListedHandheldKnownByItsSessionOvertakesACrowdOnItsAddress)
{
    constexpr int Peers = 300;
    if (!AllowDescriptors(Peers + 1024))
        GTEST_SKIP() << "this machine lets a process open too few files for the crowd";
    listDevice(QStringLiteral("HH-1"));
    // 8 held sessions, the waiting room and the gate at their smallest: 24 places.
    startServer([](TStoreServerSettings &settings) { settings.MaxConnections = 8; });
    const int port = server->Port();
    constexpr int Places = 24;
    TResumingClient handheld;
    ASSERT_EQ(StatusLine(handheld.Ask(port, ShopAddress, UsersRequest(), HungServer)), "HTTP/1.1 200 OK");
    TSessionCrowd crowd(port, Peers, {ShopAddress});
    // The crowd has every place, and the rest of it waits in the queue.
    std::this_thread::sleep_for(2500ms);
    int mostLetIn = 0;
    std::chrono::milliseconds slowest {0};
    for (int i = 0; i < 4; ++i) {
        const int before = crowd.Handshakes();
        const auto began = std::chrono::steady_clock::now();
        const std::string answer = handheld.Ask(port, ShopAddress, UsersRequest(), HungServer);
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - began));
        const int letIn = crowd.Handshakes() - before;
        mostLetIn = std::max(mostLetIn, letIn);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << i;
        EXPECT_TRUE(handheld.Resumed()) << i;
        // Not behind the crowd in the queue: of the peers waiting in front of
        // it, fewer than half were let in before it was served.
        EXPECT_LT(letIn, (Peers - Places) / 2) << i << ": " << letIn << " of the crowd let in first";
        std::this_thread::sleep_for(100ms);
    }
    crowd.Stop();
    std::printf("[ figures  ] %d peers against %d places: at most %d of the crowd let in while the handheld asked, "
                "the slowest ask %lld ms; %d connections of the crowd, %d handshakes, %d let go\n",
                Peers, Places, mostLetIn, static_cast<long long>(slowest.count()), crowd.Connections(),
                crowd.Handshakes(), crowd.LetGo());
}

// A session that gives its place up before its head has come (here an idle one
// of the shop's, for a newcomer of the shop when every place is taken) is told
// 503 with Retry-After on its way out: a client that was only slow, and sends
// its request then, reads that answer rather than a reset.
TEST_F(StoreServerTest, ASessionThatGivesWayIsAnswered503)
{
    listDevice(QStringLiteral("HH-1"));
    startServer([](TStoreServerSettings &settings) { settings.MaxConnections = 8; });
    TClientRequest first = authorised("GET", "users");
    first.From = ShopAddress;
    ASSERT_EQ(fetch(first).Status, 200);
    // The shop's held sessions, all idle (their TLS is up and no head comes).
    std::vector<std::unique_ptr<TRawTlsPeer>> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(idle.back()->Connect(server->Port(), true, ShopAddress.c_str())) << i;
    }
    // They have held their places a second and more without a head.
    std::this_thread::sleep_for(1200ms);
    // A newcomer of the shop takes the place of one of them.
    ASSERT_EQ(StatusLine(Ask(server->Port(), ShopAddress, UsersRequest(), 10s)), "HTTP/1.1 200 OK");
    int refused = 0;
    for (size_t i = 0; i < idle.size(); ++i) {
        idle[i]->Send(UsersRequest());
        const std::string answer = idle[i]->ReadUntilClosed(10s);
        EXPECT_FALSE(idle[i]->WasReset()) << i;
        EXPECT_TRUE(IsRefusal(answer) || StatusLine(answer) == "HTTP/1.1 200 OK") << i << ": " << answer;
        refused += IsRefusal(answer);
    }
    EXPECT_GE(refused, 1);
}

// A session that gives its place up while its handshake is under way (a client
// its busy machine held back after its greeting, here for a second and more,
// while a listed handheld of the shop wants the place) finishes its handshake
// and reads 503 with Retry-After when it sends its request, rather than losing
// its connection with nothing to read; the others are served.
TEST_F(StoreServerTest, ASessionThatGivesWayInItsHandshakeIsAnswered503)
{
    listDevice(QStringLiteral("HH-1"));
    startServer([](TStoreServerSettings &settings) { settings.MaxConnections = 8; });
    const int port = server->Port();
    TResumingClient handheld;
    ASSERT_EQ(StatusLine(handheld.Ask(port, ShopAddress, UsersRequest(), HungServer)), "HTTP/1.1 200 OK");
    // Every held session is the shop's, each of a client held back in its handshake.
    std::vector<std::unique_ptr<TRawTlsPeer>> heldBack;
    for (int i = 0; i < 8; ++i) {
        heldBack.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(heldBack.back()->Connect(port, false, ShopAddress.c_str(), HungServer)) << i;
        ASSERT_TRUE(heldBack.back()->Greet()) << i;
    }
    std::this_thread::sleep_for(1200ms);
    // The listed handheld takes the place of one of them.
    ASSERT_EQ(StatusLine(handheld.Ask(port, ShopAddress, UsersRequest(), HungServer)), "HTTP/1.1 200 OK");
    EXPECT_TRUE(handheld.Resumed());
    std::map<std::string, int> outcomes;
    for (const auto &peer : heldBack)
        ++outcomes[HandshakeAndAsk(*peer)];
    std::string text;
    for (const auto &[outcome, count] : outcomes)
        text += std::to_string(count) + " " + outcome + ", ";
    EXPECT_GE(outcomes["503 with Retry-After"], 1) << text;
    std::map<std::string, int> cut = outcomes;
    cut.erase("200");
    cut.erase("503 with Retry-After");
    EXPECT_TRUE(cut.empty()) << text;
}
