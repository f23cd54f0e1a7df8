#include "StoreHttpServer.h"

#include "StoreServerText.h"

#include <QString>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <future>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// How long the steps under way may still run once the server stops, before they
// are cancelled; and after that.
constexpr std::chrono::milliseconds WorkGrace = 2s;
constexpr std::chrono::milliseconds CancelGrace = 1s;
// The I/O thread ends by then, counted from the stop, whatever is still being written.
constexpr std::chrono::milliseconds StopLimit = 4s;
// How long an answer being written may still take once the server stops.
constexpr std::chrono::milliseconds WriteGrace = 2s;
// How long a peer may take to end the TLS session once its answer is sent.
constexpr std::chrono::milliseconds CloseGrace = 1s;
// The pause before accepting again after a failed accept (no descriptors left).
constexpr std::chrono::milliseconds AcceptPause = 50ms;
// How long a connection in the waiting room has for its handshake and head.
constexpr std::chrono::milliseconds WaitingDeadline = 2s;
// What a refused connection is told to wait before it tries again.
constexpr int RetryAfterSeconds = 5;
// The request line and the headers together.
constexpr std::uint32_t HeaderLimit = 16 * 1024;

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The peer went away or ran out of time (anything but a request that is not
// HTTP): nothing is answered.
bool PeerGone(const beast::error_code &error)
{
    return error.category() != http::make_error_code(http::error::bad_method).category()
        || error == http::error::end_of_stream || error == http::error::partial_message;
}

// The connections held at once and the size of the waiting room, for a
// configured budget and the files the process may open: all of them take at
// most half of those files.
struct ConnectionRoom
{
    int Held;
    int Waiting;
};

ConnectionRoom RoomFor(int configured, rlim_t openFiles)
{
    ConnectionRoom room {};
    room.Waiting = std::clamp(configured / 8, 8, 64);
    room.Held = std::max(configured, 1);
    if (openFiles != RLIM_INFINITY) {
        const auto half = static_cast<long long>(openFiles / 2) - room.Waiting;
        room.Held = static_cast<int>(std::clamp<long long>(half, 1, room.Held));
    }
    return room;
}

class Session;

// The connections held from one peer address, and those of them still idle, oldest first.
struct AddressRoom
{
    int Held = 0;
    std::list<Session *> Idle;
};

} // namespace

TStoreHttpAnswer DefaultHttpAnswer(int status, const char *reason)
{
    TStoreHttpAnswer answer;
    answer.Status = status;
    answer.ContentType = "text/html; charset=utf-8";
    answer.Body = DefaultAnswerBody(status, QString::fromLatin1(reason)).toStdString();
    return answer;
}

std::string TStoreHttpRequest::Header(std::string_view name) const
{
    for (const auto &[key, value] : Headers)
        if (SameName(key, name))
            return value;
    return {};
}

bool TStoreHttpRequest::HasHeader(std::string_view name) const
{
    return std::any_of(Headers.begin(), Headers.end(), [&](const auto &header) { return SameName(header.first, name); });
}

// The listener's state, shared by the I/O thread, the workers and the sessions.
// The rooms (what is held, idle, waiting) are the I/O thread's alone.
class TStoreHttpServerState
{
public:
    using Admit = TStoreHttpServer::Admit;
    using Serve = TStoreHttpServer::Serve;
    using Answered = TStoreHttpServer::Answered;

    TStoreHttpServerState(TStoreHttpLimits limits, Admit admit, Serve serve, Answered answered)
        : Limits(limits), AdmitRequest(std::move(admit)), ServeRequest(std::move(serve)), Answer(std::move(answered))
    {
    }

    void Accept();
    // A deadline, cut to the grace once the server stops.
    std::chrono::milliseconds Bounded(std::chrono::milliseconds deadline) const
    {
        return Stopping ? std::min(deadline, WriteGrace) : deadline;
    }
    int HeldFrom(const std::string &address) const
    {
        const auto it = Addresses.find(address);
        return it == Addresses.end() ? 0 : it->second.Held;
    }

