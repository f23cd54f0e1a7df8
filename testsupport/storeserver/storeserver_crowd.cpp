/*
 * Puts load on a store server over loopback connections: it builds request texts, asks through
 * single TLS clients, starts servers in child processes and runs crowds of peers. The greeting and
 * session crowds each drive many non-blocking sockets from one thread with poll, and keep atomic
 * counts that a test can read meanwhile. RunStorm instead gives each client a thread with a
 * blocking peer and returns once all have ended. Source addresses are bound before connecting, so
 * the server sees the peers as coming from different machines.
 */
#include "storeserver_crowd.h"

#include <testsupport/childtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <latch>
#include <mutex>

using namespace std::chrono_literals;

// The closing blank line follows more directly, so more must be empty or consist of whole lines
// with their CR LF. A body, where there is one, is for the caller to append.
std::string HandheldRequestHead(int handheld, const std::string &method, const std::string &resource,
                                const std::string &more)
{
    return method + " /api.kestrano/v1/store/" + resource + " HTTP/1.1\r\nHost: localhost\r\ndeviceid: HH-"
        + std::to_string(handheld) + "\r\n" + more + "\r\n";
}

std::string StoreRequestHead(const std::string &method, const std::string &resource, const std::string &more)
{
    return HandheldRequestHead(1, method, resource, more);
}

std::string StoreCredentialsLine()
{
    return "Authorization: Basic " + QByteArrayLiteral("restuser:Qp8#Lw2&57vbnK6Rzs").toBase64().toStdString()
        + "\r\n";
}

// An answer without CR LF comes back whole, as find then gives npos; an empty answer gives an
// empty line, which matches no status.
std::string StatusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

std::string UsersRequest(int handheld)
{
    return HandheldRequestHead(handheld, "GET", "users", StoreCredentialsLine());
}

// The header is matched with both its line ends, so a value such as 50 does not pass for 5.
bool IsRefusal(const std::string &answer)
{
    return StatusLine(answer) == "HTTP/1.1 503 Service Unavailable"
        && answer.find("\r\nRetry-After: 5\r\n") != std::string::npos;
}

std::string HandshakeAndAsk(TRawTlsPeer &peer)
{
    if (!peer.Handshake(20s))
        return peer.WasReset() ? "reset in the handshake" : "handshake failed";
    if (!peer.Send(UsersRequest()))
        return "reset while sending";
    const std::string answer = peer.ReadUntilClosed(20s);
    // The order decides the result: a full answer counts even when a reset followed it, and a
    // reset is reported before an empty answer, which it would often cause.
    return StatusLine(answer) == "HTTP/1.1 200 OK" ? "200"
        : IsRefusal(answer)                           ? "503 with Retry-After"
        : peer.WasReset()                             ? "reset after the request"
        : answer.empty()                              ? "closed without an answer"
                                                      : StatusLine(answer);
}

// The limit goes to the reading alone; connecting and the handshake run under the peer's own
// default. A failed connection and a silent server both give an empty text.
std::string Ask(int port, const std::string &from, const std::string &request, std::chrono::milliseconds limit)
{
    TRawTlsPeer peer;
    if (!peer.Connect(port, true, from.c_str()) || !peer.Send(request))
        return {};
    return peer.ReadUntilClosed(limit);
}

// The server's certificate is not verified, so one that no authority vouches for does not stop the
// handshake. The context is kept for the client's whole life, and each connection that offers the
// stored session is made from it.
TResumingClient::TResumingClient() : m_context(SSL_CTX_new(TLS_client_method()))
{
    SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr);
}

TResumingClient::~TResumingClient()
{
    if (m_session)
        SSL_SESSION_free(m_session);
    SSL_CTX_free(m_context);
}

