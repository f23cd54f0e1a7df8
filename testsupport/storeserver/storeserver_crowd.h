#pragma once

#include <testsupport/storeserver/storeserver_fixture.h>

#include <QByteArray>
#include <QProcessEnvironment>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QProcess;

// A raw request head of the listed handheld "HH-1" for a store resource, with
// more header lines (each ending in CR LF); of "HH-<handheld>".
std::string StoreRequestHead(const std::string &method, const std::string &resource, const std::string &more);
std::string HandheldRequestHead(int handheld, const std::string &method, const std::string &resource,
                                const std::string &more);
// The service account's "Authorization" line.
std::string StoreCredentialsLine();
// The first line of an answer.
std::string StatusLine(const std::string &answer);

// The listed handheld's request for the users, with the service account; of
// the handheld "HH-<n>" when given (the desktop server lists HH-1 to
// HH-<ShopHandhelds>).
std::string UsersRequest(int handheld = 1);
constexpr int ShopHandhelds = 40;
// The answer is 503 with "Retry-After: 5".
bool IsRefusal(const std::string &answer);
// What a peer connected without its handshake gets once it goes on: its
// handshake, the listed handheld's request and the answer; one of "200", "503
// with Retry-After", "reset in the handshake", "handshake failed", "reset while
// sending", "reset after the request", "closed without an answer", or the
// status line of another answer.
std::string HandshakeAndAsk(TRawTlsPeer &peer);
// A request sent in full by a raw peer from the given address: its answer (empty
// when the connection or the handshake failed).
std::string Ask(int port, const std::string &from, const std::string &request,
                std::chrono::milliseconds limit = std::chrono::seconds(5));

struct ssl_session_st;

// A handheld's TLS client as its library keeps it: each connection offers to
// resume the session of the last one that was served (the ticket the server gave
// it), and ends its TLS session cleanly once it has read the answer.
class TResumingClient final
{
public:
    TResumingClient();
    ~TResumingClient();
    TResumingClient(const TResumingClient &) = delete;
    TResumingClient &operator=(const TResumingClient &) = delete;