    const TStoreHttpLimits Limits;
    const Admit AdmitRequest;
    const Serve ServeRequest;
    const Answered Answer;
    std::atomic<bool> Stopping{false};
    int BoundPort = 0;
    ConnectionRoom Room {1, 8};

    // Every live session; the held ones per address; the held ones whose head
    // has not arrived and those in the waiting room, oldest first.
    std::list<Session *> Sessions;
    std::unordered_map<std::string, AddressRoom> Addresses;
    std::list<Session *> Idle;
    std::list<Session *> Waiting;
    int Held = 0;

    // The steps running on a worker.
    std::mutex WorkMutex;
    std::condition_variable WorkEnded;
    int Running = 0;

    std::optional<asio::ssl::context> Tls;
    asio::io_context Io{1};
    tcp::acceptor Acceptor{Io};
    asio::steady_timer Pause{Io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> KeepRunning;
    std::optional<asio::thread_pool> Workers;
    std::promise<void> IoEnded;
    std::thread IoThread;
};

namespace {

// One connection: the TLS handshake and the head within the head deadline, the
// admission on a worker, the body within the transfer deadline, the answer from
// a worker, then the close. Lives on the I/O thread but while a step of it runs
// on a worker. Held within the budget, or in the waiting room until its head
// shows whether it is a real request.
class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session(TStoreHttpServerState &server, tcp::socket socket, std::string address)
        : m_server(server)
        , m_stream(beast::tcp_stream(std::move(socket)), *server.Tls)
        , m_address(std::move(address))
        , m_waitingTimer(server.Io)
    {
        m_at = m_server.Sessions.insert(m_server.Sessions.end(), this);
    }

    ~Session()
    {
        leaveRoom();
        m_server.Sessions.erase(m_at);
    }

    void Start()
    {
        if (m_server.HeldFrom(m_address) < std::max(m_server.Limits.ConnectionsPerAddress, 1)
            && m_server.Held < m_server.Room.Held) {
            takeRoom();
        } else {
            m_place = Place::Waiting;
            m_waitingAt = m_server.Waiting.insert(m_server.Waiting.end(), this);
            // A full waiting room lets its oldest go.
            if (m_server.Waiting.size() > static_cast<size_t>(m_server.Room.Waiting))
                m_server.Waiting.front()->Close();
            m_waitingTimer.expires_after(std::min(m_server.Limits.HeadDeadline, WaitingDeadline));
            m_waitingTimer.async_wait([self = shared_from_this()](const beast::error_code &error) {
                if (!error)
                    self->waitedInVain();
            });
        }
        // One deadline for the handshake, the request line and the headers together:
        // a peer that sends a byte now and then gains no time by it.
        beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.HeadDeadline);
        m_stream.async_handshake(asio::ssl::stream_base::server,
                                 [self = shared_from_this()](const beast::error_code &error) { self->onHandshake(error); });
    }

    // Ends the connection at once, without an answer.
    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        leaveRoom();
        m_waitingTimer.cancel();
        beast::get_lowest_layer(m_stream).close();
    }

    // The server stops (on the I/O thread): a connection whose peer is awaited is
    // closed; an answer being written gets the grace.
    void Abort()
    {
        if (m_writing)
            beast::get_lowest_layer(m_stream).expires_after(WriteGrace);
        else if (!m_onWorker)
            Close();
    }

