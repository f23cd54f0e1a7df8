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
};

// An answer without content: the standard page that names the status and the
// reason ("<HTML><BODY><B>404 Not Found.....</B></BODY></HTML>").
TStoreHttpAnswer DefaultHttpAnswer(int status, const char *reason);

// What one connection may cost the server.
struct TStoreHttpLimits
{
    // The TLS handshake, the request line and the headers together, from the accept.
    std::chrono::milliseconds HeadDeadline{10000};
    // The body, and the answer's write, each.
    std::chrono::milliseconds TransferDeadline{30000};
    // Connections open at once from one peer address; more are closed at the accept.
    int ConnectionsPerAddress = 16;
    // Threads that run the pipeline's steps (database work, waits for the main thread).
    int Workers = 8;
    // The largest body read once a request was admitted.
    std::size_t MaxBodyBytes = 1024 * 1024;
};

// The HTTPS listener of the store server, event-driven (Boost.Beast over Asio):
// one I/O thread holds every connection, however slow its peer, under the
// deadlines and the per-address cap of its limits; the pipeline's steps run on
// the workers, never on the I/O thread. One request per connection.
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

    // Sets up TLS, binds and starts listening; false with the reason in error.
    bool Start(const std::string &host, int port, const SetupTls &setupTls, std::string &error);
    // The bound port (the chosen one for port 0).
    int Port() const;
    // Closes the listener and every connection whose peer is being waited for,
    // lets the steps under way end and sends their answers (a short grace), then
    // ends the I/O thread. Whatever the peers do, this takes the steps' own
    // time plus at most about two seconds.
    void Stop();

private:
    std::unique_ptr<TStoreHttpServerState> m_impl;
};
