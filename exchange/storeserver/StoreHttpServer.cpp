#include "StoreHttpServer.h"

#include "StoreConnectionRooms.h"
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

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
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
// How long the end of the TLS session may take once the answer is written, and
// an answer from the waiting room.
constexpr std::chrono::milliseconds CloseGrace = 1s;
// An answered connection keeps its place at least this long while its peer
// reads; what the peer still sends is read and dropped until it closes, at
// most this long after the answer, so that the close sends no reset.
constexpr std::chrono::milliseconds ReadingTime = 1s;
constexpr std::chrono::milliseconds LingerLimit = 2s;
// The pause before accepting again when no place can be had, or after a failed accept.
constexpr std::chrono::milliseconds AcceptPause = 50ms;
// How long a connection in the waiting room has for its handshake and head; a
// held connection whose head has not come by then may give way.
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
// The rooms, the sessions and the spare descriptor are the I/O thread's alone.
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
    ~TStoreHttpServerState()
    {
        if (Spare >= 0)
            ::close(Spare);
    }

    // Accepts the next connection when one would find a place, else waits a little.
    void Accept();
    // A place may have come free: a paused listener goes on at once.
    void PlaceFreed();
    // A deadline, cut to the grace once the server stops.
    std::chrono::milliseconds Bounded(std::chrono::milliseconds deadline) const
    {
        return Stopping ? std::min(deadline, WriteGrace) : deadline;
    }
    // The next waiting body is read when a turn is free.
    void NextBody();
    // Gives the spare descriptor up for a connection past the process's limit;
    // false when it is in use or could not be had.
    bool ReleaseSpare();
    // The connection past the limit has ended: the spare is taken again.
    void SpareBack();

    const TStoreHttpLimits Limits;
    const Admit AdmitRequest;
    const Serve ServeRequest;
    const Answered Answer;
    std::atomic<bool> Stopping{false};
    int BoundPort = 0;
    ConnectionRoom Room {1, 8};

    // Every live session, and by id; where each stands.
    std::list<Session *> Sessions;
    std::unordered_map<TStoreConnectionRooms::Id, Session *> ById;
    TStoreConnectionRooms::Id LastId = 0;
    std::optional<TStoreConnectionRooms> Rooms;
    // An accept is under way; the listener waits for a place.
    bool Accepting = false;
    bool Paused = false;
    // A descriptor kept for the one connection that is answered 503 when the
    // process has none left; -1 while that connection uses it.
    int Spare = -1;
    bool SpareInUse = false;
    // Bodies being read, at most so many at once, and those waiting their turn.
    int BodiesRead = 0;
    int BodiesAtOnce = 2;
    // Waiting, a session has nothing under way that would keep it alive.
    std::deque<std::shared_ptr<Session>> BodiesWaiting;
    // What draining connections read and drop.
    std::array<char, 16 * 1024> Dropped {};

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

private:
    // Takes the next connection: into the rooms, or on the spare descriptor.
    void acceptOne(bool beyondLimit);
    void pause();
};

namespace {

// One connection: the TLS handshake and the head within the head deadline, the
// admission on a worker, the body within the transfer deadline, the answer from
// a worker, then the close: the end of the TLS session, and what the peer still
// sends read and dropped until it closes, so that no reset can overtake the
// answer. Lives on the I/O thread but while a step of it runs on a worker. Held
// within the budget, or in the waiting room until its head shows whether it is
// a real request; or, past the process's limit of descriptors, on the spare one
// only to be answered 503.
class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session(TStoreHttpServerState &server, tcp::socket socket, std::string address, bool beyondLimit)
        : m_server(server)
        , m_stream(beast::tcp_stream(std::move(socket)), *server.Tls)
        , m_address(std::move(address))
        , m_id(++server.LastId)
        , m_beyondLimit(beyondLimit)
        , m_headTimer(server.Io)
    {
        m_at = m_server.Sessions.insert(m_server.Sessions.end(), this);
        m_server.ById.emplace(m_id, this);
    }

    ~Session()
    {
        bodyEnded();
        leave();
        m_server.Sessions.erase(m_at);
        m_server.ById.erase(m_id);
        if (m_beyondLimit)
            m_server.SpareBack();
    }

