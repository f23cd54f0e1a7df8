#include "storeserver_crowd.h"

#include <QByteArray>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <mutex>

using namespace std::chrono_literals;

std::string StoreRequestHead(const std::string &method, const std::string &resource, const std::string &more)
{
    return method + " /api.kestrano/v1/store/" + resource + " HTTP/1.1\r\nHost: localhost\r\ndeviceid: HH-1\r\n" + more
        + "\r\n";
}

std::string StoreCredentialsLine()
{
    return "Authorization: Basic " + QByteArrayLiteral("restuser:Qp8#Lw2&57vbnK6Rzs").toBase64().toStdString()
        + "\r\n";
}

std::string StatusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

bool AllowDescriptors(std::size_t wanted)
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

std::string LoopbackAddress(int n)
{
    // 254 usable last bytes per third byte: 1 .. 254.
    const int third = (n + 1) / 254;
    const int last = (n + 1) % 254 + 1;
    return "127.0." + std::to_string(third) + '.' + std::to_string(last);
}

TPeerCrowd ConnectCrowd(int port, int count, bool handshake, int firstAddress, int perAddress)
{
    TPeerCrowd crowd;
    crowd.Peers.resize(static_cast<size_t>(count));
    std::atomic<int> next { 0 };
    std::atomic<int> failed { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                auto peer = std::make_unique<TRawTlsPeer>();
                const std::string from = LoopbackAddress(firstAddress + i / perAddress);
                if (peer->Connect(port, handshake, from.c_str()))
                    crowd.Peers[static_cast<size_t>(i)] = std::move(peer);
                else
                    ++failed;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    crowd.Peers.erase(std::remove(crowd.Peers.begin(), crowd.Peers.end(), nullptr), crowd.Peers.end());
    crowd.Failed = failed;
    return crowd;
}

TDrippingPeers::TDrippingPeers(std::vector<std::unique_ptr<TRawTlsPeer>> peers, std::chrono::milliseconds interval)
    : m_peers(std::move(peers)), m_closed(m_peers.size(), false)
{
    const std::string head = StoreRequestHead("GET", "users", StoreCredentialsLine());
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

TDrippingPeers::~TDrippingPeers()
{
    Stop();
}

void TDrippingPeers::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

size_t TDrippingPeers::Closed()
{
    size_t closed = 0;
    for (size_t i = 0; i < m_peers.size(); ++i)
        closed += m_closed[i] || (!m_thread.joinable() && !m_peers[i]->IsOpen());
    return closed;
}

std::string TStormAnswers::Text() const
{
    std::string text;
    for (const auto &[status, count] : Statuses)
        text += std::to_string(count) + " answered " + std::to_string(status) + ", ";
    return text + std::to_string(WithoutRetryAfter) + " 503 without Retry-After, " + std::to_string(Resets)
        + " reset, " + std::to_string(CutWhileSilent) + " cut off while held back silent, " + std::to_string(Unanswered) + " closed without an answer, " + std::to_string(TimedOut)
        + " out of time";
}

namespace {

// One attempt: the answer's status (0: none) and the seconds it says to wait.
struct StormAttempt
{
    int Status = 0;
    int RetryAfter = -1;
    bool Reset = false;
    bool TimedOut = false;
    bool Silent = false;
    bool Connected = true;
};

StormAttempt AttemptOnce(int port, const TStormClient &client, std::chrono::milliseconds silentFor)
{
    StormAttempt attempt;
    TRawTlsPeer peer;
    const bool connected = peer.Connect(port, true, client.From.c_str(), 30s);
    attempt.Silent = peer.SilentAfterConnect() >= silentFor;
    if (!connected) {
        attempt.Connected = false;
        attempt.Reset = peer.WasReset();
        attempt.TimedOut = peer.TimedOut();
        return attempt;
    }
    // A server that answers before the body is sent reads and drops the rest.
    peer.Send(*client.Request);
    const std::string answer = peer.ReadUntilClosed(30s);
    attempt.Reset = peer.WasReset();
    attempt.TimedOut = peer.TimedOut() || (answer.empty() && peer.IsOpen());
    const std::string status = StatusLine(answer);
    if (status.rfind("HTTP/1.1 ", 0) == 0)
        attempt.Status = std::atoi(status.c_str() + 9);
    const std::string::size_type retry = answer.find("\r\nRetry-After: ");
    if (retry != std::string::npos && retry < answer.find("\r\n\r\n"))
        attempt.RetryAfter = std::atoi(answer.c_str() + retry + 15);
    return attempt;
}

void Count(TStormAnswers &answers, const StormAttempt &attempt)
{
    if (attempt.Reset && attempt.Silent)
        ++answers.CutWhileSilent;
    else if (attempt.Reset)
        ++answers.Resets;
    if (attempt.Status == 503 && attempt.RetryAfter < 0)
        ++answers.WithoutRetryAfter;
    else if (attempt.Status != 0)
        ++answers.Statuses[attempt.Status];
    else if (attempt.TimedOut)
        ++answers.TimedOut;
    else if (!attempt.Reset)
        ++answers.Unanswered;
}

} // namespace

TStormResult RunStorm(int port, const std::vector<TStormClient> &clients, int attempts,
                      std::chrono::milliseconds silentFor)
{
    TStormResult result;
    std::mutex mutex;
    std::latch ready(static_cast<std::ptrdiff_t>(clients.size()) + 1);
    std::vector<std::thread> threads;
    threads.reserve(clients.size());
    for (const TStormClient &client : clients)
        threads.emplace_back([&, client] {
            ready.arrive_and_wait();
            for (int n = 0; n < attempts; ++n) {
                const StormAttempt attempt = AttemptOnce(port, client, silentFor);
                {
                    const std::lock_guard lock(mutex);
                    if (n == 0)
                        Count(result.First, attempt);
                    Count(result.All, attempt);
                    if (attempt.Status != 0 && attempt.Status != 503) {
                        ++result.Served;
                        return;
                    }
                }
                if (attempt.Status == 503 && attempt.RetryAfter > 0)
                    std::this_thread::sleep_for(std::chrono::seconds(attempt.RetryAfter));
            }
        });
    const auto started = std::chrono::steady_clock::now();
    ready.arrive_and_wait();
    for (std::thread &thread : threads)
        thread.join();
    result.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return result;
}
