// What a few addresses can do to the store server, with real peers over
// loopback: crowds that drip their TLS greetings a byte at a time or send them
// whole and stall the handshake, reconnecting as soon as they are let go, from
// four to eight addresses, while a listed handheld asks; and a server that is
// itself held up in the middle of its clients' handshakes. The listed handheld
// is served whatever the crowd, while the crowd keeps more connections open than
// the server has places (how soon, within a second, is the benchmark's, since a
// loaded machine stretches it; the tests print it as a figure), and no client
// that speaks in time is cut off because the server was slow.
// HESTOVA_STORE_FULL_STORMS=1 runs the crowds at the sizes a site may meet (up
// to 5,000 peers) as a desktop session runs the server, and prints their figures.
#include <testsupport/storeserver/storeserver_crowd.h>

#include <core/db/fbquery.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;

std::chrono::milliseconds ElapsedSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

std::vector<std::string> Addresses(int count, int first)
{
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i)
        addresses.push_back(LoopbackAddress(first + i));
    return addresses;
}

// What the handheld got: how many of its requests were answered 200 (and of
// them within a second), the slowest, and the fewest connections the crowd held
// open as the answers came.
struct HandheldAnswers
{
    int Asked = 0;
    int Served = 0;
    int WithinASecond = 0;
    int FewestOpen = 0;
    std::chrono::milliseconds Slowest {0};
    std::string Text() const
    {
        return std::to_string(Served) + " of " + std::to_string(Asked) + " answered (" + std::to_string(WithinASecond)
            + " within 1 s), the slowest in " + std::to_string(Slowest.count()) + " ms, the crowd holding "
            + std::to_string(FewestOpen) + " connections open at least as they were answered";
    }
};

// The handheld asks count times, a quarter of a second apart, beside the crowd.
template <typename AskOnce> HandheldAnswers AskRepeatedly(int count, const TGreetingCrowd &crowd, AskOnce askOnce)
{
    HandheldAnswers answers;
    answers.FewestOpen = crowd.Open();
    for (int i = 0; i < count; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        const bool served = askOnce();
        answers.FewestOpen = std::min(answers.FewestOpen, crowd.Open());
        const auto took = ElapsedSince(asked);
        ++answers.Asked;
        answers.Served += served;
        answers.WithinASecond += served && took < 1s;
        answers.Slowest = std::max(answers.Slowest, took);
        std::this_thread::sleep_for(250ms);
    }
    return answers;
}


struct CrowdCase
{
    const char *what;
    int peers;
    int addresses;
    // A byte of the greeting each interval; zero: the whole greeting, then a stall.
    std::chrono::milliseconds interval;
};

void PrintTo(const CrowdCase &c, std::ostream *out)
{
    *out << c.what;
}

std::string CaseName(const CrowdCase &c)
{
    return std::string(c.interval.count() == 0 ? "Stalling" : "Dripping") + std::to_string(c.peers) + "From"
        + std::to_string(c.addresses);
}

// In the test's own process, with a small budget (32 held, 48 places in all),
// so that a crowd of a few hundred peers from four addresses keeps every place
// wanted.
class StoreServerFewAddressesTest : public StoreServerTest, public ::testing::WithParamInterface<CrowdCase>
{
};

TEST_P(StoreServerFewAddressesTest, AListedHandheldIsServedWhileTheCrowdPresses)
{
    const CrowdCase &c = GetParam();
    listDevice(QStringLiteral("HH-1"));
    startServer([](TStoreServerSettings &settings) { settings.MaxConnections = 32; });
    TGreetingCrowd crowd(server->Port(), c.peers, Addresses(c.addresses, 400), c.interval);
    // Every place is taken, and a stalled handshake has had its patience.
    std::this_thread::sleep_for(2500ms);
    const HandheldAnswers answers
        = AskRepeatedly(6, crowd, [&] { return fetch(authorised("GET", "users")).Status == 200; });
    crowd.Stop();
    std::printf("[ figures  ] %s against 48 places: the handheld %s; %d connections of the crowd, %d let go\n", c.what,
                answers.Text().c_str(), crowd.Connections(), crowd.LetGo());
    EXPECT_EQ(answers.Served, answers.Asked) << answers.Text();
    // Served while the crowd kept more connections open than the server has places.
    EXPECT_GT(answers.FewestOpen, 48) << answers.Text();
}

INSTANTIATE_TEST_SUITE_P(Crowds, StoreServerFewAddressesTest,
                         ::testing::Values(CrowdCase {"192 peers from 4 addresses dripping greetings", 192, 4, 90ms},
                                           CrowdCase {"192 peers from 4 addresses stalling handshakes", 192, 4, 0ms}),
                         [](const ::testing::TestParamInfo<CrowdCase> &info) { return CaseName(info.param); });

// The same as a desktop session runs the server (1,024 open files, 384 held
// sessions and 512 places in all) in a process of its own.
class StoreServerDesktopCrowdTest : public ::testing::TestWithParam<CrowdCase>
{
};