    void Start()
    {
        bool waiting = m_beyondLimit;
        if (!m_beyondLimit) {
            std::vector<TStoreConnectionRooms::Id> gone;
            waiting = m_server.Rooms->Arrive(m_id, m_address, std::chrono::steady_clock::now(), gone)
                == TStoreConnectionRooms::Place::Waiting;
            closeAll(gone);
        }
        // One deadline for the handshake, the request line and the headers together:
        // a peer that sends a byte now and then gains no time by it. In the waiting
        // room it is shorter.
        m_headTimer.expires_after(waiting ? std::min(m_server.Limits.HeadDeadline, WaitingDeadline)
                                          : m_server.Limits.HeadDeadline);
        m_headTimer.async_wait([self = shared_from_this()](const beast::error_code &error) {
            if (!error)
                self->headTimedOut();
        });
        beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.HeadDeadline);
        // The first byte tells a peer that speaks from one that holds a connection silent.
        beast::get_lowest_layer(m_stream).socket().async_wait(
            tcp::socket::wait_read, [self = shared_from_this()](const beast::error_code &error) {
                if (error || self->m_closed) {
                    self->Close();
                    return;
                }
                self->m_spoken = true;
                self->m_stream.async_handshake(asio::ssl::stream_base::server, [self](const beast::error_code &e) {
                    self->onHandshake(e);
                });
            });
    }

    // How long the peer has been silent since the connection was made (the
    // kernel counts the time it waited to be accepted too); nothing once it has
    // sent anything.
    std::optional<std::chrono::milliseconds> SilentFor()
    {
        if (m_spoken || m_closed)
            return std::nullopt;
        beast::error_code ignored;
        tcp::socket &socket = beast::get_lowest_layer(m_stream).socket();
        if (socket.available(ignored) > 0) {
            m_spoken = true;
            return std::nullopt;
        }
        tcp_info info {};
        socklen_t size = sizeof info;
        if (::getsockopt(socket.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_accepted);
        return std::chrono::milliseconds(info.tcpi_last_data_recv);
    }

    // Ends the connection at once, without an answer.
    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        bodyEnded();
        leave();
        m_headTimer.cancel();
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
    void closeAll(const std::vector<TStoreConnectionRooms::Id> &gone)
    {
        for (const TStoreConnectionRooms::Id id : gone)
            if (const auto it = m_server.ById.find(id); it != m_server.ById.end())
                it->second->Close();
    }

    // Gives up its place (once), which may let the listener go on.
    void leave()
    {
        if (m_left)
            return;
        m_left = true;
        if (!m_beyondLimit) {
            m_server.Rooms->Leave(m_id);
            m_server.PlaceFreed();
        }
    }

    bool isWaiting() const
    {
        return m_beyondLimit || m_server.Rooms->PlaceOf(m_id) == TStoreConnectionRooms::Place::Waiting;
    }

    // The head did not come in time. In the waiting room a peer that speaks TLS
    // is told to come back later; any other is let go.
    void headTimedOut()
    {
        if (m_closed || m_headArrived || m_writing || m_answered)
            return;
        if (m_tls && isWaiting())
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
        if (error || m_closed) {
            Close();
            return;
        }
        m_tls = true;
        m_parser.emplace();
        m_parser->header_limit(HeaderLimit);
        // The body's size is judged after the admission, which answers first.
        // (No limit is the largest one: this Beast compares a length with an
        // empty limit as greater.)
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        m_reading = true;
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](const beast::error_code &e, std::size_t) { self->onHead(e); });
    }

    void onHead(const beast::error_code &error)
    {
        m_reading = false;
        if (m_lingerDue) {
            // The read was cancelled for the close of an answered connection.
            linger();
            return;
        }
        if (m_closed || m_writing || m_answered)
            return;
        if (error) {
            if (PeerGone(error))
                Close();
            else
                write(DefaultHttpAnswer(400, "Bad Request"));
            return;
        }
        if (m_beyondLimit) {
            refuse();
            return;
        }
        std::vector<TStoreConnectionRooms::Id> gone;
        const bool held = m_server.Rooms->HeadArrived(m_id, std::chrono::steady_clock::now(), gone);
        closeAll(gone);
        if (!held) {
            refuse();
            return;
        }
        m_headArrived = true;
        m_headTimer.cancel();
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
        if (m_server.Stopping) {
            Close();
            return;
        }
        m_parser->body_limit(m_server.Limits.MaxBodyBytes);
        if (m_parser->is_done()) {
            serve();
            return;
        }
        // A few bodies are read at once, each at the speed its peer sends; the
        // others wait their turn without a deadline, their peers held in their
        // sends. Read all at once, many large bodies would each come so slowly
        // that they ran out of time together.
        if (m_server.BodiesRead < m_server.BodiesAtOnce)
            StartBody();
        else
            m_server.BodiesWaiting.push_back(shared_from_this());
    }

