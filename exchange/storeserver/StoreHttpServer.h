#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ssl_ctx_st;
class TStoreHttpServerState;

// A request as the store server's pipeline sees it: the request line, the
// headers and the peer's address.
struct TStoreHttpRequest
{
    std::string Method;
    // The path and query as sent, and the path alone.
    std::string Target;
    std::string Path;
    // "HTTP/1.1" or "HTTP/1.0".
    std::string Version;
    std::string RemoteAddress;
    std::vector<std::pair<std::string, std::string>> Headers;

    // The first header of that name (any letter case); empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// An answer; every answer ends its connection.
struct TStoreHttpAnswer
{
    int Status = 200;
    std::string ContentType;
    std::string Body;
    // Sent as "Retry-After" when above 0.
    int RetryAfterSeconds = 0;
};

// An answer without content: the standard page that names the status and the
// reason ("<HTML><BODY><B>404 Not Found.....</B></BODY></HTML>").
TStoreHttpAnswer DefaultHttpAnswer(int status, const char *reason);

// What the connections may cost the server.
struct TStoreHttpLimits
{
    // The TLS handshake, the request line and the headers together, from the
    // accept, in the peer's own time (its silence, and the time the server
    // waited for bytes it owed).
    std::chrono::milliseconds HeadDeadline{10000};
    // The body (in the peer's own time), and the answer's write, each.
    std::chrono::milliseconds TransferDeadline{30000};
    // Connections held at once, idle or at work; fewer when the process may open
    // few files (see TStoreHttpServer).
    int MaxConnections = 512;
    // Connections held at once from one peer address.
    int ConnectionsPerAddress = 16;
    // Threads that run the pipeline's steps (database work, waits for the main thread).
    int Workers = 8;
    // The largest body read once a request was admitted.
    std::size_t MaxBodyBytes = 1024 * 1024;
};

// The HTTPS listener of the store server, event-driven (Boost.Beast over Asio):
// one I/O thread holds every connection, however slow its peer, under the
// deadlines of its limits; the pipeline's steps run on the workers, never on the
// I/O thread. One request per connection.
//
// The connections are budgeted: at most MaxConnections held sessions, a waiting
// room and a gate of one eighth of that each (8 to 64), and never more than half
// of the files the process may open in all, so that the database, the devices
// and the files keep theirs. Where each connection stands and which gives way is
// TStoreConnectionRooms': a connection comes in at the gate, where its greeting
// (the first TLS record) is read without a TLS session; then it takes a session,
// held within the budget and its address's cap or in the waiting room until its
// head shows whether it is a real request, which then takes the place of a
// connection that costs its peer nothing (silent, slow in its own time, or
// answered a while ago) or is answered 503 with Retry-After at once, as is a
// waiting connection whose head has not come after two seconds of its peer's
// time. The listener takes connections as long as a place is free or one gives
// way; with every place taken by peers that speak in time, the system's queue of
// the listening socket keeps the newcomers until a place comes free. Every
// deadline before the answer counts the peer's own time, never the server's own
// delay. Past the last descriptor the process may open, one connection at a time
// is taken on a descriptor kept spare to be answered 503. Every answer is
// followed by the end of the TLS session and the rest of what the peer sends,
// read and dropped until it closes (two seconds at most), so that no close
// resets a peer before it has read its answer. A few bodies are read at once,
// the others wait their turn.
class TStoreHttpServer final
{
public:
    // From the headers, before the body is read, on a worker: true admits the
    // request; false answers it with the refusal, whose body is never read.
    using Admit = std::function<bool(const TStoreHttpRequest &request, TStoreHttpAnswer &refusal)>;
    // The answer to an admitted request and its body, on a worker.
    using Serve = std::function<TStoreHttpAnswer(const TStoreHttpRequest &request, const std::string &body)>;
    // The answer was sent (or its peer went away).
    using Answered = std::function<void(const TStoreHttpRequest &request)>;
    // Sets up the TLS context; false when it cannot serve (its error is the caller's).
    using SetupTls = std::function<bool(ssl_ctx_st &context)>;

    TStoreHttpServer(TStoreHttpLimits limits, Admit admit, Serve serve, Answered answered);
    ~TStoreHttpServer();
    TStoreHttpServer(const TStoreHttpServer &) = delete;
    TStoreHttpServer &operator=(const TStoreHttpServer &) = delete;

    // Sets up TLS, claims the port (TStorePortClaim: a port another store server
    // holds is refused without touching its sockets), binds and starts listening
    // with the budget the process's limit of open files allows now; false with
    // the reason in error, which names what holds the port where that can be
    // known. ownerText is what this server answers a second one that asks.
    bool Start(const std::string &host, int port, const SetupTls &setupTls, std::string &error,
               const std::string &ownerText = {});
    // The bound port (the chosen one for port 0).
    int Port() const;
    // The sessions held at once, as Start budgeted them.
    int ConnectionBudget() const;
    // The connections at once in all (held, waiting and at the gate).
    int ConnectionPlaces() const;
    // Closes the listener and every connection at once but those whose step is
    // under way or whose answer is being written. The steps under way get two
    // seconds; then cancelWork is called (it cancels their database statements)
    // and they get one more. The answers of the steps that ended are written
    // until the I/O thread ends, four seconds after the call at the latest. Only
    // a step that ignores its cancellation can make this wait longer.
    void Stop(const std::function<void()> &cancelWork = {});

private:
    std::unique_ptr<TStoreHttpServerState> m_impl;
};