// Opens one blocking connection per call and offers the session kept from an earlier call. The
// stored session is replaced only after a clean end, so a failed call leaves the previous one to
// be offered again.
std::string TResumingClient::Ask(int port, const std::string &from, const std::string &request,
                                 std::chrono::milliseconds limit)
{
    // SSL_write on a socket the server has closed would raise SIGPIPE and end the test process.
    // The static initialiser does this once, and it then holds for the whole process.
    static const bool pipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeIgnored;
    m_resumed = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    // 2500 ms becomes 2 s and 500000 µs. The bound applies to each socket call, not to the
    // exchange as a whole, so an answer that arrives in pieces can take longer; zero would mean no
    // bound at all.
    timeval bound {static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in source {};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    SSL *ssl = nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) == 0
        && ::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0) {
        ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        if (m_session)
            SSL_set_session(ssl, m_session);
        if (SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), static_cast<int>(request.size())) > 0) {
            m_resumed = SSL_session_reused(ssl) == 1;
            char buffer[4096];
            int n = 0;
            // Reading to the end also takes in TLS 1.3 session tickets, which arrive after the
            // handshake; that is why the session is fetched below and not right after SSL_connect.
            while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
            // Answered and ended cleanly: its session, with the tickets that
            // came, is the one to resume next.
            if (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN) {
                // Sends this side's close_notify. OpenSSL regards the session of a connection
                // freed without it as bad and would not resume it.
                SSL_shutdown(ssl);
                if (m_session)
                    SSL_SESSION_free(m_session);
                // SSL_get1_session takes a reference of its own, so the session outlives the
                // SSL_free below; the destructor or the next replacement releases it.
                m_session = SSL_get1_session(ssl);
            }
        }
    }
    if (ssl)
        SSL_free(ssl);
    ::close(fd);
    // OpenSSL's error queue belongs to the thread; entries left here could mislead a later
    // SSL_get_error on another connection.
    ERR_clear_error();
    return answer;
}

std::pair<int, int> StartChildServer(QProcess &program, const char *test, const QByteArray &ready, QByteArray &output,
                                     QProcessEnvironment environment)
{
    if (!StartChildTest(program, test, environment))
        return {};
    QByteArray figures;
    ReadMarkedLine(program, ready, QDeadlineTimer(std::chrono::minutes(1)), output, figures);
    // A line such as "40123 900" gives the pair 40123 and 900. A missing or unreadable number
    // becomes 0, since value() returns an empty array past the end and toInt() gives 0 for it.
    return {figures.split(' ').value(0).toInt(), figures.split(' ').value(1).toInt()};
}

std::pair<int, int> StartDesktopServer(QProcess &program, QByteArray &output, QProcessEnvironment environment)
{
    // The test is named by a string, so renaming it has to be done here as well; the compiler
    // would not notice.
    return StartChildServer(program, "StoreServerCrowdTest.DISABLED_ServesWithADesktopLimitOfOpenFiles",
                            DesktopServerReady, output, std::move(environment));
}

bool AllowDescriptors(std::size_t wanted)
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max < wanted)
        return false;
    // Only the soft limit changes: rlim_max keeps the value just read, so no privilege is needed.
    // A limit that is already high enough was left alone above.
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

std::string LoopbackAddress(int n)
{
    // 254 usable last bytes per third byte: 1 .. 254.
    const int third = (n + 1) / 254;
    // n = 0 gives last byte 2, and n = 252 gives 254. With n = 253 the third byte goes up to 1 and
    // the last byte starts again at 1.
    const int last = (n + 1) % 254 + 1;
    return "127.0." + std::to_string(third) + '.' + std::to_string(last);
}

// Four threads draw indexes from one shared counter, so a slow connection holds up only its own
// thread. perAddress must not be zero: with firstAddress 10 and perAddress 3, peers 0 to 2 use
// address 10 and peer 3 uses address 11.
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
                // Each index is drawn by one thread only and the vector is not resized meanwhile,
                // so the slots need no lock.
                if (peer->Connect(port, handshake, from.c_str()))
                    crowd.Peers[static_cast<size_t>(i)] = std::move(peer);
                else
                    ++failed;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    // Failed peers left null slots. Removing them after the join means callers need no null
    // checks, and the size of Peers plus Failed equals count.
    crowd.Peers.erase(std::remove(crowd.Peers.begin(), crowd.Peers.end(), nullptr), crowd.Peers.end());
    crowd.Failed = failed;
    return crowd;
}