private:
    enum class Place { None, Held, Waiting };

    void takeRoom()
    {
        AddressRoom &room = m_server.Addresses[m_address];
        ++room.Held;
        ++m_server.Held;
        m_place = Place::Held;
        m_idle = true;
        m_idleAt = m_server.Idle.insert(m_server.Idle.end(), this);
        m_addressIdleAt = room.Idle.insert(room.Idle.end(), this);
    }

    // The answer is out and only the peer's end of the session is awaited: the
    // first to go when a request needs the room.
    void becomeIdleFirst()
    {
        if (m_place != Place::Held || m_idle)
            return;
        m_idle = true;
        m_idleAt = m_server.Idle.insert(m_server.Idle.begin(), this);
        AddressRoom &room = m_server.Addresses[m_address];
        m_addressIdleAt = room.Idle.insert(room.Idle.begin(), this);
    }

    // The head has arrived: no longer idle.
    void leaveIdle()
    {
        if (!m_idle)
            return;
        m_idle = false;
        m_server.Idle.erase(m_idleAt);
        m_server.Addresses[m_address].Idle.erase(m_addressIdleAt);
    }

    void leaveRoom()
    {
        if (m_place == Place::Held) {
            leaveIdle();
            --m_server.Held;
            const auto it = m_server.Addresses.find(m_address);
            if (--it->second.Held <= 0)
                m_server.Addresses.erase(it);
        } else if (m_place == Place::Waiting) {
            m_server.Waiting.erase(m_waitingAt);
        }
        m_place = Place::None;
    }

    // A real request in the waiting room takes the place of the oldest idle
    // connection of its address when the address is at its cap, else of the
    // server when the budget is spent; false when there is none to close.
    bool takeIdlePlace()
    {
        Session *idle = nullptr;
        if (m_server.HeldFrom(m_address) >= std::max(m_server.Limits.ConnectionsPerAddress, 1)) {
            const std::list<Session *> &ofAddress = m_server.Addresses[m_address].Idle;
            if (ofAddress.empty())
                return false;
            idle = ofAddress.front();
        } else if (m_server.Held >= m_server.Room.Held) {
            if (m_server.Idle.empty())
                return false;
            idle = m_server.Idle.front();
        }
        if (idle)
            idle->Close();
        m_server.Waiting.erase(m_waitingAt);
        m_place = Place::None;
        m_waitingTimer.cancel();
        takeRoom();
        return true;
    }

    // The waiting room's deadline passed without a whole head: a peer that speaks
    // TLS is told to come back later, one that does not is let go.
    void waitedInVain()
    {
        if (m_closed || m_writing || m_place != Place::Waiting)
            return;
        if (m_tls)
            refuse();
        else
            Close();
    }

    void refuse()
    {
        TStoreHttpAnswer answer = DefaultHttpAnswer(503, "Service Unavailable");
        answer.RetryAfterSeconds = RetryAfterSeconds;
        write(std::move(answer));
    }

    void onHandshake(const beast::error_code &error)
    {
        if (error || m_closed)
            return;
        m_tls = true;
        m_parser.emplace();
        m_parser->header_limit(HeaderLimit);
        // The body's size is judged after the admission, which answers first.
        // (No limit is the largest one: this Beast compares a length with an
        // empty limit as greater.)
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](const beast::error_code &e, std::size_t) { self->onHead(e); });
    }

    void onHead(const beast::error_code &error)
    {
        if (m_closed || m_writing)
            return;
        if (error) {
            if (!PeerGone(error))
                write(DefaultHttpAnswer(400, "Bad Request"));
            return;
        }
        if (m_place == Place::Waiting && !takeIdlePlace()) {
            refuse();
            return;
        }
        leaveIdle();
        const auto &head = m_parser->get();
        m_request.Method = std::string(head.method_string());
        m_request.Target = std::string(head.target());
        m_request.Path = m_request.Target.substr(0, m_request.Target.find('?'));
        m_request.Version = "HTTP/" + std::to_string(head.version() / 10) + '.' + std::to_string(head.version() % 10);
        m_request.RemoteAddress = m_address;
        for (const auto &field : head)
            m_request.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        beast::get_lowest_layer(m_stream).expires_never();
        onWorker(
            [this] {
                try {
                    m_admitted = m_server.AdmitRequest(m_request, m_answer);
                } catch (const std::exception &) {
                    m_admitted = false;
                    m_answer = DefaultHttpAnswer(500, "Internal Server Error");
                }
            },
            [this] { admitted(); });
    }

    void admitted()
    {
        if (!m_admitted) {
            write(std::move(m_answer));
            return;
        }
        if (m_server.Stopping)
            return;
        m_parser->body_limit(m_server.Limits.MaxBodyBytes);
        if (SameName(m_request.Header("Expect"), "100-continue") && !m_parser->is_done()) {
            // The go-ahead only now that the request was admitted.
            m_continue.emplace(http::status::continue_, 11);
            beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.TransferDeadline);
            http::async_write(m_stream, *m_continue, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
                if (!e)
                    self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody()
    {
        if (m_parser->is_done()) {
            serve();
            return;
        }
        beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.TransferDeadline);
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
            if (e == http::error::body_limit)
                self->write(DefaultHttpAnswer(413, "Payload Too Large"));
            else if (e && !PeerGone(e))
                self->write(DefaultHttpAnswer(400, "Bad Request"));
            else if (!e)
                self->serve();
        });
    }

    void serve()
    {
        beast::get_lowest_layer(m_stream).expires_never();
        onWorker(
            [this] {
                try {
                    m_answer = m_server.ServeRequest(m_request, m_parser->get().body());
                } catch (const std::exception &) {
                    m_answer = DefaultHttpAnswer(500, "Internal Server Error");
                }
            },
            [this] { write(std::move(m_answer)); });
    }

    void write(TStoreHttpAnswer answer)
    {
        if (m_closed)
            return;
        m_writing = true;
        m_response.emplace();
        m_response->version(11);
        m_response->result(static_cast<unsigned>(answer.Status));
        m_response->set(http::field::connection, "close");
        if (!answer.ContentType.empty())
            m_response->set(http::field::content_type, answer.ContentType);
        if (answer.RetryAfterSeconds > 0)
            m_response->set(http::field::retry_after, std::to_string(answer.RetryAfterSeconds));
        m_response->body() = std::move(answer.Body);
        m_response->prepare_payload();
        // A HEAD answer names the length of the body it leaves out.
        if (m_request.Method == "HEAD")
            m_response->body().clear();
        beast::get_lowest_layer(m_stream).expires_after(
            m_place == Place::Waiting ? CloseGrace : m_server.Bounded(m_server.Limits.TransferDeadline));
        http::async_write(m_stream, *m_response,
                          [self = shared_from_this()](const beast::error_code &e, std::size_t) { self->written(e); });
    }

    void written(const beast::error_code &error)
    {
        m_writing = false;
        if (!m_request.Method.empty() && m_server.Answer)
            m_server.Answer(m_request);
        // A connection that never got in may still have a read under way: it
        // is closed rather than shut down.
        if (m_place == Place::Waiting)
            Close();
        if (error || m_closed || m_server.Stopping)
            return;
        becomeIdleFirst();
        beast::get_lowest_layer(m_stream).expires_after(CloseGrace);
        m_stream.async_shutdown([self = shared_from_this()](const beast::error_code &) {});
    }

    // Runs job on a worker, then goes on with next on the I/O thread. A job that
    // had not started when the server began to stop is given up with its connection.
    void onWorker(std::function<void()> job, std::function<void()> next)
    {
        m_onWorker = true;
        asio::post(*m_server.Workers, [self = shared_from_this(), job = std::move(job), next = std::move(next)]() mutable {
            TStoreHttpServerState &server = self->m_server;
            const bool ran = !server.Stopping;
            if (ran) {
                {
                    const std::lock_guard lock(server.WorkMutex);
                    ++server.Running;
                }
                job();
                {
                    const std::lock_guard lock(server.WorkMutex);
                    --server.Running;
                }
                server.WorkEnded.notify_all();
            }
            auto executor = self->m_stream.get_executor();
            asio::post(executor, [self = std::move(self), next = std::move(next), ran] {
                self->m_onWorker = false;
                if (ran && !self->m_closed)
                    next();
            });
        });
    }

    TStoreHttpServerState &m_server;
    beast::ssl_stream<beast::tcp_stream> m_stream;
    const std::string m_address;
    // The waiting room's deadline.
    asio::steady_timer m_waitingTimer;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::optional<http::response<http::empty_body>> m_continue;
    std::optional<http::response<http::string_body>> m_response;
    TStoreHttpRequest m_request;
    TStoreHttpAnswer m_answer;
    bool m_admitted = false;
    // The rest is set and read on the I/O thread.
    std::list<Session *>::iterator m_at;
    std::list<Session *>::iterator m_idleAt;
    std::list<Session *>::iterator m_addressIdleAt;
    std::list<Session *>::iterator m_waitingAt;
    Place m_place = Place::None;
    // Held, with the head still awaited.
    bool m_idle = false;
    bool m_tls = false;
    bool m_onWorker = false;
    bool m_writing = false;
    bool m_closed = false;
};

} // namespace