public:
    void StartBody()
    {
        ++m_server.BodiesRead;
        m_bodySlot = true;
        if (SameName(m_request.Header("Expect"), "100-continue")) {
            // The go-ahead only now that the request was admitted and its turn came.
            m_continue.emplace(http::status::continue_, 11);
            beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.TransferDeadline);
            http::async_write(m_stream, *m_continue, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
                if (e)
                    self->Close();
                else
                    self->readBody();
            });
            return;
        }
        readBody();
    }

    bool IsClosed() const { return m_closed; }

private:
    void readBody()
    {
        beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.TransferDeadline);
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
            self->bodyEnded();
            if (e == http::error::body_limit)
                self->write(DefaultHttpAnswer(413, "Payload Too Large"));
            else if (e && !PeerGone(e))
                self->write(DefaultHttpAnswer(400, "Bad Request"));
            else if (e)
                self->Close();
            else
                self->serve();
        });
    }

    // Its body is read (or never will be): the next waiting body's turn.
    void bodyEnded()
    {
        if (!m_bodySlot)
            return;
        m_bodySlot = false;
        --m_server.BodiesRead;
        m_server.NextBody();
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
            isWaiting() ? CloseGrace : m_server.Bounded(m_server.Limits.TransferDeadline));
        http::async_write(m_stream, *m_response,
                          [self = shared_from_this()](const beast::error_code &e, std::size_t) { self->written(e); });
    }

    void written(const beast::error_code &error)
    {
        m_writing = false;
        m_answered = true;
        if (!m_request.Method.empty() && m_server.Answer)
            m_server.Answer(m_request);
        if (error || m_closed || m_server.Stopping) {
            Close();
            return;
        }
        if (!m_beyondLimit)
            m_server.Rooms->Answered(m_id, std::chrono::steady_clock::now());
        m_lingerUntil = std::chrono::steady_clock::now() + LingerLimit;
        if (m_reading) {
            // A connection answered from the waiting room may still be reading
            // its head: that read ends first.
            m_lingerDue = true;
            beast::get_lowest_layer(m_stream).cancel();
            return;
        }
        linger();
    }

    // The answer is out: the TLS session is ended from this side only (a peer
    // still sending is not waited for), the sending side of the connection is
    // shut, and what the peer still sends is read and dropped until it closes,
    // within the linger's bound. Closing with its data unread would send a reset,
    // which can make the peer lose the answer.
    void linger()
    {
        m_lingerDue = false;
        if (m_closed)
            return;
        SSL_set_shutdown(m_stream.native_handle(), SSL_RECEIVED_SHUTDOWN);
        beast::get_lowest_layer(m_stream).expires_after(CloseGrace);
        m_stream.async_shutdown([self = shared_from_this()](const beast::error_code &error) {
            if (error || self->m_closed) {
                self->Close();
                return;
            }
            beast::error_code ignored;
            beast::get_lowest_layer(self->m_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
            beast::get_lowest_layer(self->m_stream).expires_at(self->m_lingerUntil);
            self->drain();
        });
    }

    void drain()
    {
        beast::get_lowest_layer(m_stream).async_read_some(
            asio::buffer(m_server.Dropped), [self = shared_from_this()](const beast::error_code &error, std::size_t) {
                if (self->m_closed)
                    return;
                if (error)
                    self->Close();
                else
                    self->drain();
            });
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
                else
                    self->Close();
            });
        });
    }

    TStoreHttpServerState &m_server;
    beast::ssl_stream<beast::tcp_stream> m_stream;
    const std::string m_address;
    const TStoreConnectionRooms::Id m_id;
    // Accepted on the spare descriptor, outside the rooms.
    const bool m_beyondLimit;
    // The head's deadline (the waiting room's, while waiting).
    asio::steady_timer m_headTimer;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::optional<http::response<http::empty_body>> m_continue;
    std::optional<http::response<http::string_body>> m_response;
    TStoreHttpRequest m_request;
    TStoreHttpAnswer m_answer;
    bool m_admitted = false;
    // The rest is set and read on the I/O thread.
    std::list<Session *>::iterator m_at;
    const std::chrono::steady_clock::time_point m_accepted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lingerUntil;
    bool m_spoken = false;
    bool m_tls = false;
    bool m_reading = false;
    bool m_headArrived = false;
    bool m_onWorker = false;
    bool m_writing = false;
    bool m_answered = false;
    // Holds one of the turns to read a body.
    bool m_bodySlot = false;
    // The close waits for the head's read to end.
    bool m_lingerDue = false;
    bool m_left = false;
    bool m_closed = false;
};

} // namespace