// Takes over the peers and starts the drip at once. The thread starts in the body, when the peers
// and their closed marks are already in place.
TDrippingPeers::TDrippingPeers(std::vector<std::unique_ptr<TRawTlsPeer>> peers, std::chrono::milliseconds interval)
    : m_peers(std::move(peers)), m_closed(m_peers.size(), false)
{
    const std::string head = StoreRequestHead("GET", "users", StoreCredentialsLine());
    m_thread = std::thread([this, head, interval] {
        for (size_t sent = 0; !m_stop; ++sent) {
            for (size_t i = 0; i < m_peers.size(); ++i) {
                // Each round sends the same byte of the head to every peer still open; after the
                // last byte, the modulo starts the head again. A peer marked closed stays marked
                // and is not written to again.
                if (!m_closed[i] && (!m_peers[i]->IsOpen() || !m_peers[i]->Send(head.substr(sent % head.size(), 1))))
                    m_closed[i] = true;
            }
            const auto until = std::chrono::steady_clock::now() + interval;
            // The pause is cut into 10 ms slices so that Stop does not have to wait out a long
            // interval.
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(10ms);
        }
    });
}

TDrippingPeers::~TDrippingPeers()
{
    Stop();
}

// May be called more than once: after the first join the thread is no longer joinable. The
// destructor relies on this when a test has already stopped the drip.
void TDrippingPeers::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// While the drip runs, only its marks count, since the peers are in use by its thread. After Stop
// the peers themselves are asked too, which finds closes that came after the last byte sent.
size_t TDrippingPeers::Closed()
{
    size_t closed = 0;
    for (size_t i = 0; i < m_peers.size(); ++i)
        closed += m_closed[i] || (!m_thread.joinable() && !m_peers[i]->IsOpen());
    return closed;
}

// Runs a client handshake against memory buffers instead of a socket. It writes its first message
// and then stops for lack of an answer, so SSL_do_handshake is expected not to succeed, and what
// is pending in the output buffer is the greeting.
std::string ClientGreeting()
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL *ssl = SSL_new(context);
    BIO *in = BIO_new(BIO_s_mem());
    BIO *out = BIO_new(BIO_s_mem());
    // From here the SSL object owns both buffers, and SSL_free releases them with it.
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    std::string greeting(static_cast<size_t>(BIO_ctrl_pending(out)), '\0');
    BIO_read(out, greeting.data(), static_cast<int>(greeting.size()));
    SSL_free(ssl);
    SSL_CTX_free(context);
    ERR_clear_error();
    return greeting;
}