void TStoreHttpServerState::Accept()
{
    Acceptor.async_accept([this](const beast::error_code &error, tcp::socket socket) {
        if (Stopping || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors (files opened elsewhere in the program): the
            // listener waits a little and goes on.
            Pause.expires_after(AcceptPause);
            Pause.async_wait([this](const beast::error_code &e) {
                if (!e && !Stopping)
                    Accept();
            });
            return;
        }
        beast::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(*this, std::move(socket), address)->Start();
        Accept();
    });
}

TStoreHttpServer::TStoreHttpServer(TStoreHttpLimits limits, Admit admit, Serve serve, Answered answered)
    : m_impl(std::make_unique<TStoreHttpServerState>(limits, std::move(admit), std::move(serve), std::move(answered)))
{
}

TStoreHttpServer::~TStoreHttpServer()
{
    Stop();
}

bool TStoreHttpServer::Start(const std::string &host, int port, const SetupTls &setupTls, std::string &error)
{
    TStoreHttpServerState &d = *m_impl;
    d.Tls.emplace(asio::ssl::context::tls_server);
    if (!setupTls(*d.Tls->native_handle()))
        return false;
    rlimit openFiles {};
    if (::getrlimit(RLIMIT_NOFILE, &openFiles) != 0)
        openFiles.rlim_cur = RLIM_INFINITY;
    d.Room = RoomFor(d.Limits.MaxConnections, openFiles.rlim_cur);
    beast::error_code failure;
    const asio::ip::address address = asio::ip::make_address(host, failure);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    if (!failure)
        d.Acceptor.open(endpoint.protocol(), failure);
    if (!failure)
        d.Acceptor.set_option(asio::socket_base::reuse_address(true), failure);
    if (!failure)
        d.Acceptor.bind(endpoint, failure);
    if (!failure)
        d.Acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = failure.message();
        beast::error_code ignored;
        d.Acceptor.close(ignored);
        return false;
    }
    d.BoundPort = d.Acceptor.local_endpoint().port();
    d.Workers.emplace(static_cast<std::size_t>(std::max(d.Limits.Workers, 1)));
    d.KeepRunning.emplace(d.Io.get_executor());
    d.Accept();
    d.IoThread = std::thread([&d] {
        for (;;) {
            try {
                d.Io.run();
                break;
            } catch (const std::exception &) {
                // A handler's failure ends its connection, not the server.
            }
        }
        d.IoEnded.set_value();
    });
    return true;
}