void TStoreHttpServerState::Accept()
{
    if (Stopping || Accepting)
        return;
    // No place for one more: the listener's queue keeps the newcomers, unanswered
    // but not refused, until one comes free.
    if (!Rooms->CanAccept(std::chrono::steady_clock::now())) {
        pause();
        return;
    }
    acceptOne(false);
}

void TStoreHttpServerState::acceptOne(bool beyondLimit)
{
    Accepting = true;
    Acceptor.async_accept([this, beyondLimit](const beast::error_code &error, tcp::socket socket) {
        Accepting = false;
        if (Stopping || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors (files opened elsewhere in the program): one
            // connection is taken on the spare one to be answered 503; then the
            // listener waits a little and goes on.
            if (beyondLimit)
                SpareBack();
            else if (error == asio::error::no_descriptors && ReleaseSpare()) {
                acceptOne(true);
                return;
            }
            pause();
            return;
        }
        beast::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(*this, std::move(socket), address, beyondLimit)->Start();
        Accept();
    });
}

void TStoreHttpServerState::NextBody()
{
    while (!Stopping && BodiesRead < BodiesAtOnce && !BodiesWaiting.empty()) {
        const std::shared_ptr<Session> next = std::move(BodiesWaiting.front());
        BodiesWaiting.pop_front();
        if (!next->IsClosed())
            next->StartBody();
    }
}

void TStoreHttpServerState::pause()
{
    Paused = true;
    Pause.expires_after(AcceptPause);
    Pause.async_wait([this](const beast::error_code &error) {
        if (error)
            return;
        Paused = false;
        Accept();
    });
}

void TStoreHttpServerState::PlaceFreed()
{
    if (!Paused || Stopping)
        return;
    Paused = false;
    Pause.cancel();
    Accept();
}

bool TStoreHttpServerState::ReleaseSpare()
{
    if (SpareInUse)
        return false;
    if (Spare < 0)
        Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (Spare < 0)
        return false;
    ::close(Spare);
    Spare = -1;
    SpareInUse = true;
    return true;
}

void TStoreHttpServerState::SpareBack()
{
    SpareInUse = false;
    if (Spare < 0 && !Stopping)
        Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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
    TStoreConnectionRooms::Limits rooms;
    rooms.Held = d.Room.Held;
    rooms.PerAddress = d.Limits.ConnectionsPerAddress;
    rooms.Waiting = d.Room.Waiting;
    rooms.HeadPatience = std::min(d.Limits.HeadDeadline, WaitingDeadline);
    rooms.ReadingTime = ReadingTime;
    d.Rooms.emplace(rooms, [&d](TStoreConnectionRooms::Id id) -> std::optional<std::chrono::milliseconds> {
        const auto it = d.ById.find(id);
        if (it == d.ById.end())
            return std::nullopt;
        return it->second->SilentFor();
    });
    d.Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    d.BodiesAtOnce = 2 * std::max(d.Limits.Workers, 1);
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
        d.BodiesWaiting.clear();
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
