#include "StoreHttpServer.h"

#include "StoreConnectionRooms.h"
#include "StorePeerSocket.h"
#include "StorePortClaim.h"
#include "StoreServerText.h"
#include "StoreTlsResumption.h"

#include <QString>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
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
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
// The connections taken from the listener's queue at one turn of the I/O thread.
constexpr int AcceptBatch = 32;
// The sockets that listen on the port together (SO_REUSEPORT), each with the
// system's longest queue: a crowd larger than one queue (4,096 on Linux) would
// keep it full, and the system would drop a handheld's connection request.
constexpr int ListeningSockets = 4;
// How much of its peer's own time a session in the waiting room has for its
// handshake and head; a held one whose head has not come by then may give way.
constexpr std::chrono::milliseconds Patience = 2s;
// How long a real request in the waiting room asks for a held place (of the
// server's time: its peer waits for the answer) before it is answered 503. A
// crowd's requests from one address then wait for its places to turn over,
// rather than be told to come back once their handshakes are done.
constexpr std::chrono::milliseconds AskingTime = 1s;
// How long a greeting begun (its first TLS record) may take of its peer's time
// before the connection gives way; a client writes it at once.
constexpr std::chrono::milliseconds GreetingPatience = 50ms;
// An address none of whose heads has come for this long, while its sessions
// have kept the server waiting as long, lets its parked connections go.
constexpr std::chrono::milliseconds StuckTime = 300ms;
// The longest greeting taken: a TLS record of the largest size, and its header.
constexpr std::size_t GreetingLimit = 5 + 16384 + 2048;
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
    int Gate;
};

ConnectionRoom RoomFor(int configured, rlim_t openFiles)
{
    ConnectionRoom room {};
    room.Waiting = std::clamp(configured / 8, 8, 64);
    room.Gate = room.Waiting;
    room.Held = std::max(configured, 1);
    if (openFiles != RLIM_INFINITY) {
        // The gate's size again for the connections past the budget: those that
        // came in until they speak, and those being told 503 as they give way.
        const auto half = static_cast<long long>(openFiles / 2) - room.Waiting - 2 * room.Gate;
        room.Held = static_cast<int>(std::clamp<long long>(half, 1, room.Held));
    }
    return room;
}

// The time a connection's peer keeps the server waiting, in the peer's own
// time: a read counts from its start, while nothing is there to be read, until
// the peer's next bytes arrive (as the kernel tells it), not until the I/O
// thread gets to them; before the peer's first byte, its silence since the
// connection was made (the kernel counts the time it waited to be accepted).
// So a server that is slow itself charges no peer with its delay. On the I/O
// thread only.
class TPeerClock
{
public:
    using Clock = std::chrono::steady_clock;

    void Attach(int fd, Clock::time_point now)
    {
        m_fd = fd;
        const KernelView view = kernel(now);
        if (view.received > 0) {
            // It spoke while it waited to be accepted.
            m_spoken = true;
            m_made = now;
        } else {
            m_made = now - view.sinceLastData;
        }
    }
    void ReadStarted(Clock::time_point now)
    {
        m_reading = true;
        m_readOwes = false;
        if (!m_counting || m_fd < 0)
            return;
        if (available() > 0) {
            noteSpoken(now);
            return;
        }
        // Before its first byte the peer is silent, which is counted apart.
        m_readOwes = m_spoken;
        m_readSince = now;
        m_receivedAtStart = kernel(now).received;
    }
    void ReadEnded(Clock::time_point now, std::size_t bytes)
    {
        if (!m_reading)
            return;
        m_reading = false;
        if (m_readOwes)
            m_owed += waited(now);
        m_readOwes = false;
        if (bytes > 0 && !m_spoken && m_fd >= 0)
            noteSpoken(now);
    }
    // Whether reads are counted: from the start to the head, and during the body.
    void Count(bool counting) { m_counting = counting; }