namespace {

// A non-blocking connection to the server from the loopback address; -1 when none could be begun.
int ConnectFrom(const std::string &from, const sockaddr_in &server)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in source {};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    // A non-blocking connect normally reports EINPROGRESS; the outcome shows later, when the
    // socket becomes writable.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0
        || (::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TGreetingCrowd::TGreetingCrowd(int port, int peers, std::vector<std::string> addresses,
                               std::chrono::milliseconds interval)
{
    start([this, port, peers, addresses = std::move(addresses), interval] { run(port, peers, addresses, interval); });
}

// Each pass of the loop reconnects peers without a socket, sends the bytes that are due, polls,
// and then handles what came back. The poll waits 10 ms at most, so due bytes and a stop are
// noticed promptly.
void TGreetingCrowd::run(int port, int peers, std::vector<std::string> addresses, std::chrono::milliseconds interval)
{
    const std::string greeting = ClientGreeting();
    struct Peer
    {
        int fd = -1;
        bool connected = false;
        size_t sent = 0;
        std::chrono::steady_clock::time_point next;
    };
    std::vector<Peer> crowd(static_cast<size_t>(peers));
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A peer keeps its address across reconnections, as its index picks it; addresses must not be
    // empty. The connection is counted when begun, before it is known to succeed, and a peer that
    // got no socket is tried again in the next pass.
    const auto connectPeer = [&](Peer &peer, size_t index) {
        peer = Peer {};
        peer.fd = ConnectFrom(addresses[index % addresses.size()], server);
        if (peer.fd < 0)
            return;
        ++m_connections;
        ++m_open;
    };
    const auto letGo = [&](Peer &peer) {
        ::close(peer.fd);
        peer.fd = -1;
        ++m_letGo;
        --m_open;
    };
    for (size_t i = 0; i < crowd.size(); ++i)
        connectPeer(crowd[i], i);
    std::vector<pollfd> polled;
    // Peers without a socket are not polled, so positions in polled differ from those in the
    // crowd; which holds the crowd index for each.
    std::vector<size_t> which;
    char dropped[4096];
    while (!m_stop) {
        polled.clear();
        which.clear();
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < crowd.size(); ++i) {
            Peer &peer = crowd[i];
            if (peer.fd < 0) {
                connectPeer(peer, i);
                if (peer.fd < 0)
                    continue;
            }
            // Writability is asked for only until the connection stands. An established socket is
            // nearly always writable, so the poll would return at once and the loop would spin.
            short events = POLLIN | POLLRDHUP;
            if (!peer.connected)
                events |= POLLOUT;
            else if (peer.sent < greeting.size() && now >= peer.next) {
                // At one byte every 100 ms, a greeting of 300 bytes takes about 30 s. With a full
                // send buffer (EAGAIN) sent stays as it is, and the same byte is tried again after
                // the interval.
                const size_t count = interval.count() == 0 ? greeting.size() - peer.sent : 1;
                const ssize_t n = ::send(peer.fd, greeting.data() + peer.sent, count, MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN) {
                    letGo(peer);
                    continue;
                }
                if (n > 0)
                    peer.sent += static_cast<size_t>(n);
                peer.next = now + interval;
            }
            polled.push_back({peer.fd, events, 0});
            which.push_back(i);
        }
        ::poll(polled.data(), polled.size(), 10);
        for (size_t k = 0; k < polled.size(); ++k) {
            Peer &peer = crowd[which[k]];
            const short revents = polled[k].revents;
            if ((revents & POLLOUT) && !peer.connected) {
                // Writable means only that the connection attempt has ended; SO_ERROR tells
                // whether it succeeded. A failed one counts among those let go.
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(peer.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error != 0) {
                    letGo(peer);
                    continue;
                }
                peer.connected = true;
                peer.next = std::chrono::steady_clock::now();
            }
            if (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
                // What the server sends (its side of the handshake) is read and
                // dropped; its close or reset lets the peer go.
                const ssize_t n = ::recv(peer.fd, dropped, sizeof dropped, 0);
                // EAGAIN means just that nothing is there to read. End of stream, another error or
                // a hang-up closes the socket here, and the next pass connects the peer again.
                if (n == 0 || (n < 0 && errno != EAGAIN) || (revents & (POLLHUP | POLLERR)))
                    letGo(peer);
            }
        }
    }
    // Connections still open at the stop are closed by this side, so they do not count as let go.
    for (Peer &peer : crowd)
        if (peer.fd >= 0)
            ::close(peer.fd);
    m_open = 0;
}

TSessionCrowd::TSessionCrowd(int port, int peers, std::vector<std::string> addresses,
                             std::optional<std::chrono::milliseconds> headAfter, bool comeBack, bool keepAlive)
    : m_comeBack(comeBack), m_keepAlive(keepAlive)
{
    start([this, port, peers, addresses = std::move(addresses), headAfter] { run(port, peers, addresses, headAfter); });
}

// A peer goes from connecting through the handshake to waiting, then, with a head delay, to its
// request and the answer. After that it is closed or held, and a closed one starts over in the
// next pass unless it is marked gone.
void TSessionCrowd::run(int port, int peers, std::vector<std::string> addresses,
                        std::optional<std::chrono::milliseconds> headAfter)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    // A device that is not listed, without the service account: answered 403.
    const std::string request = std::string("GET /api.kestrano/v1/store/users HTTP/1.1\r\nHost: localhost\r\n")
        + (m_keepAlive ? "Connection: keep-alive\r\n" : "") + "deviceid: PEER-1\r\n\r\n";
    // A peer is held only after its request has been sent, so keeping alive needs a request;
    // without a given delay it goes out right after the handshake.
    if (m_keepAlive && !headAfter)
        headAfter = std::chrono::milliseconds(0);
    struct Peer
    {
        int fd = -1;
        SSL *ssl = nullptr;
        bool shaken = false;
        bool sent = false;
        std::chrono::steady_clock::time_point sendAt;
        // Answered, it holds the connection for its next request.
        bool held = false;
    };
    std::vector<Peer> crowd(static_cast<size_t>(peers));
    // Those that were let go and do not come back.
    std::vector<bool> gone(crowd.size(), false);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Handles peers at any stage, including those without a socket. SSL_set_fd leaves the
    // descriptor with the caller, so it is closed separately. The index comes from the peer's
    // position in memory, so the argument must be an element of crowd.
    const auto close = [&](Peer &peer) {
        if (peer.ssl)
            SSL_free(peer.ssl);
        if (peer.fd >= 0)
            ::close(peer.fd);
        peer = Peer {};
        gone[static_cast<size_t>(&peer - crowd.data())] = !m_comeBack;
    };
    const auto connectPeer = [&](Peer &peer, size_t index) {
        peer.fd = ConnectFrom(addresses[index % addresses.size()], server);
        if (peer.fd < 0)
            return;
        peer.ssl = SSL_new(context);
        SSL_set_fd(peer.ssl, peer.fd);
        SSL_set_connect_state(peer.ssl);
        ++m_connections;
    };
    std::vector<pollfd> polled;
    std::vector<size_t> which;
    char dropped[4096];
    while (!m_stop) {
        polled.clear();
        which.clear();
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < crowd.size(); ++i) {
            Peer &peer = crowd[i];
            if (peer.fd < 0 && gone[i])
                continue;
            if (peer.fd < 0) {
                connectPeer(peer, i);
                if (peer.fd < 0)
                    continue;
            }
            if (peer.held) {
                // The next request on the connection kept, until the server closes it.
                if (now >= peer.sendAt) {
                    // This goes straight to the socket, not through SSL_write, as the server has
                    // already ended the TLS session. A held peer is not polled, so a failing send
                    // is what reveals that the connection is gone.
                    if (::send(peer.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
                        close(peer);
                        continue;
                    }
                    peer.sendAt = now + std::chrono::milliseconds(250);
                }
                continue;
            }
            if (peer.shaken && headAfter && !peer.sent && now >= peer.sendAt) {
                peer.sent = SSL_write(peer.ssl, request.data(), static_cast<int>(request.size())) > 0;
                if (!peer.sent) {
                    ++m_letGo;
                    close(peer);
                    continue;
                }
            }
            // Until the handshake is done, writability is watched too: it signals that the
            // connection stands and the handshake can begin.
            polled.push_back({peer.fd, static_cast<short>(POLLIN | POLLRDHUP | (peer.shaken ? 0 : POLLOUT)), 0});
            which.push_back(i);
        }
        ::poll(polled.data(), polled.size(), 10);
        for (size_t k = 0; k < polled.size(); ++k) {
            Peer &peer = crowd[which[k]];
            if (polled[k].revents == 0)
                continue;
            if (!peer.shaken) {
                const int result = SSL_do_handshake(peer.ssl);
                if (result == 1) {
                    peer.shaken = true;
                    peer.sendAt = std::chrono::steady_clock::now() + headAfter.value_or(std::chrono::milliseconds(0));
                    ++m_handshakes;
                } else {
                    const int error = SSL_get_error(peer.ssl, result);
                    // WANT_READ and WANT_WRITE mean the handshake is still under way and goes on
                    // at a later poll. Other errors end the peer, a refused connection among them.
                    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                        ++m_letGo;
                        close(peer);
                    }
                }
                // All peers share this thread's error queue, so an entry left by one would distort
                // SSL_get_error for the next.
                ERR_clear_error();
                continue;
            }
            // The answer (or the close) is read and dropped; the peer then comes
            // again, or holds the connection once answered.
            const int n = SSL_read(peer.ssl, dropped, sizeof dropped);
            if (n <= 0) {
                const int error = SSL_get_error(peer.ssl, n);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                    // Once the request is sent, the end of the connection no longer counts as
                    // being let go.
                    m_letGo += peer.sent ? 0 : 1;
                    // ZERO_RETURN is the server's orderly end of the TLS session; only then is the
                    // connection held. A reset or another error closes the peer.
                    if (m_keepAlive && peer.sent && error == SSL_ERROR_ZERO_RETURN) {
                        peer.held = true;
                        peer.sendAt = std::chrono::steady_clock::now();
                    } else {
                        close(peer);
                    }
                }
                ERR_clear_error();
            }
        }
    }
    for (Peer &peer : crowd)
        close(peer);
    SSL_CTX_free(context);
}

