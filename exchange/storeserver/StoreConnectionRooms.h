#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Where the store server's connections stand, and which of them gives way when
// a place is wanted: the bookkeeping of TStoreHttpServer's I/O thread, kept
// apart from the sockets. The server tells it what each connection does and
// closes those it names.
//
// Every connection holds one place of the budget (Held + Waiting + Gate). It
// comes in at the gate, where only its first TLS record (the greeting) is read,
// with no TLS session yet. Once the greeting is whole it takes a session: held
// within the budget of held sessions and its address's cap, or in the waiting
// room, where its head can only show whether it is a real request (which then
// takes a held place, or asks for one in the waiting room until one comes free
// or its asking time is up and it is answered 503). With no session to be had
// it stays parked at the gate, unread, until one comes free.
//
// What a connection has cost is counted in its peer's own time: the time the
// server waited for bytes the peer had not sent (PeerTime), never the time the
// server itself took. A connection gives way to another only when that costs
// its peer nothing it is waiting for: it is silent since it was made, or its
// greeting is begun and not whole after the greeting's patience, or its head
// has not come after the patience, or its answer has been out for the reading
// time, or its greeting is being dripped. An address is stuck when none of its
// heads has come for a while and its sessions have kept the server waiting as
// long in all since its last head: its connections parked at the gate give way,
// its sessions have that while for patience, and give way at once to a real
// request (whose head has come), and its newcomers take only free sessions. A
// connection at work never gives way, nor does one whose peer speaks in time,
// so a storm of real requests is answered and never cut off, while silent,
// dripping and stalling peers make way for it.
class TStoreConnectionRooms final
{
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;
    enum class Place { Gate, Held, Waiting };

    struct Limits
    {
        // Sessions held at once, and of them from one address.
        int Held = 1;
        int PerAddress = 1;
        // Sessions in the waiting room.
        int Waiting = 8;
        // Places at the gate beyond the sessions; the gate also takes the
        // sessions' places while they are free.
        int Gate = 8;
        // A connection whose peer has sent nothing gives way once it has been
        // silent this long since it was made (also while it waited to be
        // accepted), but only to a newcomer whose greeting has come: a real
        // client sends its greeting right after it connects, yet a loaded one
        // may be held back, and is cut only for a client that has spoken. A
        // newcomer that would take such a place comes in past the budget (at
        // most Overflow at once) until its greeting shows it speaks; there, one
        // that stays silent past the quiet time makes way for the next newcomer.
        std::chrono::milliseconds QuietTime{100};
        int Overflow = 8;
        // A greeting begun and not whole after this much of its peer's time
        // gives way: a real client writes its greeting at once, so that it
        // arrives whole whatever the client's own load.
        std::chrono::milliseconds GreetingPatience{50};
        // A session whose head has not come after this much of its peer's time
        // gives way; in the waiting room its time is then up.
        std::chrono::milliseconds Patience{2000};
        // An address is stuck when none of its heads has come for this long
        // while its sessions have kept the server waiting as long in all since
        // its last head; its parked connections give way, and its sessions once
        // they have taken this long.
        std::chrono::milliseconds StuckTime{300};
        // An answered connection keeps its place at least this long, while its peer reads.
        std::chrono::milliseconds ReadingTime{1000};
        // A shop's session that has kept the server waiting this long for its
        // head gives way to any newcomer: a client slow for a moment under load
        // keeps its place, a peer that holds it without speaking does not.
        std::chrono::milliseconds ShopPatience{1000};
        // An address where a listed device was served is a shop this long after
        // its last such request; so many shops are remembered at most.
        std::chrono::milliseconds ShopMemory{600000};
        std::size_t Shops = 4096;
    };

    // What a connection's peer has cost so far, in its own time.
    struct PeerTime
    {
        // How long it has been silent since the connection was made; nothing
        // once it has sent anything.
        std::optional<std::chrono::milliseconds> Silent;
        // The time the server waited for bytes the peer owed it since its first byte.
        std::chrono::milliseconds Owed{0};
        // Its greeting comes a few bytes at a time, segment after segment: it was
        // dripped, not written (a client writes its greeting at once).
        bool Dripping = false;
    };
    using PeerTimes = std::function<PeerTime(Id)>;

    TStoreConnectionRooms(Limits limits, PeerTimes peerTimes);