    // How long the peer has been silent since the connection was made; nothing
    // once it has sent anything.
    std::optional<std::chrono::milliseconds> Silent(Clock::time_point now)
    {
        if (m_spoken || m_fd < 0)
            return std::nullopt;
        // Bytes the I/O thread has not got to yet count as spoken, whether still
        // in the socket or already read by a read whose end is yet to run.
        if (kernel(now).received > 0) {
            noteSpoken(now);
            return std::nullopt;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - m_made);
    }
    // The time the server waited for bytes the peer owed it since its first byte.
    std::chrono::milliseconds Owed(Clock::time_point now)
    {
        const auto owed = m_reading && m_readOwes ? m_owed + waited(now) : m_owed;
        return std::chrono::duration_cast<std::chrono::milliseconds>(owed);
    }
    // A greeting read so far is whole or not: one that is not, come in many
    // small segments, is being dripped.
    void NoteGreeting(bool whole, Clock::time_point now)
    {
        if (whole || m_fd < 0)
            return;
        const KernelView view = kernel(now);
        m_dripping = view.segments >= DrippedSegments && view.received < DrippedBytesPerSegment * view.segments;
    }
    bool Dripping() const { return m_dripping; }
    // Its silence and what it owed since: the peer's whole time.
    std::chrono::milliseconds PeerTime(Clock::time_point now)
    {
        const std::optional<std::chrono::milliseconds> silent = Silent(now);
        return (silent ? *silent : std::chrono::duration_cast<std::chrono::milliseconds>(m_silence)) + Owed(now);
    }

private:
    // What the kernel says of the connection: how long ago the peer's last bytes
    // arrived (or, before any, the connection was made), and the bytes received.
    struct KernelView
    {
        Clock::duration sinceLastData {};
        std::uint64_t received = 0;
        std::uint64_t segments = 0;
    };
    // A greeting in this many segments or more, of fewer bytes each than this on
    // the whole, is dripped.
    static constexpr std::uint64_t DrippedSegments = 3;
    static constexpr std::uint64_t DrippedBytesPerSegment = 64;
    KernelView kernel(Clock::time_point now) const
    {
        const std::optional<TPeerSocketView> view = PeerSocketView(m_fd);
        if (!view)
            return {now - m_readSince, m_receivedAtStart, 0};
        return {view->SinceLastData, view->Received, view->DataSegments};
    }
    std::size_t available() const
    {
        int count = 0;
        return ::ioctl(m_fd, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    void noteSpoken(Clock::time_point now)
    {
        m_spoken = true;
        m_silence = std::max(Clock::duration::zero(), now - kernel(now).sinceLastData - m_made);
    }
    // How long the read under way waited for the peer: until its bytes came (as
    // the kernel tells it), or until now when none has come since it began.
    Clock::duration waited(Clock::time_point now) const
    {
        const KernelView view = kernel(now);
        const Clock::time_point until = view.received != m_receivedAtStart ? now - view.sinceLastData : now;
        return std::max(Clock::duration::zero(), until - m_readSince);
    }

    int m_fd = -1;
    bool m_counting = true;
    bool m_spoken = false;
    Clock::time_point m_made;
    Clock::duration m_silence {};
    bool m_reading = false;
    bool m_readOwes = false;
    Clock::time_point m_readSince;
    std::uint64_t m_receivedAtStart = 0;
    Clock::duration m_owed {};
    bool m_dripping = false;
};

// The rate policy of a connection's stream that tells its peer clock when a
// read begins and ends; it limits nothing.
class TPeerClockPolicy
{
public:
    TPeerClock *Peer = nullptr;

private:
    friend class beast::rate_policy_access;
    std::size_t available_read_bytes()
    {
        if (Peer)
            Peer->ReadStarted(std::chrono::steady_clock::now());
        return (std::numeric_limits<std::size_t>::max)();
    }
    std::size_t available_write_bytes() { return (std::numeric_limits<std::size_t>::max)(); }
    void transfer_read_bytes(std::size_t bytes)
    {
        if (Peer)
            Peer->ReadEnded(std::chrono::steady_clock::now(), bytes);
    }
    void transfer_write_bytes(std::size_t) {}
    void on_timer() {}
};

using MeteredStream = beast::basic_stream<tcp, asio::any_io_executor, TPeerClockPolicy>;
using TlsStream = beast::ssl_stream<MeteredStream>;

// The bytes of a greeting read so far are a whole first TLS record (or are not
// TLS at all, which the handshake then refuses).
bool WholeGreeting(const std::string &bytes)
{
    if (bytes.empty())
        return false;
    // A TLS handshake record: type 22, then the version and the length.
    if (static_cast<unsigned char>(bytes[0]) != 22)
        return true;
    if (bytes.size() < 5)
        return false;
    const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(bytes[3])) << 8)
        | static_cast<unsigned char>(bytes[4]);
    return 5 + length > GreetingLimit || bytes.size() >= 5 + length;
}

