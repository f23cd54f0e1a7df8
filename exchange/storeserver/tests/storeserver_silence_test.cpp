// A client that its own busy machine holds back between its connection and its
// TLS greeting is cut only for a client that has spoken: when every place is
// taken, a newcomer that is silent too comes in past the budget and waits to
// show it speaks, rather than cut the one before it. Every client held back
// then gets through its handshake and is answered (200, or 503 with
// Retry-After where no place could be had).
#include <testsupport/storeserver/storeserver_crowd.h>

#include <map>
#include <mutex>

using namespace std::chrono_literals;

TEST_F(StoreServerTest, ClientsHeldBackBeforeTheirGreetingAreCutOnlyForOnesThatSpeak)
{
    listDevice(QStringLiteral("HH-1"));
    // 8 held sessions, 8 waiting and 8 at the gate: 24 places.
    startServer([](TStoreServerSettings &settings) { settings.MaxConnections = 8; });
    const int port = server->Port();
    std::vector<std::unique_ptr<TRawTlsPeer>> heldBack;
    for (int i = 0; i < 24; ++i) {
        heldBack.push_back(std::make_unique<TRawTlsPeer>());
        ASSERT_TRUE(heldBack.back()->Connect(port, false, LoopbackAddress(600 + i % 6).c_str())) << i;
    }
    // Every place is taken by clients silent past the quiet time; more come, silent too.
    std::this_thread::sleep_for(300ms);
    std::vector<std::unique_ptr<TRawTlsPeer>> newcomers;
    for (int i = 0; i < 4; ++i) {
        newcomers.push_back(std::make_unique<TRawTlsPeer>());
        newcomers.back()->Connect(port, false, LoopbackAddress(610).c_str());
    }
    std::this_thread::sleep_for(200ms);
    // Those held back speak at last.
    std::mutex mutex;
    std::map<std::string, int> outcomes;
    std::vector<std::thread> threads;
    for (auto &client : heldBack)
        threads.emplace_back([&, peer = client.get()] {
            const std::string outcome = HandshakeAndAsk(*peer);
            const std::lock_guard lock(mutex);
            ++outcomes[outcome];
        });
    for (std::thread &thread : threads)
        thread.join();
    std::string text;
    for (const auto &[outcome, count] : outcomes)
        text += std::to_string(count) + " " + outcome + ", ";
    std::map<std::string, int> cut = outcomes;
    cut.erase("200");
    cut.erase("503 with Retry-After");
    EXPECT_TRUE(cut.empty()) << text;
    EXPECT_GT(outcomes["200"], 0) << text;
}
