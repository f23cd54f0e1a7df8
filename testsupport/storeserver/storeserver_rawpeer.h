#pragma once

// A raw TLS peer of the store server (free of the test framework); the
// store server's other peers are in storeserver_peers.h.

#include <chrono>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

// A test's limit on a wait for the server that only keeps a hung server from
// holding the suite: how soon the server answers is the benchmark's.
constexpr std::chrono::seconds HungServer {60};

// A peer of the store server that writes exactly what the test gives it over a
// socket of its own: a silent, slow or lying client. The server's certificate is
// not checked.
class TRawTlsPeer final
{
public:
    TRawTlsPeer() = default;
    ~TRawTlsPeer();
    TRawTlsPeer(const TRawTlsPeer &) = delete;
    TRawTlsPeer &operator=(const TRawTlsPeer &) = delete;

    // Connects to the loopback port from the given loopback address (any of
    // 127.0.0.0/8); with handshake false the peer stays silent before TLS.
    // False when the connection or the handshake failed or took longer than
    // limit, which also bounds each write later.
    bool Connect(int port, bool handshake = true, const char *from = "127.0.0.1",
                 std::chrono::milliseconds limit = std::chrono::seconds(3));
    // Of a peer connected without its handshake: sends its greeting (the first
    // TLS record) and reads nothing, as a client held back in its handshake;
    // false when it could not.
    bool Greet();
    // The TLS handshake of a peer connected without it, or the rest of it after
    // its greeting; false as for Connect.
    bool Handshake(std::chrono::milliseconds limit = std::chrono::seconds(3));
    bool Send(const std::string &bytes);
    // What the server sends until it closes the connection or the limit passes.
    std::string ReadUntilClosed(std::chrono::milliseconds limit);
    // True while the server keeps the connection open and has sent no data
    // (what it sent is kept for ReadUntilClosed).
    bool IsOpen();
    // The server reset the connection (seen by a write or a read), or the
    // handshake or a write ran out of time.
    bool WasReset() const { return m_reset; }
    bool TimedOut() const { return m_timedOut; }
    // How long after it began to connect its first bytes went out (a busy
    // machine may hold a client back); zero when none did.
    std::chrono::milliseconds SilentAfterConnect() const
    {
        return m_firstSent < m_connected ? std::chrono::milliseconds(0)
                                         : std::chrono::duration_cast<std::chrono::milliseconds>(m_firstSent - m_connected);
    }

private:
    // Notes what ended a failed read or write of the TLS session.
    void noteFailure(int result);
    void prepareTls();
    bool shakeHands();

    int m_socket = -1;
    ssl_ctx_st *m_context = nullptr;
    ssl_st *m_ssl = nullptr;
    // The server ended the connection (or the TLS session) as seen by a read.
    bool m_ended = false;
    bool m_reset = false;
    bool m_timedOut = false;
    std::chrono::steady_clock::time_point m_connected;
    std::chrono::steady_clock::time_point m_firstSent;
    // What IsOpen read of the server's data.
    std::string m_received;
};