// How many bytes of the greeting are still to come (at least one).
std::size_t GreetingWanted(const std::string &bytes)
{
    if (bytes.size() < 5)
        return 5 - bytes.size();
    const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(bytes[3])) << 8)
        | static_cast<unsigned char>(bytes[4]);
    return std::max<std::size_t>(5 + length - bytes.size(), 1);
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
    // Answers who holds the port to each second server that asks.
    void AnswerClaim();
    // A place may have come free: the parked connections take the sessions to
    // be had, and a paused listener goes on at once.
    void PlaceFreed();
    // Connections parked at the gate wait for a session, or requests for a held
    // place: looked at again shortly.
    void Parked();
    void Asking() { scheduleTick(); }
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
    // Closes the connections the rooms let go.
    void CloseAll(const std::vector<TStoreConnectionRooms::Id> &gone);

    const TStoreHttpLimits Limits;
    const Admit AdmitRequest;
    const Serve ServeRequest;
    const Answered Answer;
    std::atomic<bool> Stopping{false};
    int BoundPort = 0;
    ConnectionRoom Room {1, 8, 8};
    // How much of its peer's time a session in the waiting room has for its head.
    std::chrono::milliseconds SessionPatience = Patience;

    // Every live session, and by id; where each stands.
    std::list<Session *> Sessions;
    std::unordered_map<TStoreConnectionRooms::Id, Session *> ById;
    TStoreConnectionRooms::Id LastId = 0;
    std::optional<TStoreConnectionRooms> Rooms;
    // The listening sockets of the port, and on which an accept is under way;
    // the listener waits for a place.
    std::vector<std::unique_ptr<tcp::acceptor>> Acceptors;
    std::vector<bool> Accepting;
    bool Paused = false;
    // The claim on the port, held while the server listens, and its socket as
    // the I/O thread waits on it.
    std::unique_ptr<TStorePortClaim> Claim;
    std::optional<asio::posix::stream_descriptor> ClaimSocket;
    // The tick that looks again at a paused listener and at the parked connections.
    bool Ticking = false;
    bool Promoting = false;
    bool PromoteAgain = false;
    // A descriptor kept for the one connection that is answered 503 when the
    // process has none left; -1 while that connection uses it.
    int Spare = -1;
    bool SpareInUse = false;
    // Sessions that gave their places up and are being answered 503, outside the budget.
    int Leaving = 0;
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

    // Sessions resumed, and the listed devices known by them; it outlives the
    // TLS context, whose ticket callback it serves.
    TStoreTlsResumption Resumption;
    std::optional<asio::ssl::context> Tls;
    asio::io_context Io{1};
    asio::steady_timer Tick{Io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> KeepRunning;
    std::optional<asio::thread_pool> Workers;
    std::promise<void> IoEnded;
    std::thread IoThread;

private:
    // Takes the next connection of a listening socket: into the rooms, or on
    // the spare descriptor.
    void acceptOne(size_t listener);
    // Out of descriptors: the connection waiting at the listener, if any, taken
    // on the spare descriptor; false when none was.
    bool acceptOnSpare(size_t listener);
    void take(tcp::socket socket, bool beyondLimit);
    // Takes the connections the socket's queue holds now, as places allow.
    void acceptWaiting(size_t listener);
    void scheduleTick();
    void promote();
};

namespace {

// One connection. At the gate only its greeting (the first TLS record) is read,
// with no TLS session yet: a peer that does not send it at once costs a
// descriptor and a few bytes, and gives way when its place is wanted. With its
// greeting whole it takes a session (or waits parked at the gate until one comes
// free): the TLS handshake and the head within the head deadline, the admission
// on a worker, the body within the transfer deadline, the answer from a worker,
// then the close: the end of the TLS session, and what the peer still sends read
// and dropped until it closes, so that no reset can overtake the answer. Every
// deadline before the answer counts its peer's own time only (TPeerClock).
// Lives on the I/O thread but while a step of it runs on a worker. Past the
// process's limit of descriptors it lives on the spare one only to be answered 503.
class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session(TStoreHttpServerState &server, tcp::socket socket, std::string address, bool beyondLimit)
        : m_server(server)
        , m_tcp(std::in_place, TPeerClockPolicy {}, std::move(socket))
        , m_address(std::move(address))
        , m_id(++server.LastId)
        , m_beyondLimit(beyondLimit)
        , m_deadline(server.Io)
    {
        m_tcp->rate_policy().Peer = &m_clock;
        m_at = m_server.Sessions.insert(m_server.Sessions.end(), this);
        m_server.ById.emplace(m_id, this);
    }