    // A request sent in full from the given address: its answer, empty when the
    // connection or the handshake failed or nothing came within the limit.
    std::string Ask(int port, const std::string &from, const std::string &request,
                    std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The last handshake resumed the session.
    bool Resumed() const { return m_resumed; }

private:
    ssl_ctx_st *m_context = nullptr;
    ssl_session_st *m_session = nullptr;
    bool m_resumed = false;
};

// What the store server's crowd tests print once the server of a child process
// listens (DISABLED_ServesWithADesktopLimitOfOpenFiles): its port and budget.
inline const QByteArray DesktopServerReady = QByteArrayLiteral("DESKTOP-SERVER:");
// Starts the named test of this binary in a child process, which prints ready
// and two numbers once its server listens; those numbers, or zeros when it did
// not start.
std::pair<int, int> StartChildServer(QProcess &program, const char *test, const QByteArray &ready, QByteArray &output,
                                     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// The server as a desktop session runs it (1,024 open files at most) in a child
// process: its port and budget, or zeros when it did not start.
std::pair<int, int> StartDesktopServer(QProcess &program, QByteArray &output,
                                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

// Raises this process's soft limit of open files to at least wanted; false when
// the hard limit does not allow it.
bool AllowDescriptors(std::size_t wanted);

// The n-th loopback address from 127.0.0.2 on, none ending in .0 or .255.
std::string LoopbackAddress(int n);

// Peers of the server, each from its loopback address, connected from a few
// threads at once; with handshake false they stay silent before TLS. A peer the
// server did not take within 3 s is left out and counted in Failed.
struct TPeerCrowd
{
    std::vector<std::unique_ptr<TRawTlsPeer>> Peers;
    int Failed = 0;
};
// count peers, perAddress from each address, the addresses numbered from firstAddress.
TPeerCrowd ConnectCrowd(int port, int count, bool handshake, int firstAddress, int perAddress);

// Peers that send a real request's head one byte at a time, a byte each
// interval, from a thread of their own, as long as the server keeps them.
class TDrippingPeers final
{
public:
    TDrippingPeers(std::vector<std::unique_ptr<TRawTlsPeer>> peers, std::chrono::milliseconds interval);
    ~TDrippingPeers();
    TDrippingPeers(const TDrippingPeers &) = delete;
    TDrippingPeers &operator=(const TDrippingPeers &) = delete;

    // Ends the drip; the peers stay connected.
    void Stop();
    // How many the server closed (after Stop: checked once more).
    size_t Closed();
    std::vector<std::unique_ptr<TRawTlsPeer>> &Peers() { return m_peers; }

private:
    std::vector<std::unique_ptr<TRawTlsPeer>> m_peers;
    std::vector<bool> m_closed;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// A client's TLS greeting (its first record, the ClientHello), as a handheld's
// TLS library writes it.
std::string ClientGreeting();

// Peers that each send a TLS greeting one byte every interval (or, with an
// interval of zero, the whole of it at once and then nothing more), from the
// addresses in turn, and connect again as soon as the server lets them go; from
// a thread of their own, until stopped. None ever gets a handshake through.
// The thread a crowd of peers runs on, until stopped; a crowd stops it before
// its own members go.
class TCrowdThread
{
public:
    TCrowdThread(const TCrowdThread &) = delete;
    TCrowdThread &operator=(const TCrowdThread &) = delete;
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

protected:
    TCrowdThread() = default;
    ~TCrowdThread() { Stop(); }
    template <typename Run> void start(Run run) { m_thread = std::thread(std::move(run)); }

    std::atomic<bool> m_stop { false };

private:
    std::thread m_thread;
};

class TGreetingCrowd final : public TCrowdThread
{
public:
    TGreetingCrowd(int port, int peers, std::vector<std::string> addresses, std::chrono::milliseconds interval);
    ~TGreetingCrowd() { Stop(); }

    // Connections made so far, those the server let go, and those open now.
    int Connections() const { return m_connections; }
    int LetGo() const { return m_letGo; }
    int Open() const { return m_open; }

private:
    void run(int port, int peers, std::vector<std::string> addresses, std::chrono::milliseconds interval);

    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_letGo { 0 };
    std::atomic<int> m_open { 0 };
};

// Peers that each finish the TLS handshake and then say nothing, or (with a
// head delay) send the request of a device that is not listed that long after
// the handshake and read its answer; from the addresses in turn, each (with
// comeBack) connecting again as soon as the server lets it go or has answered
// it; from a thread of their own, until stopped. Peers that keep their
// connections alive hold them once answered, as for a next request, and send
// that request (a quarter of a second apart, over and over) until the server
// closes; only then do they connect again.
class TSessionCrowd final : public TCrowdThread
{
public:
    TSessionCrowd(int port, int peers, std::vector<std::string> addresses,
                  std::optional<std::chrono::milliseconds> headAfter = std::nullopt, bool comeBack = true,
                  bool keepAlive = false);
    ~TSessionCrowd() { Stop(); }
    // Connections made so far, handshakes finished, and connections the server
    // let go before an answer.
    int Connections() const { return m_connections; }
    int Handshakes() const { return m_handshakes; }
    int LetGo() const { return m_letGo; }

private:
    void run(int port, int peers, std::vector<std::string> addresses, std::optional<std::chrono::milliseconds> headAfter);

    const bool m_comeBack;
    const bool m_keepAlive;
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_handshakes { 0 };
    std::atomic<int> m_letGo { 0 };
};

// One client of a storm: its address and its whole request (head and body).
struct TStormClient
{
    std::string From;
    std::shared_ptr<const std::string> Request;
    // How long its own machine holds it back between its connection and its
    // TLS greeting, at each attempt.
    std::chrono::milliseconds HeldBack {0};
};

// What a storm's clients got, by kind: answers by status (503 only with
// Retry-After), connections reset (also after an answer), closed or let go in
// the handshake without an answer, and run out of time. A client that this
// machine held back so long after connecting that the server took it for a
// silent peer is counted apart when it was cut off.
struct TStormAnswers
{
    std::map<int, int> Statuses;
    int WithoutRetryAfter = 0;
    int Resets = 0;
    int CutWhileSilent = 0;
    int Unanswered = 0;
    int TimedOut = 0;
    std::string Text() const;
};

struct TStormResult
{
    // The first attempts, and every attempt.
    TStormAnswers First;
    TStormAnswers All;
    // Clients that ended with an answer other than 503.
    int Served = 0;
    std::chrono::milliseconds Took {};
};

// Every client sends its request at the same moment, on a connection of its
// own, and reads the answer until the server closes; one that sent nothing for
// silentFor after connecting counts as silent. A client answered 503
// with Retry-After waits that long and asks again; one reset or left without
// an answer asks again at once; each at most attempts times. A client served
// asks again at once until it was served rounds times (Served counts those
// served every round).
TStormResult RunStorm(int port, const std::vector<TStormClient> &clients, int attempts,
                      std::chrono::milliseconds silentFor, int rounds = 1);