TEST_P(StoreServerDesktopCrowdTest, AListedHandheldIsServedWhileTheCrowdPresses)
{
    const CrowdCase &c = GetParam();
    const bool full = qEnvironmentVariableIsSet("HESTOVA_STORE_FULL_STORMS");
    if (c.peers > 512 && !full)
        GTEST_SKIP() << "HESTOVA_STORE_FULL_STORMS runs the crowds of more than 512 peers";
    if (!AllowDescriptors(static_cast<std::size_t>(c.peers) + 1024))
        GTEST_SKIP() << "this machine lets a process open too few files for the crowd";
    QProcess program;
    QByteArray output;
    const auto [port, budget] = StartDesktopServer(program, output);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();
    TGreetingCrowd crowd(port, c.peers, Addresses(c.addresses, 400), c.interval);
    std::this_thread::sleep_for(2500ms);
    const HandheldAnswers answers = AskRepeatedly(full ? 20 : 6, crowd, [&] {
        return StatusLine(Ask(port, "127.0.0.1", UsersRequest(), HungServer)) == "HTTP/1.1 200 OK";
    });
    crowd.Stop();
    program.closeWriteChannel();
    const bool ended = program.waitForFinished(30000);
    output += program.readAll();
    std::printf("[ figures  ] at 1,024 open files (budget %d): %s: the handheld %s; %d connections of the crowd, %d "
                "let go\n",
                budget, c.what, answers.Text().c_str(), crowd.Connections(), crowd.LetGo());
    EXPECT_EQ(answers.Served, answers.Asked) << answers.Text();
    // Served while the crowd kept more connections open than the server has
    // places (512 at 1,024 open files, for the crowds larger than that).
    if (c.peers > 512) {
        EXPECT_GT(answers.FewestOpen, 512) << answers.Text();
    }
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, StoreServerDesktopCrowdTest,
    ::testing::Values(CrowdCase {"512 peers from 4 addresses dripping greetings", 512, 4, 90ms},
                      CrowdCase {"256 peers from 8 addresses dripping greetings", 256, 8, 90ms},
                      CrowdCase {"1,024 peers from 4 addresses stalling handshakes", 1024, 4, 0ms},
                      CrowdCase {"5,000 peers from 4 addresses dripping greetings", 5000, 4, 90ms},
                      CrowdCase {"5,000 peers from 1 address dripping greetings", 5000, 1, 90ms},
                      CrowdCase {"5,000 peers from 8 addresses stalling handshakes", 5000, 8, 0ms}),
    [](const ::testing::TestParamInfo<CrowdCase> &info) { return CaseName(info.param); });

// The server is held up (stopped, as by a machine too busy to run it) for two
// and a half seconds just after it took its clients' connections, while their
// greetings come in; 40 clients from four addresses against 24 places. When it
// goes on, every client gets through its handshake and is answered (200, or 503
// with Retry-After where no place could be had): none is cut off for the time
// the server itself took.
TEST(StoreServerDesktopLimit, NoHandshakeIsCutBecauseTheServerItselfWasSlow)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HESTOVA_STORE_CONNECTIONS"), QStringLiteral("8"));
    QProcess program;
    QByteArray output;
    const auto [port, budget] = StartDesktopServer(program, output, environment);
    ASSERT_GT(port, 0) << "the server did not start:\n" << output.toStdString();
    const pid_t server = static_cast<pid_t>(program.processId());

    constexpr int Clients = 40;
    std::vector<std::unique_ptr<TRawTlsPeer>> clients;
    for (int i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(clients.back()->Connect(port, false, LoopbackAddress(500 + i % 4).c_str())) << i;
    }
    // The server has taken what it has room for; then it stops.
    std::this_thread::sleep_for(30ms);
    ::kill(server, SIGSTOP);
    std::mutex mutex;
    std::map<std::string, int> outcomes;
    std::vector<std::thread> threads;
    for (auto &client : clients)
        threads.emplace_back([&, peer = client.get()] {
            const std::string outcome = HandshakeAndAsk(*peer);
            const std::lock_guard lock(mutex);
            ++outcomes[outcome];
        });
    std::this_thread::sleep_for(2500ms);
    ::kill(server, SIGCONT);
    for (std::thread &thread : threads)
        thread.join();
    program.closeWriteChannel();
    const bool ended = program.waitForFinished(30000);
    output += program.readAll();

    std::string text;
    for (const auto &[outcome, count] : outcomes)
        text += std::to_string(count) + " " + outcome + ", ";
    std::printf("[ figures  ] %d clients, the server held up 2.5 s in their handshakes (%d held sessions): %s\n",
                Clients, budget, text.c_str());
    std::map<std::string, int> answered = outcomes;
    answered.erase("200");
    answered.erase("503 with Retry-After");
    EXPECT_TRUE(answered.empty()) << text << "\n" << output.toStdString();
    EXPECT_GT(outcomes["200"], 0) << text;
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

} // namespace