    ~Session()
    {
        if (m_leaving)
            --m_server.Leaving;
        bodyEnded();
        leave();
        m_server.Sessions.erase(m_at);
        m_server.ById.erase(m_id);
        spareBack();
    }

    void Start()
    {
        const auto now = std::chrono::steady_clock::now();
        m_clock.Attach(lowest().socket().native_handle(), now);
        if (!m_beyondLimit) {
            std::vector<TStoreConnectionRooms::Id> gone;
            m_server.Rooms->Arrive(m_id, m_address, now, gone);
            m_server.CloseAll(gone);
        }
        armDeadline();
        readGreeting();
    }

    // What its peer has cost so far, in its own time.
    TStoreConnectionRooms::PeerTime PeerTime()
    {
        const auto now = std::chrono::steady_clock::now();
        return {m_clock.Silent(now), m_clock.Owed(now), m_clock.Dripping()};
    }

    // It was parked at the gate and has a session now.
    void Promoted()
    {
        if (!m_closed)
            startTls();
    }

    // It gives its place up for another: a session whose TLS is up and whose
    // head has not come is told 503 with Retry-After on its way out (its peer,
    // slow but maybe a client, reads that rather than a reset when it sends its
    // request), as long as few are being told at once; any other ends at once.
    void GiveWay()
    {
        if (m_closed)
            return;
        if (!m_tlsUp || m_headArrived || m_writing || m_answered || m_server.Leaving >= m_server.Room.Gate / 2) {
            Close();
            return;
        }
        leave();
        m_leaving = true;
        ++m_server.Leaving;
        refuse();
    }

    // Ends the connection at once, without an answer.
    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        bodyEnded();
        leave();
        m_deadline.cancel();
        lowest().close();
        spareBack();
    }

    // The server stops (on the I/O thread): a connection whose peer is awaited is
    // closed; an answer being written gets the grace.
    void Abort()
    {
        if (m_writing)
            lowest().expires_after(WriteGrace);
        else if (!m_onWorker)
            Close();
    }

