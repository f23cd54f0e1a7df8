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

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// How long the answers of the steps under way may still take once the server stops.
constexpr std::chrono::milliseconds StopGrace = 2s;
// How long a peer may take to end the TLS session once its answer is sent.
constexpr std::chrono::milliseconds CloseGrace = 1s;
// The pause before accepting again after a failed accept (no descriptors left).
constexpr std::chrono::milliseconds AcceptPause = 50ms;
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
        return Stopping ? std::min(deadline, StopGrace) : deadline;
    }

    const TStoreHttpLimits Limits;
    const Admit AdmitRequest;
    const Serve ServeRequest;
    const Answered Answer;
    std::atomic<bool> Stopping{false};
    int BoundPort = 0;

    // Guards the two below; the sessions' count per peer address and the live sessions.
    std::mutex Mutex;
    std::map<std::string, int> PerAddress;
    std::set<Session *> Sessions;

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
// on a worker.
class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session(TStoreHttpServerState &server, tcp::socket socket, std::string address)
        : m_server(server), m_stream(beast::tcp_stream(std::move(socket)), *server.Tls), m_address(std::move(address))
    {
        const std::lock_guard lock(m_server.Mutex);
        m_server.Sessions.insert(this);
    }

    ~Session()
    {
        const std::lock_guard lock(m_server.Mutex);
        m_server.Sessions.erase(this);
        const auto it = m_server.PerAddress.find(m_address);
        if (it != m_server.PerAddress.end() && --it->second <= 0)
            m_server.PerAddress.erase(it);
    }

    void Start()
    {
        // One deadline for the handshake, the request line and the headers together:
        // a peer that sends a byte now and then gains no time by it.
        beast::get_lowest_layer(m_stream).expires_after(m_server.Limits.HeadDeadline);
        m_stream.async_handshake(asio::ssl::stream_base::server,
                                 [self = shared_from_this()](const beast::error_code &error) { self->onHandshake(error); });
    }

    // The server stops (on the I/O thread): a connection whose peer is awaited is closed.
    void Abort()
    {
        if (!m_onWorker)
            beast::get_lowest_layer(m_stream).close();
    }

private:
    void onHandshake(const beast::error_code &error)
    {
        if (error)
            return;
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
        if (error) {
            if (!PeerGone(error))
                write(DefaultHttpAnswer(400, "Bad Request"));
            return;
        }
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
        m_response.emplace();
        m_response->version(11);
        m_response->result(static_cast<unsigned>(answer.Status));
        m_response->set(http::field::connection, "close");
        if (!answer.ContentType.empty())
            m_response->set(http::field::content_type, answer.ContentType);
        m_response->body() = std::move(answer.Body);
        m_response->prepare_payload();
        // A HEAD answer names the length of the body it leaves out.
        if (m_request.Method == "HEAD")
            m_response->body().clear();
        beast::get_lowest_layer(m_stream).expires_after(m_server.Bounded(m_server.Limits.TransferDeadline));
        http::async_write(m_stream, *m_response,
                          [self = shared_from_this()](const beast::error_code &e, std::size_t) { self->written(e); });
    }

    void written(const beast::error_code &error)
    {
        if (!m_request.Method.empty() && m_server.Answer)
            m_server.Answer(m_request);
        if (error || m_server.Stopping)
            return;
        beast::get_lowest_layer(m_stream).expires_after(CloseGrace);
        m_stream.async_shutdown([self = shared_from_this()](const beast::error_code &) {});
    }

    // Runs job on a worker, then goes on with next on the I/O thread. A job that
    // had not started when the server began to stop is given up with its connection.
    void onWorker(std::function<void()> job, std::function<void()> next)
    {
        m_onWorker = true;
        asio::post(*m_server.Workers, [self = shared_from_this(), job = std::move(job), next = std::move(next)]() mutable {
            const bool ran = !self->m_server.Stopping;
            if (ran)
                job();
            auto executor = self->m_stream.get_executor();
            asio::post(executor, [self = std::move(self), next = std::move(next), ran] {
                self->m_onWorker = false;
                if (ran)
                    next();
            });
        });
    }

    TStoreHttpServerState &m_server;
    beast::ssl_stream<beast::tcp_stream> m_stream;
    const std::string m_address;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::optional<http::response<http::empty_body>> m_continue;
    std::optional<http::response<http::string_body>> m_response;
    TStoreHttpRequest m_request;
    TStoreHttpAnswer m_answer;
    bool m_admitted = false;
    // Set and read on the I/O thread.
    bool m_onWorker = false;
};

} // namespace

void TStoreHttpServerState::Accept()
{
    Acceptor.async_accept([this](const beast::error_code &error, tcp::socket socket) {
        if (Stopping || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors, most likely: the listener waits a little and goes on.
            Pause.expires_after(AcceptPause);
            Pause.async_wait([this](const beast::error_code &e) {
                if (!e && !Stopping)
                    Accept();
            });
            return;
        }
        beast::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        bool admitted = false;
        {
            const std::lock_guard lock(Mutex);
            int &count = PerAddress[address];
            admitted = count < std::max(Limits.ConnectionsPerAddress, 1);
            if (admitted)
                ++count;
        }
        if (admitted) {
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(*this, std::move(socket), address)->Start();
        } else {
            socket.close(ignored);
        }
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

void TStoreHttpServer::Stop()
{
    TStoreHttpServerState &d = *m_impl;
    if (!d.IoThread.joinable())
        return;
    d.Stopping = true;
    asio::post(d.Io, [&d] {
        beast::error_code ignored;
        d.Acceptor.close(ignored);
        d.Pause.cancel();
        const std::lock_guard lock(d.Mutex);
        for (Session *session : d.Sessions)
            session->Abort();
    });
    // The steps under way end (those not started are given up); their answers
    // are written within the grace.
    d.Workers->join();
    d.KeepRunning.reset();
    if (d.IoEnded.get_future().wait_for(StopGrace + 500ms) != std::future_status::ready)
        d.Io.stop();
    d.IoThread.join();
}