int TStoreHttpServer::Port() const
{
    return m_impl->BoundPort;
}

int TStoreHttpServer::ConnectionBudget() const
{
    return m_impl->Room.Held;
}

void TStoreHttpServer::Stop(const std::function<void()> &cancelWork)
{
    TStoreHttpServerState &d = *m_impl;
    if (!d.IoThread.joinable())
        return;
    const auto begun = std::chrono::steady_clock::now();
    d.Stopping = true;
    asio::post(d.Io, [&d] {
        beast::error_code ignored;
        d.Acceptor.close(ignored);
        d.Pause.cancel();
        // Closing one session changes no other's place in the list.
        for (Session *session : std::vector<Session *>(d.Sessions.begin(), d.Sessions.end()))
            session->Abort();
    });
    // The steps under way get their grace, then their statements are cancelled;
    // those not started are given up.
    {
        std::unique_lock lock(d.WorkMutex);
        const auto ended = [&d] { return d.Running == 0; };
        if (!d.WorkEnded.wait_until(lock, begun + WorkGrace, ended) && cancelWork) {
            lock.unlock();
            cancelWork();
            lock.lock();
            d.WorkEnded.wait_until(lock, begun + WorkGrace + CancelGrace, ended);
        }
    }
    d.Workers->join();
    d.KeepRunning.reset();
    if (d.IoEnded.get_future().wait_until(begun + StopLimit) != std::future_status::ready)
        d.Io.stop();
    d.IoThread.join();
}