private:
    MeteredStream &lowest() { return m_tls ? beast::get_lowest_layer(*m_tls) : *m_tcp; }

    // Past the limit, its descriptor is the spare again as it is closed, not once
    // the session goes: in between, the listener would take a waiting connection
    // on it, which would then find no descriptor for its work (answered 500).
    void spareBack()
    {
        if (!m_beyondLimit || m_spareBack || (!m_tls && !m_tcp))
            return;
        m_spareBack = true;
        beast::error_code ignored;
        lowest().socket().close(ignored);
        m_server.SpareBack();
    }

    // Gives up its place (once), which may let a parked connection or the listener go on.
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

    // In the waiting room, or outside the rooms (past the last descriptor, or
    // giving its place up): it is answered with the shorter grace.
    bool isWaiting() const
    {
        return m_beyondLimit || m_leaving || m_server.Rooms->PlaceOf(m_id) == TStoreConnectionRooms::Place::Waiting;
    }

    // The greeting is read into a buffer of its own, a little at a time, until
    // its record is whole; the handshake then starts from it.
    void readGreeting()
    {
        const std::size_t had = m_greeting.size();
        m_greeting.resize(had + std::min(GreetingWanted(m_greeting), GreetingLimit - had));
        lowest().async_read_some(asio::buffer(m_greeting.data() + had, m_greeting.size() - had),
                                 [self = shared_from_this(), had](const beast::error_code &error, std::size_t n) {
                                     self->m_greeting.resize(had + n);
                                     if (self->m_closed)
                                         return;
                                     if (error) {
                                         self->Close();
                                         return;
                                     }
                                     const bool whole = WholeGreeting(self->m_greeting)
                                         || self->m_greeting.size() >= GreetingLimit;
                                     self->m_clock.NoteGreeting(whole, std::chrono::steady_clock::now());
                                     if (whole) {
                                         self->greeted();
                                         return;
                                     }
                                     if (!self->m_beyondLimit)
                                         self->m_server.Rooms->Spoke(self->m_id);
                                     self->readGreeting();
                                 });
    }

    void greeted()
    {
        if (m_beyondLimit) {
            startTls();
            return;
        }
        // A listed device is known by the ticket or session it offers to resume.
        const auto now = std::chrono::steady_clock::now();
        const bool known = m_server.Resumption.Known(m_server.Resumption.Offered(m_greeting), now);
        std::vector<TStoreConnectionRooms::Id> gone;
        const std::optional<TStoreConnectionRooms::Place> place = m_server.Rooms->Greeted(m_id, now, gone, known);
        m_server.CloseAll(gone);
        if (m_closed)
            return;
        if (place)
            startTls();
        else
            m_server.Parked();
    }

    void startTls()
    {
        m_tls.emplace(std::move(*m_tcp), *m_server.Tls);
        m_tcp.reset();
        TStoreTlsResumption::Watch(*m_tls->native_handle(), m_given);
        // A session in the waiting room has less time.
        armDeadline();
        m_tls->async_handshake(asio::ssl::stream_base::server, asio::buffer(m_greeting),
                               [self = shared_from_this()](const beast::error_code &e, std::size_t) {
                                   self->m_greeting = std::string();
                                   self->onHandshake(e);
                               });
    }

    // The deadlines before the head, in the peer's own time: the head's from
    // the accept (silence included) and, in the waiting room, the patience
    // since its first byte. The timer looks again when it falls due, so that
    // the server's own delay is never charged to the peer.
    void armDeadline()
    {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::milliseconds left = std::max(timeLeft(now), std::chrono::milliseconds(1));
        m_deadline.expires_after(left);
        m_deadline.async_wait([self = shared_from_this()](const beast::error_code &error) {
            if (!error)
                self->deadlineDue();
        });
    }

    std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point now)
    {
        if (m_headArrived) {
            // The body: its own deadline, of what its peer owes since it began.
            return m_server.Limits.TransferDeadline - (m_clock.Owed(now) - m_bodyOwedFrom);
        }
        std::chrono::milliseconds left = m_server.Limits.HeadDeadline - m_clock.PeerTime(now);
        if (m_tls && isWaiting())
            left = std::min(left, m_server.SessionPatience - m_clock.Owed(now));
        return left;
    }

    void deadlineDue()
    {
        if (m_closed || m_writing || m_answered || (m_headArrived && !m_bodySlot))
            return;
        if (timeLeft(std::chrono::steady_clock::now()) > std::chrono::milliseconds(0)) {
            armDeadline();
            return;
        }
        if (m_headArrived) {
            // The body did not come in time.
            Close();
            return;
        }
        // The head did not come in time. In the waiting room a peer that speaks
        // TLS is told to come back later; any other is let go.
        if (m_tlsUp && isWaiting())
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
        m_tlsUp = true;
        m_parser.emplace();
        m_parser->header_limit(HeaderLimit);
        // The body's size is judged after the admission, which answers first.
        // (No limit is the largest one: this Beast compares a length with an
        // empty limit as greater.)
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        m_reading = true;
        http::async_read_header(*m_tls, m_buffer, *m_parser,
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
        m_clock.Count(false);
        if (m_beyondLimit) {
            refuse();
            return;
        }
        std::vector<TStoreConnectionRooms::Id> gone;
        const bool held = m_server.Rooms->HeadArrived(m_id, std::chrono::steady_clock::now(), gone);
        m_server.CloseAll(gone);
        if (m_closed)
            return;
        if (!held) {
            ask();
            return;
        }
        work();
    }

    // The request waits in the waiting room for a held place; when none comes
    // free within the asking time, it is told to come back.
    void ask()
    {
        m_asking = true;
        m_deadline.expires_after(AskingTime);
        m_deadline.async_wait([self = shared_from_this()](const beast::error_code &error) {
            if (error || !self->m_asking || self->m_closed)
                return;
            self->m_asking = false;
            self->m_server.Rooms->Refused(self->m_id);
            self->refuse();
        });
        m_server.Asking();
    }

public:
    // An asking request has a held place now.
    void Work()
    {
        if (m_closed || !m_asking)
            return;
        m_asking = false;
        work();
    }

private:
    void work()
    {
        m_headArrived = true;
        m_deadline.cancel();
        const auto &head = m_parser->get();
        m_request.Method = std::string(head.method_string());
        m_request.Target = std::string(head.target());
        m_request.Path = m_request.Target.substr(0, m_request.Target.find('?'));
        m_request.Version = "HTTP/" + std::to_string(head.version() / 10) + '.' + std::to_string(head.version() % 10);
        m_request.RemoteAddress = m_address;
        for (const auto &field : head)
            m_request.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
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
        // A listed device with the service account: its address is a shop's,
        // and what its connection resumes by is the device's.
        const auto now = std::chrono::steady_clock::now();
        if (!m_beyondLimit)
            m_server.Rooms->Served(m_address, now);
        m_server.Resumption.Know(m_request.Header("deviceid"), *m_tls->native_handle(), m_given, now);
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
            lowest().expires_after(m_server.Limits.TransferDeadline);
            http::async_write(*m_tls, *m_continue, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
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
        lowest().expires_never();
        m_clock.Count(true);
        m_bodyOwedFrom = m_clock.Owed(std::chrono::steady_clock::now());
        armDeadline();
        http::async_read(*m_tls, m_buffer, *m_parser, [self = shared_from_this()](const beast::error_code &e, std::size_t) {
            self->m_clock.Count(false);
            self->m_deadline.cancel();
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
        if (m_closed || !m_tls)
            return;
        m_writing = true;
        m_deadline.cancel();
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
        lowest().expires_after(isWaiting() ? CloseGrace : m_server.Bounded(m_server.Limits.TransferDeadline));
        http::async_write(*m_tls, *m_response,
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
            lowest().cancel();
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
        SSL_set_shutdown(m_tls->native_handle(), SSL_RECEIVED_SHUTDOWN);
        lowest().expires_after(CloseGrace);
        m_tls->async_shutdown([self = shared_from_this()](const beast::error_code &error) {
            if (error || self->m_closed) {
                self->Close();
                return;
            }
            beast::error_code ignored;
            self->lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            self->lowest().expires_at(self->m_lingerUntil);
            self->drain();
        });
    }

    void drain()
    {
        lowest().async_read_some(asio::buffer(m_server.Dropped),
                                 [self = shared_from_this()](const beast::error_code &error, std::size_t n) {
                                     if (self->m_closed)
                                         return;
                                     if (error) {
                                         self->Close();
                                         return;
                                     }
                                     // It sends a next request: it has read its answer.
                                     if (n > 0 && !self->m_beyondLimit)
                                         self->m_server.Rooms->NextRequest(self->m_id);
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
            auto executor = self->lowest().get_executor();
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
    // The peer's own time; the stream's reads tell it.
    TPeerClock m_clock;
    // The connection at the gate, and once its greeting is whole, under TLS.
    std::optional<MeteredStream> m_tcp;
    // The tickets its TLS issued (declared first: the TLS refers to it).
    TStoreTlsResumption::Tokens m_given;
    std::optional<TlsStream> m_tls;
    std::string m_greeting;
    const std::string m_address;
    const TStoreConnectionRooms::Id m_id;
    // Accepted on the spare descriptor, outside the rooms.
    const bool m_beyondLimit;
    bool m_spareBack = false;
    // The deadline before the head (the waiting room's, while waiting), and the body's.
    asio::steady_timer m_deadline;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::optional<http::response<http::empty_body>> m_continue;
    std::optional<http::response<http::string_body>> m_response;
    TStoreHttpRequest m_request;
    TStoreHttpAnswer m_answer;
    bool m_admitted = false;
    // The rest is set and read on the I/O thread.
    std::list<Session *>::iterator m_at;
    std::chrono::steady_clock::time_point m_lingerUntil;
    std::chrono::milliseconds m_bodyOwedFrom {0};
    bool m_tlsUp = false;
    bool m_reading = false;
    bool m_headArrived = false;
    // Its head came and it waits for a held place.
    bool m_asking = false;
    bool m_onWorker = false;
    bool m_writing = false;
    bool m_answered = false;
    // Holds one of the turns to read a body.
    bool m_bodySlot = false;
    // The close waits for the head's read to end.
    bool m_lingerDue = false;
    bool m_left = false;
    // It gave its place up and is being told so.
    bool m_leaving = false;
    bool m_closed = false;
};

} // namespace

void TStoreHttpServerState::Accept()
{
    if (Stopping)
        return;
    for (size_t listener = 0; listener < Acceptors.size(); ++listener) {
        if (Accepting[listener])
            continue;
        // No place for one more: the listener's queue keeps the newcomers,
        // unanswered but not refused, until one comes free.
        if (!Rooms->CanAccept(std::chrono::steady_clock::now())) {
            Paused = true;
            scheduleTick();
            return;
        }
        acceptOne(listener);
    }
}

void TStoreHttpServerState::acceptOne(size_t listener)
{
    Accepting[listener] = true;
    Acceptors[listener]->async_accept([this, listener](const beast::error_code &error, tcp::socket socket) {
        Accepting[listener] = false;
        if (Stopping || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors (files opened elsewhere in the program): one
            // connection is taken on the spare one to be answered 503; else the
            // listener waits a little and goes on.
            if (error == asio::error::no_descriptors && acceptOnSpare(listener)) {
                Accept();
                return;
            }
            Paused = true;
            scheduleTick();
            return;
        }
        take(std::move(socket), false);
        acceptWaiting(listener);
        Accept();
    });
}

bool TStoreHttpServerState::acceptOnSpare(size_t listener)
{
    // The spare is given up and the connection waiting at this listener taken
    // on it at once, in one step of the I/O thread: were the accept left for a
    // later turn, another of the port's listeners, or this one's next accept,
    // would take an ordinary connection on the descriptor freed for it, which
    // would then find none for its work (answered 500).
    if (!ReleaseSpare())
        return false;
    beast::error_code error;
    tcp::socket socket(Io);
    Acceptors[listener]->accept(socket, error);
    if (error) {
        // None waits here: the kernel tells of the lack of a descriptor before it looks at the queue.
        SpareBack();
        return false;
    }
    take(std::move(socket), true);
    return true;
}

void TStoreHttpServerState::take(tcp::socket socket, bool beyondLimit)
{
    beast::error_code ignored;
    const std::string address = socket.remote_endpoint(ignored).address().to_string();
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<Session>(*this, std::move(socket), address, beyondLimit)->Start();
}

void TStoreHttpServerState::acceptWaiting(size_t listener)
{
    // The connections already waiting in the listener's queue are taken at
    // once, a few at a time, while each finds a place: a crowd that keeps the
    // queue full does not make each newcomer wait a turn of the I/O thread.
    for (int taken = 0; taken < AcceptBatch && !Stopping; ++taken) {
        if (!Rooms->CanAccept(std::chrono::steady_clock::now()))
            return;
        beast::error_code error;
        tcp::socket socket(Io);
        Acceptors[listener]->accept(socket, error);
        if (error)
            return;
        take(std::move(socket), false);
    }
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

void TStoreHttpServerState::scheduleTick()
{
    if (Ticking || Stopping)
        return;
    Ticking = true;
    Tick.expires_after(AcceptPause);
    Tick.async_wait([this](const beast::error_code &error) {
        Ticking = false;
        if (error || Stopping)
            return;
        promote();
        if (Paused) {
            Paused = false;
            Accept();
        }
        if (Rooms->ParkedCount() > 0 || Rooms->AskingCount() > 0)
            scheduleTick();
    });
}

void TStoreHttpServerState::Parked()
{
    scheduleTick();
}

void TStoreHttpServerState::promote()
{
    // Closing a connection frees a place again: its turn comes in this loop,
    // not in a call within it.
    if (Promoting) {
        PromoteAgain = true;
        return;
    }
    Promoting = true;
    do {
        PromoteAgain = false;
        std::vector<TStoreConnectionRooms::Id> gone;
        std::vector<TStoreConnectionRooms::Id> promoted;
        std::vector<TStoreConnectionRooms::Id> working;
        Rooms->Promote(std::chrono::steady_clock::now(), gone, promoted, working);
        CloseAll(gone);
        for (const TStoreConnectionRooms::Id id : working)
            if (const auto it = ById.find(id); it != ById.end())
                it->second->Work();
        for (const TStoreConnectionRooms::Id id : promoted)
            if (const auto it = ById.find(id); it != ById.end())
                it->second->Promoted();
    } while (PromoteAgain);
    Promoting = false;
}

void TStoreHttpServerState::PlaceFreed()
{
    if (Stopping)
        return;
    promote();
    if (Paused) {
        Paused = false;
        Accept();
    }
}

void TStoreHttpServerState::CloseAll(const std::vector<TStoreConnectionRooms::Id> &gone)
{
    for (const TStoreConnectionRooms::Id id : gone)
        if (const auto it = ById.find(id); it != ById.end())
            it->second->GiveWay();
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

void TStoreHttpServerState::AnswerClaim()
{
    ClaimSocket->async_wait(asio::posix::stream_descriptor::wait_read, [this](const beast::error_code &error) {
        if (error || Stopping)
            return;
        for (;;) {
            const int connection = ::accept4(Claim->Descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                break;
            Claim->Answer(connection);
        }
        AnswerClaim();
    });
}

bool TStoreHttpServer::Start(const std::string &host, int port, const SetupTls &setupTls, std::string &error,
                             const std::string &ownerText)
{
    TStoreHttpServerState &d = *m_impl;
    d.Tls.emplace(asio::ssl::context::tls_server);
    if (!setupTls(*d.Tls->native_handle()))
        return false;
    d.Resumption.Install(*d.Tls->native_handle());
    rlimit openFiles {};
    if (::getrlimit(RLIMIT_NOFILE, &openFiles) != 0)
        openFiles.rlim_cur = RLIM_INFINITY;
    d.Room = RoomFor(d.Limits.MaxConnections, openFiles.rlim_cur);
    beast::error_code failure;
    const asio::ip::address address = asio::ip::make_address(host, failure);
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    // The port is claimed before any socket of this server binds it: a store
    // server that holds it already is neither joined nor disturbed. A port the
    // system chooses is claimed once it is known.
    const auto claim = [&](int claimed) {
        std::string refusal;
        d.Claim = TStorePortClaim::Claim(claimed, ownerText, refusal);
        if (!d.Claim)
            error = refusal;
        return d.Claim != nullptr;
    };
    if (!failure && port != 0 && !claim(port))
        return false;
    using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
    for (int listener = 0; listener < ListeningSockets && !failure; ++listener) {
        auto acceptor = std::make_unique<tcp::acceptor>(d.Io);
        beast::error_code shared;
        acceptor->open(endpoint.protocol(), failure);
        if (!failure)
            acceptor->set_option(asio::socket_base::reuse_address(true), failure);
        // A system without SO_REUSEPORT listens on the one socket.
        if (!failure)
            acceptor->set_option(ReusePort(true), shared);
        if (!failure)
            acceptor->bind(endpoint, failure);
        if (!failure && !d.Claim && !claim(acceptor->local_endpoint().port())) {
            d.Acceptors.clear();
            d.Accepting.clear();
            return false;
        }
        if (!failure)
            acceptor->listen(asio::socket_base::max_listen_connections, failure);
        // The queue is taken a batch at a time without waiting (acceptWaiting).
        if (!failure)
            acceptor->non_blocking(true, failure);
        if (failure && listener > 0) {
            // The first socket listens; the others are a help, not a need.
            failure.clear();
            break;
        }
        if (failure)
            break;
        // The others take the port the first one was given.
        endpoint = acceptor->local_endpoint();
        d.Acceptors.push_back(std::move(acceptor));
        d.Accepting.push_back(false);
        if (shared)
            break;
    }
    if (failure) {
        // Held by a program that is no store server (or by a store server of
        // another kind of build): named where the system lets this user see it.
        const std::string holder = failure == asio::error::address_in_use ? PortListenerText(port) : std::string();
        error = holder.empty() ? failure.message() : failure.message() + ": held by " + holder;
        d.Acceptors.clear();
        d.Accepting.clear();
        d.Claim.reset();
        return false;
    }
    d.BoundPort = endpoint.port();
    TStoreConnectionRooms::Limits rooms;
    rooms.Held = d.Room.Held;
    rooms.PerAddress = d.Limits.ConnectionsPerAddress;
    rooms.Waiting = d.Room.Waiting;
    rooms.Gate = d.Room.Gate;
    rooms.Patience = d.SessionPatience = std::min(d.Limits.HeadDeadline, Patience);
    rooms.GreetingPatience = GreetingPatience;
    rooms.StuckTime = StuckTime;
    rooms.ReadingTime = ReadingTime;
    rooms.Overflow = d.Room.Gate / 2;
    d.Rooms.emplace(rooms, [&d](TStoreConnectionRooms::Id id) {
        const auto it = d.ById.find(id);
        return it == d.ById.end() ? TStoreConnectionRooms::PeerTime {} : it->second->PeerTime();
    });
    d.Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    d.BodiesAtOnce = 2 * std::max(d.Limits.Workers, 1);
    d.Workers.emplace(static_cast<std::size_t>(std::max(d.Limits.Workers, 1)));
    d.KeepRunning.emplace(d.Io.get_executor());
    d.ClaimSocket.emplace(d.Io, d.Claim->Descriptor());
    d.AnswerClaim();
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

int TStoreHttpServer::ConnectionPlaces() const
{
    return m_impl->Room.Held + m_impl->Room.Waiting + m_impl->Room.Gate;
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
        for (const auto &acceptor : d.Acceptors)
            acceptor->close(ignored);
        d.ClaimSocket->cancel(ignored);
        d.Tick.cancel();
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
    // The claim's socket is the claim's to close; only now may another store
    // server take the port.
    d.ClaimSocket->release();
    d.ClaimSocket.reset();
    d.Claim.reset();
}