std::string TStormAnswers::Text() const
{
    std::string text;
    // Three answers of 200 begin the text with "3 answered 200, "; the remaining counts follow
    // even when they are zero.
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

// Makes one connection, sends the request and sorts out what came back. A client held back
// connects without TLS, sleeps and only then shakes hands, so the server sees a silent connection
// for that time.
StormAttempt AttemptOnce(int port, const TStormClient &client, std::chrono::milliseconds silentFor)
{
    StormAttempt attempt;
    TRawTlsPeer peer;
    bool connected = false;
    if (client.HeldBack.count() == 0) {
        connected = peer.Connect(port, true, client.From.c_str(), 30s);
    } else if (peer.Connect(port, false, client.From.c_str(), 30s)) {
        std::this_thread::sleep_for(client.HeldBack);
        connected = peer.Handshake(30s);
    }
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
    // No answer on a connection that is still open also counts as out of time, as the reading
    // ended without the server closing.
    attempt.TimedOut = peer.TimedOut() || (answer.empty() && peer.IsOpen());
    const std::string status = StatusLine(answer);
    // "HTTP/1.1 " is 9 characters long, so the number starts there: "HTTP/1.1 503 Service
    // Unavailable" gives 503. Anything else leaves the status 0, meaning no answer.
    if (status.rfind("HTTP/1.1 ", 0) == 0)
        attempt.Status = std::atoi(status.c_str() + 9);
    const std::string::size_type retry = answer.find("\r\nRetry-After: ");
    // The header counts only before the blank line that ends the head, so the same text in a body
    // is ignored. The 15 characters skipped are the CR LF and "Retry-After: ".
    if (retry != std::string::npos && retry < answer.find("\r\n\r\n"))
        attempt.RetryAfter = std::atoi(answer.c_str() + retry + 15);
    return attempt;
}

// Resets are counted apart from answers: a 200 followed by a reset adds to both, so the counts can
// sum to more than the attempts. An attempt without a status goes under out of time first, and
// under unanswered only if it was not reset.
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
                      std::chrono::milliseconds silentFor, int rounds)
{
    TStormResult result;
    std::mutex mutex;
    // The extra place is for this thread, so the clients are released only when all their threads
    // exist and the clock has started.
    std::latch ready(static_cast<std::ptrdiff_t>(clients.size()) + 1);
    std::vector<std::thread> threads;
    threads.reserve(clients.size());
    for (const TStormClient &client : clients)
        threads.emplace_back([&, client] {
            ready.arrive_and_wait();
            int served = 0;
            for (int n = 0; n < attempts; ++n) {
                const StormAttempt attempt = AttemptOnce(port, client, silentFor);
                {
                    // The lock covers the shared result only; connecting and waiting happen
                    // outside it, so clients do not hold each other up.
                    const std::lock_guard lock(mutex);
                    // Later rounds start again at n = 0, so served is checked too; otherwise their
                    // first tries would count as first attempts.
                    if (n == 0 && served == 0)
                        Count(result.First, attempt);
                    Count(result.All, attempt);
                    if (attempt.Status != 0 && attempt.Status != 503) {
                        if (++served < rounds) {
                            // It asks again at once, with its tries afresh.
                            n = -1;
                            continue;
                        }
                        ++result.Served;
                        return;
                    }
                }
                // Only a 503 that names a wait sleeps here; after a reset or no answer the loop
                // goes on at once. A client that uses up its attempts ends without being counted
                // in Served.
                if (attempt.Status == 503 && attempt.RetryAfter > 0)
                    std::this_thread::sleep_for(std::chrono::seconds(attempt.RetryAfter));
            }
        });
    const auto started = std::chrono::steady_clock::now();
    ready.arrive_and_wait();
    for (std::thread &thread : threads)
        thread.join();
    // Runs until the slowest client has ended, so it includes the waits asked for by Retry-After.
    result.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return result;
}
