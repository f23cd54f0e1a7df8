#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;
struct ssl_ctx_st;
struct ssl_st;

// TLS session resumption at the store server, and the listed devices it knows
// by it before their handshakes.
//
// A client that comes back offers in its greeting (the ClientHello, the first
// TLS record, which the server reads before any TLS work) what it resumes by:
// a ticket this server gave it, or the id of a session this server keeps. Every
// ticket is given a name of its own when it is issued (its first 16 bytes, in
// the clear, RFC 5077's construction), and a ticket is renewed at every
// resumption. Once a connection's request is admitted as a listed device's with
// the service account, the tickets and the session that connection was given
// are that device's: its next connection is known by its greeting alone, before
// a key is exchanged, while a peer that was never admitted has nothing to show.
// The tickets' keys are made at each start and live only in memory: after a
// restart every device does one full handshake, and is known again once served.
//
// Without a session id context OpenSSL ends every handshake that offers a
// session with an alert whenever client certificates are asked for, as they
// are here: Install sets one, so that a handheld that resumes is served.
//
// On the server's I/O thread only (the handshakes run there).
class TStoreTlsResumption final
{
public:
    using Clock = std::chrono::steady_clock;
    // What a connection offers or was given to resume by: each a kind ('t' for a
    // ticket's name, 's' for a session id) and its bytes.
    using Tokens = std::vector<std::string>;

    // The last tickets kept per device, and the devices remembered.
    static constexpr std::size_t TokensPerDevice = 8;
    static constexpr std::size_t Devices = 4096;
    // Sessions kept for clients that resume by session id.
    static constexpr long CachedSessions = 4096;

    TStoreTlsResumption();
    ~TStoreTlsResumption();
    TStoreTlsResumption(const TStoreTlsResumption &) = delete;
    TStoreTlsResumption &operator=(const TStoreTlsResumption &) = delete;

    // The server's context resumes sessions, by tickets under this run's keys
    // (none when they could not be made) or by session id. A device is known as
    // long as a session lives in the context (its timeout).
    void Install(ssl_ctx_st &context);
    // The tickets a connection's TLS issues are noted in given, which must live
    // as long as the connection's TLS.
    static void Watch(ssl_st &ssl, Tokens &given);
    // What a whole greeting offers to resume by; nothing for anything but a ClientHello.
    Tokens Offered(const std::string &greeting) const;
    // A listed device's request was admitted on a connection: what it was given
    // to resume by (given, and its session's id) is that device's now.
    void Know(const std::string &deviceId, ssl_st &ssl, const Tokens &given, Clock::time_point now);
    // Whether anything offered was given to a listed device within the session timeout.
    bool Known(const Tokens &offered, Clock::time_point now) const;

private:
    struct Device
    {
        std::deque<std::string> tokens;
        Clock::time_point last;
    };
    struct Owner
    {
        std::string device;
        Clock::time_point given;
    };
    void forget(const std::string &token);

    // OpenSSL's ticket callback: a name and a vector of their own for each new
    // ticket, under this run's keys; a ticket offered is renewed.
    static int ticketKey(ssl_st *ssl, unsigned char *name, unsigned char *iv, evp_cipher_ctx_st *cipher,
                         evp_mac_ctx_st *mac, int encrypt);

    // The keys of this run's tickets.
    unsigned char m_cipherKey[32] {};
    unsigned char m_macKey[32] {};
    // Parses greetings (its client hello callback stops at the ClientHello).
    ssl_ctx_st *m_probe = nullptr;
    std::chrono::seconds m_lifetime {7200};
    std::unordered_map<std::string, Device> m_devices;
    std::unordered_map<std::string, Owner> m_owners;
};
