#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Where the store server's connections stand, and which of them gives way when
// a place is wanted: the bookkeeping of TStoreHttpServer's I/O thread, kept
// apart from the sockets. The server tells it what each connection does and
// closes those it names.
//
// A connection is held within the budget (and its address's cap), or waits in
// the waiting room. A connection gives way to another only when it costs its
// peer nothing that peer is waiting for: its peer has sent nothing for the
// quiet time; or it is held and its whole head has not come within the head's
// patience; or its answer has been out for the reading time. A connection at work never gives way, nor
// does a request whose peer is still sending its head in time, so a storm of
// real requests is answered, never cut off, while slow and silent peers make
// way for it.
class TStoreConnectionRooms final
{
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;
    enum class Place { Held, Waiting };

    struct Limits
    {
        // Connections held at once, and of them from one address.
        int Held = 1;
        int PerAddress = 1;
        // Places in the waiting room.
        int Waiting = 8;
        // A held connection whose whole head has not come this long after its
        // accept may give way; in the waiting room its time is then up.
        std::chrono::milliseconds HeadPatience{2000};
        // An answered connection keeps its place at least this long, while its peer reads.
        std::chrono::milliseconds ReadingTime{1000};
        // A connection whose peer has sent nothing yet gives way once it has
        // been silent this long since it was made (also while it waited to be
        // accepted): a real client sends right after it connects.
        std::chrono::milliseconds QuietTime{100};
    };

    // How long a connection's peer has been silent since the connection was
    // made; nothing once it has sent anything.
    using Silence = std::function<std::optional<std::chrono::milliseconds>(Id)>;

    TStoreConnectionRooms(Limits limits, Silence silentFor);

    // Whether a new connection would find a place now, whatever its address.
    bool CanAccept(Clock::time_point now);
    // A new connection: held when its address and the budget allow, also in the
    // place of one that gives way, else in the waiting room (there too in the
    // place of one that gives way). Those that give way are added to gone.
    Place Arrive(Id id, const std::string &address, Clock::time_point now, std::vector<Id> &gone);
    // Its request line and headers have come: true when it is held now and goes
    // to work (a waiting one in the place of one that gives way, added to gone);
    // false when it waits and no place can be had.
    bool HeadArrived(Id id, Clock::time_point now, std::vector<Id> &gone);
    // Its answer is out.
    void Answered(Id id, Clock::time_point now);
    // It is closed (nothing when it already gave way).
    void Leave(Id id);

    std::optional<Place> PlaceOf(Id id) const;
    int HeldCount() const { return static_cast<int>(m_held.size()); }
    int WaitingCount() const { return static_cast<int>(m_waiting.size()); }
    int HeldFrom(const std::string &address) const;

private:
    enum class State { Opening, Working, Answered };
    struct Entry
    {
        Place place;
        State state = State::Opening;
        std::string address;
        Clock::time_point accepted;
        Clock::time_point answered;
        std::list<Id>::iterator at;
        std::list<Id>::iterator addressAt;
    };
    // The held connections of one address, longest held first.
    using AddressList = std::list<Id>;

    bool givesWay(Id id, const Entry &entry, Clock::time_point now);
    // The first in the list (the longest in its place) that gives way.
    std::optional<Id> firstGivingWay(const std::list<Id> &ids, Clock::time_point now);
    // A held place for the address: free, or one that gives way (removed, added to gone).
    bool takeHeldPlace(const std::string &address, Clock::time_point now, std::vector<Id> &gone);
    void hold(Id id, Entry &entry);
    void remove(Id id);

    const Limits m_limits;
    const Silence m_silentFor;
    std::unordered_map<Id, Entry> m_entries;
    // In the order they took their place.
    std::list<Id> m_held;
    std::list<Id> m_waiting;
    std::unordered_map<std::string, AddressList> m_addresses;
    // Addresses at their cap.
    int m_capped = 0;
};