    // Places in all: the descriptors the connections may hold.
    int Total() const { return m_limits.Held + m_limits.Waiting + m_limits.Gate; }

    // Whether a new connection would find a place now: one is free, or one gives way.
    bool CanAccept(Clock::time_point now);
    // A new connection comes in at the gate; when every place is taken, the one
    // that gives way (at the gate first, longest there first) is added to gone.
    void Arrive(Id id, const std::string &address, Clock::time_point now, std::vector<Id> &gone);
    // Its greeting is whole: the session it takes (held when its address and
    // the budget allow, also in the place of one that gives way, else waiting,
    // there too), or nothing when it stays parked at the gate. A known greeting
    // (a listed device's, by what it resumes its TLS session with) is placed as
    // a request whose head has come, and a session that has kept the server
    // waiting for its head (idle, StuckTime of its peer's time) gives way to it,
    // of its own address first when that is at its cap; parked, it takes the
    // first session that comes free.
    std::optional<Place> Greeted(Id id, Clock::time_point now, std::vector<Id> &gone, bool known = false);
    // Its request line and headers have come: true when it is held now and goes
    // to work (a waiting one in the place of one that gives way, added to gone);
    // false when no place can be had now: it asks for one in the waiting room,
    // never giving way (its peer waits for the answer), until Promote gives it
    // one or the server refuses it (Refused) when it has asked long enough.
    bool HeadArrived(Id id, Clock::time_point now, std::vector<Id> &gone);
    // An asking request's time is up: it is answered 503 from the waiting room.
    void Refused(Id id);
    // A request of a listed device with the service account was admitted from
    // its address: the address is a shop's. There a session is kept by what its
    // peer does, not by where it comes from: one that keeps the server waiting
    // for its head (idle, 300 ms) does not count in the address's share, and
    // once idle a second gives way to any newcomer; the shop is never stuck. So peers that share a
    // shop's address and hold sessions without speaking, or speak late, do not
    // keep its handhelds out.
    void Served(const std::string &address, Clock::time_point now);
    bool IsShop(const std::string &address, Clock::time_point now) const;
    // The first bytes of its greeting were read, and it is not whole yet.
    void Spoke(Id id);
    // Its answer is out.
    void Answered(Id id, Clock::time_point now);
    // Answered, its peer sends more (a next request on a connection the server
    // ends, as a client that keeps its connections alive does): it has read its
    // answer, and gives way without the reading time.
    void NextRequest(Id id);
    // It is closed (nothing when it already gave way).
    void Leave(Id id);
    // The asking requests take the held places that are free or given way, those
    // whose heads came first first (added to working: they go to work); then
    // parked connections take the sessions that are free or given way, those of
    // the addresses with the fewest sessions first (added to promoted).
    void Promote(Clock::time_point now, std::vector<Id> &gone, std::vector<Id> &promoted, std::vector<Id> &working);

    std::optional<Place> PlaceOf(Id id) const;
    bool IsParked(Id id) const;
    int HeldCount() const { return static_cast<int>(m_held.size()); }
    int WaitingCount() const { return static_cast<int>(m_waiting.size()); }
    int GateCount() const { return static_cast<int>(m_gate.size()); }
    int ParkedCount() const { return m_parked; }
    int AskingCount() const { return static_cast<int>(m_asking.size()); }
    bool IsAsking(Id id) const;
    int HeldFrom(const std::string &address) const;

private:
    enum class State { Greeting, Parked, Opening, Asking, Working, Answered };
    struct Entry
    {
        Place place = Place::Gate;
        State state = State::Greeting;
        std::string address;
        // Its turn among the parked: the order it came in.
        std::uint64_t order = 0;
        Clock::time_point answered;
        // Its peer sent more after its answer.
        bool movedOn = false;
        // Bytes of its greeting were read (Spoke).
        bool spoke = false;
        std::list<Id>::iterator at;
        // Its turn among the asking.
        std::list<Id>::iterator askingAt;
        std::list<Id>::iterator addressAt;
        // What its peer owed when last asked, and when: the debt only grows, and
        // no faster than time passes (nothing is owed before the accept).
        std::chrono::milliseconds owedSeen {0};
        Clock::time_point owedSeenAt;
        // It is past the budget: it came in while only silent connections, or
        // idle ones for a listed device, would have given way; a silent one gives
        // way once its greeting is whole. Once a place of the budget comes free,
        // the one past it longest is within it.
        bool overflow = false;
        std::list<Id>::iterator pastAt;
        // Its greeting showed a listed device.
        bool known = false;
        // The moment it was promoted to its session.
        std::uint64_t placed = 0;
    };
    struct Address
    {
        // Its held sessions, longest held first, and its waiting ones.
        std::list<Id> held;
        std::list<Id> waiting;
        int places = 0;
        // When one of its heads last came (or its first connection, while none
        // has), and the time its sessions gone since kept the server waiting
        // without sending one.
        std::optional<Clock::time_point> lastHead;
        std::chrono::milliseconds owedWithoutHead {0};
        // Whether it was stuck, asked once per call (its moment).
        std::uint64_t stuckMoment = 0;
        bool stuck = false;
        // Whether it was a crowded shop, likewise.
        std::uint64_t crowdedMoment = 0;
        bool crowded = false;
    };

    // What was found to have nothing that gives way, at one moment: the held
    // sessions, the waiting ones, and the held ones of an address.
    struct Unwilling
    {
        bool held = false;
        bool waiting = false;
        std::unordered_set<std::string> addresses;
    };

    // Whether the connection gives way; forSpeaking: to a request whose head
    // came (then a stuck address's session gives way at once); silentToo: also
    // a connection silent since it was made (to a newcomer that has spoken);
    // forKnown: to a listed device's greeting (then any idle session gives way).
    bool givesWay(Id id, Entry &entry, Clock::time_point now, bool forSpeaking = false, bool silentToo = true,
                  bool forKnown = false);
    // A session that has kept the server waiting for its head this long.
    bool idle(Id id, Entry &entry, std::chrono::milliseconds atLeast, Clock::time_point now);
    bool stuck(const std::string &address, Clock::time_point now);
    // A shop's address whose idle sessions are its share or more (its cap, or
    // half the held sessions when the budget is smaller).
    bool crowdedShop(const std::string &address, Clock::time_point now);
    // The first in the list (the longest in its place) that gives way.
    std::optional<Id> firstGivingWay(const std::list<Id> &ids, Clock::time_point now, bool forSpeaking = false,
                                     bool silentToo = true, bool forKnown = false);
    // A connection at the gate silent past the quiet time, other than id; pastBudget: of those past the budget.
    std::optional<Id> firstSilent(Id id, bool pastBudget = false);
    // A session that would give way to a listed device's greeting.
    bool anyIdle(Clock::time_point now);
    std::size_t places() const { return m_gate.size() + m_held.size() + m_waiting.size(); }
    void flagPast(Id id, Entry &entry);
    void unflagPast(Entry &entry);
    // A held place for the address: free, or one that gives way (removed, added
    // to gone); speaking: for a request whose head came.
    bool takeHeldPlace(const std::string &address, bool speaking, Clock::time_point now, std::vector<Id> &gone,
                       Unwilling *none = nullptr, bool known = false);
    // A session for a greeted connection, in the order of Greeted; none, when
    // given, is what was found not to give way at this moment.
    std::optional<Place> takeSession(const std::string &address, Clock::time_point now, std::vector<Id> &gone,
                                     Unwilling *none = nullptr, bool known = false);
    void give(Id id, Entry &entry, Place place);
    void takeOut(Entry &entry);
    void remove(Id id);
    void evict(Id id, std::vector<Id> &gone);

    const Limits m_limits;
    const PeerTimes m_peerTimes;
    std::unordered_map<Id, Entry> m_entries;
    std::unordered_map<std::string, Address> m_addresses;
    // The shops' addresses, with when a listed device was last served from each.
    std::unordered_map<std::string, Clock::time_point> m_shops;
    // In the order they took their place.
    std::list<Id> m_gate;
    std::list<Id> m_held;
    std::list<Id> m_waiting;
    // The asking requests, in the order their heads came.
    std::list<Id> m_asking;
    int m_parked = 0;
    // Connections past the budget (Entry::overflow), those longest past it first.
    int m_overflow = 0;
    std::list<Id> m_pastBudget;
    std::uint64_t m_order = 0;
    // Counts the calls: what is found in one stays so within it.
    std::uint64_t m_moment = 0;
};
