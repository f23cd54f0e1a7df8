// The places of the store server's connections, driven by generated histories
// of arrivals, peers that speak, owe or stay silent, whole greetings, heads,
// answers, closes, promotions and the passing of time, and checked against what
// must hold: the budget, the cap per address, the waiting room and the gate are
// kept; a connection gives way only when a place is wanted and only when it
// costs its peer nothing it waits for, counted in the peer's own time; a
// session or a request is refused only when none could be had. HESTOVA_ROOMS_SEEDS
// runs more histories than the suite's fixed ones.
#include <exchange/storeserver/StoreConnectionRooms.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;
using Rooms = TStoreConnectionRooms;
using Id = Rooms::Id;
using Clock = Rooms::Clock;
using Place = Rooms::Place;

// What the model knows of a connection.
struct Connection
{
    std::string address;
    // When it was made: it may have waited to be accepted.
    Clock::time_point made;
    Place place = Place::Gate;
    bool spoken = false;
    bool dripping = false;
    bool parked = false;
    // The peer's own time since its first byte.
    std::chrono::milliseconds owed {0};
    bool working = false;
    // Its head came with no held place to be had: it asks for one.
    bool asking = false;
    bool answered = false;
    Clock::time_point answeredAt;
    // Answered, its peer sent a next request on the connection.
    bool movedOn = false;
    // It is past the budget (the earliest past it are within it once places come free).
    bool overflow = false;
    // Its greeting showed a listed device.
    bool known = false;
    // Promoted at this very moment: it keeps its session through the moment.
    bool fresh = false;
};

struct History
{
    Rooms::Limits limits;
    std::map<Id, Connection> open;
    std::map<std::string, Clock::time_point> lastHead;
    // What an address's sessions gone without a head kept the server waiting.
    std::map<std::string, std::chrono::milliseconds> owedWithoutHead;
    Clock::time_point now {};
    Id next = 0;

    int count(Place place) const
    {
        return int(std::count_if(open.begin(), open.end(), [&](const auto &c) { return c.second.place == place; }));
    }
    int total() const { return int(open.size()); }
    int overflow() const
    {
        return int(std::count_if(open.begin(), open.end(), [](const auto &c) { return c.second.overflow; }));
    }
    // Silent at the gate past the quiet time: it gives way only to a newcomer that speaks.
    bool silent(const Connection &c) const
    {
        return c.place == Place::Gate && !c.parked && !c.spoken && now - c.made >= limits.QuietTime;
    }
    bool anySilent(std::optional<Id> besides = std::nullopt, bool pastBudget = false) const
    {
        return std::any_of(open.begin(), open.end(), [&](const auto &c) {
            return c.first != besides && silent(c.second) && (!pastBudget || c.second.overflow);
        });
    }
    int heldFrom(const std::string &address) const
    {
        return int(std::count_if(open.begin(), open.end(), [&](const auto &c) {
            return c.second.place == Place::Held && c.second.address == address;
        }));
    }
    bool stuck(const std::string &address) const
    {
        const auto head = lastHead.find(address);
        if (head != lastHead.end() && now - head->second < limits.StuckTime)
            return false;
        const auto bank = owedWithoutHead.find(address);
        std::chrono::milliseconds owed = bank == owedWithoutHead.end() ? 0ms : bank->second;
        for (const auto &[id, c] : open)
            if (c.address == address && c.place != Place::Gate && !c.working && !c.asking && !c.answered)
                owed += c.owed;
        return owed >= limits.StuckTime;
    }
    // A connection leaves: what a session without its head owed stays its
    // address's; an address with nothing left is forgotten; the earliest past
    // the budget are within it as far as places came free.
    void leave(Id id)
    {
        const Connection c = open.at(id);
        open.erase(id);
        if (c.place != Place::Gate && !c.working && !c.asking && !c.answered)
            owedWithoutHead[c.address] += c.owed;
        if (std::none_of(open.begin(), open.end(), [&](const auto &o) { return o.second.address == c.address; })) {
            owedWithoutHead.erase(c.address);
            lastHead.erase(c.address);
        }
        for (auto &[other, o] : open)
            if (o.overflow && total() < limits.Held + limits.Waiting + limits.Gate + overflow())
                o.overflow = false;
    }
    // A session that has kept the server waiting for its head this long.
    bool idleSession(const Connection &c, std::chrono::milliseconds atLeast) const
    {
        return c.place != Place::Gate && !c.working && !c.asking && !c.answered && c.owed >= atLeast;
    }
    // The rule a connection gives way by, as the rooms state it; forSpeaking:
    // to a request whose head came.
    bool givesWay(const Connection &c, bool forSpeaking = false) const
    {
        if (c.working || c.asking || c.fresh)
            return false;
        if (c.answered)
            return c.movedOn || now - c.answeredAt >= limits.ReadingTime;
        if (c.place == Place::Gate) {
            if (c.parked)
                return stuck(c.address);
            return c.spoken ? c.dripping || c.owed >= limits.GreetingPatience : now - c.made >= limits.QuietTime;
        }
        return c.owed >= limits.Patience || ((forSpeaking || c.owed >= limits.StuckTime) && stuck(c.address));
    }
    // To a listed device's greeting, also any idle session gives way.
    bool givesWayToKnown(const Connection &c) const
    {
        return (idleSession(c, limits.StuckTime) && !c.fresh) || givesWay(c, true);
    }
    template <typename Match> bool anyGivingWay(Match match, bool forSpeaking = false, bool forKnown = false) const
    {
        return std::any_of(open.begin(), open.end(), [&](const auto &c) {
            return match(c.second) && (forKnown ? givesWayToKnown(c.second) : givesWay(c.second, forSpeaking));
        });
    }
    // A session gives way to a listed device's greeting.
    bool anyIdleForKnown() const
    {
        return anyGivingWay([](const Connection &c) { return c.place != Place::Gate; }, false, true);
    }
    // Whether a held place could be had for a listed device's greeting.
    bool heldToBeHadKnown(const std::string &address) const
    {
        if (heldFrom(address) >= limits.PerAddress)
            return anyGivingWay([&](const Connection &c) { return c.place == Place::Held && c.address == address; },
                                false, true);
        return count(Place::Held) < limits.Held
            || anyGivingWay([](const Connection &c) { return c.place == Place::Held; }, false, true);
    }
    bool sessionToBeHadKnown(const std::string &address) const
    {
        return heldToBeHadKnown(address) || count(Place::Waiting) < limits.Waiting
            || anyGivingWay([](const Connection &c) { return c.place == Place::Waiting; }, false, true);
    }
    bool heldFree(const std::string &address) const
    {
        return count(Place::Held) < limits.Held && heldFrom(address) < limits.PerAddress;
    }
    // Whether a held place could be had for the address, also of one giving way.
    bool heldToBeHad(const std::string &address, bool speaking) const
    {
        if (heldFrom(address) >= limits.PerAddress)
            return anyGivingWay([&](const Connection &c) { return c.place == Place::Held && c.address == address; },
                                speaking);
        return count(Place::Held) < limits.Held
            || anyGivingWay([](const Connection &c) { return c.place == Place::Held; }, speaking);
    }
    // A stuck address's newcomer takes only a free session.
    bool sessionToBeHad(const std::string &address) const
    {
        if (stuck(address))
            return heldFree(address) || count(Place::Waiting) < limits.Waiting;
        return heldToBeHad(address, false) || count(Place::Waiting) < limits.Waiting
            || anyGivingWay([](const Connection &c) { return c.place == Place::Waiting; });
    }
};

void RunHistory(unsigned seed, int steps)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    History h;
    h.limits.Held = 1 + int(random() % 6);
    h.limits.PerAddress = 1 + int(random() % 4);
    h.limits.Waiting = 1 + int(random() % 4);
    h.limits.Gate = 1 + int(random() % 4);
    h.limits.Overflow = int(random() % 3);
    Rooms rooms(h.limits, [&h](Id id) {
        const Connection &c = h.open.at(id);
        Rooms::PeerTime peer;
        if (!c.spoken)
            peer.Silent = std::chrono::duration_cast<std::chrono::milliseconds>(h.now - c.made);
        peer.Owed = c.owed;
        peer.Dripping = c.dripping;
        return peer;
    });
    const auto pick = [&](auto match) -> std::optional<Id> {
        std::vector<Id> ids;
        for (const auto &[id, c] : h.open)
            if (match(c))
                ids.push_back(id);
        if (ids.empty())
            return std::nullopt;
        return ids[random() % ids.size()];
    };
    // What gave way must have given way, and leaves the model.
    const auto takeGone = [&](const std::vector<Id> &gone, const char *step, bool forSpeaking = false) {
        for (const Id g : gone) {
            ASSERT_TRUE(h.open.count(g) > 0) << step;
            EXPECT_TRUE(h.givesWay(h.open.at(g), forSpeaking))
                << step << ": a connection gave way that costs its peer what it waits for";
        }
        for (const Id g : gone)
            h.leave(g);
    };
    const auto takeSession = [&](Id id, Place place) {
        Connection &c = h.open.at(id);
        c.place = place;
        c.parked = false;
    };

    for (int step = 0; step < steps; ++step) {
        switch (random() % 12) {
        case 0:
        case 1: { // a new connection, when the listener would take one
            // A silent connection gives way to no newcomer that may be silent itself,
            // nor an idle session to one that may not be a listed device's: one
            // comes in past the budget instead, while there is room for it.
            const bool speakingGivesWay = h.anyGivingWay([&](const Connection &c) { return !h.silent(c); });
            const bool overflow = !speakingGivesWay && h.overflow() < h.limits.Overflow
                && (h.anySilent() || h.anyIdleForKnown());
            // Past the budget, one silent there makes way for the next newcomer.
            const bool silentPastGoes = !speakingGivesWay && !overflow && h.anySilent(std::nullopt, true);
            const bool expected = h.total() < rooms.Total() || speakingGivesWay || overflow || silentPastGoes;
            const bool can = rooms.CanAccept(h.now);
            EXPECT_EQ(can, expected) << "CanAccept at step " << step;
            if (!can)
                break;
            const bool full = h.total() >= rooms.Total();
            const bool gateGivesWay =
                h.anyGivingWay([&](const Connection &c) { return c.place == Place::Gate && !h.silent(c); });
            const std::string address = "10.0.0." + std::to_string(random() % 3);
            std::vector<Id> gone;
            const Id id = ++h.next;
            rooms.Arrive(id, address, h.now, gone);
            EXPECT_EQ(gone.size(), full && (speakingGivesWay || silentPastGoes) ? 1u : 0u)
                << "a connection gave way while a place was free, or none with none, or a silent one to a newcomer";
            if (gateGivesWay && !gone.empty()) {
                EXPECT_EQ(h.open.at(gone.front()).place, Place::Gate) << "a session gave way while the gate had one to give";
            }
            if (full && silentPastGoes && !gone.empty()) {
                EXPECT_TRUE(h.open.at(gone.front()).overflow && h.silent(h.open.at(gone.front())))
                    << "past the budget, not a silent one made way";
            }
            takeGone(gone, "arrival");
            // Past the budget as long as the places taken are more than it.
            const bool pastBudget = h.total() >= rooms.Total();
            Connection &arrived = h.open[id];
            arrived.address = address;
            // An address with no head yet counts its while from its first connection.
            h.lastHead.try_emplace(address, h.now);
            arrived.overflow = pastBudget;
            arrived.made = h.now - std::chrono::milliseconds(random() % 200);
            break;
        }
        case 2: { // a peer at the gate sends its first bytes, or more of them slowly
            if (const auto id = pick([](const Connection &c) { return c.place == Place::Gate && !c.parked; })) {
                Connection &c = h.open.at(*id);
                if (c.spoken) {
                    // What a peer owes passes as time passes.
                    const std::chrono::milliseconds more(random() % 40);
                    c.owed += more;
                    h.now += more;
                    c.dripping = c.dripping || random() % 8 == 0;
                }
                c.spoken = true;
                rooms.Spoke(*id);
            }
            break;
        }
        case 3: { // a peer of a session keeps the server waiting
            if (const auto id = pick([](const Connection &c) {
                    return c.place != Place::Gate && !c.working && !c.asking && !c.answered;
                })) {
                const std::chrono::milliseconds more(random() % 1200);
                h.open.at(*id).owed += more;
                h.now += more;
            }
            break;
        }
        case 4: { // a greeting is whole
            const auto id = pick([](const Connection &c) { return c.place == Place::Gate && c.spoken && !c.parked; });
            if (!id)
                break;
            const std::string address = h.open.at(*id).address;
            // Now and then a listed device's, known by what it resumes with.
            const bool known = random() % 4 == 0;
            h.open.at(*id).known = known;
            // Come in past the budget, it speaks: a silent connection makes way for it.
            const bool silentGoes = h.open.at(*id).overflow && h.anySilent(*id);
            std::vector<Id> gone;
            const std::optional<Place> place = rooms.Greeted(*id, h.now, gone, known);
            if (silentGoes) {
                ASSERT_FALSE(gone.empty());
                EXPECT_TRUE(h.silent(h.open.at(gone.front()))) << "a connection past the budget spoke: not a silent one gave way";
                h.leave(gone.front());
                gone.erase(gone.begin());
            }
            const bool stuck = !known && h.stuck(address);
            const bool heldFree = h.heldFree(address);
            const bool heldToBeHad = stuck ? heldFree : known ? h.heldToBeHadKnown(address) : h.heldToBeHad(address, false);
            const bool waitingFree = h.count(Place::Waiting) < h.limits.Waiting;
            const bool toBeHad = known ? h.sessionToBeHadKnown(address) : h.sessionToBeHad(address);
            if (heldToBeHad) {
                EXPECT_EQ(place, std::optional<Place>(Place::Held)) << "a held place to be had was not taken";
            } else if (waitingFree) {
                EXPECT_EQ(place, std::optional<Place>(Place::Waiting)) << "a free waiting place was not taken";
            }
            if (heldFree || (!heldToBeHad && waitingFree) || stuck) {
                EXPECT_TRUE(gone.empty()) << "a connection gave way while a session was free, or to a stuck address";
            }
            EXPECT_EQ(place.has_value(), toBeHad) << "parked with a session to be had, or placed with none";
            if (known) {
                for (const Id g : gone) {
                    ASSERT_TRUE(h.open.count(g) > 0);
                    EXPECT_TRUE(h.givesWayToKnown(h.open.at(g))) << "a connection gave way to a listed device that was not idle";
                }
                for (const Id g : gone)
                    h.leave(g);
                gone.clear();
            }
            takeGone(gone, "greeting");
            if (place)
                takeSession(*id, *place);
            else
                h.open.at(*id).parked = true;
            break;
        }
        case 5: { // a whole head arrives
            const auto id = pick([](const Connection &c) {
                return c.place != Place::Gate && !c.working && !c.asking && !c.answered;
            });
            if (!id)
                break;
            Connection &c = h.open.at(*id);
            const bool held = c.place == Place::Held;
            const bool toBeHad = held || h.heldToBeHad(c.address, true);
            const bool heldFree = held || h.heldFree(c.address);
            std::vector<Id> gone;
            const bool placed = rooms.HeadArrived(*id, h.now, gone);
            EXPECT_EQ(placed, toBeHad) << "a request refused with a place to be had";
            if (heldFree) {
                EXPECT_TRUE(gone.empty());
            }
            // What gave way did so before the head counted for its address.
            takeGone(gone, "head", true);
            h.lastHead[c.address] = h.now;
            h.owedWithoutHead[c.address] = 0ms;
            Connection &after = h.open.at(*id);
            if (placed) {
                after.place = Place::Held;
                after.working = true;
            } else {
                // It asks for a held place in the waiting room.
                EXPECT_EQ(after.place, Place::Waiting);
                EXPECT_TRUE(rooms.IsAsking(*id));
                after.asking = true;
            }
            break;
        }
        case 6: { // an answer goes out: of work done, of the waiting room's deadline, or 503 to one that asked long enough
            const auto id = pick([](const Connection &c) {
                return c.working || c.asking || (c.place == Place::Waiting && !c.answered && c.owed >= 2000ms);
            });
            if (!id)
                break;
            Connection &c = h.open.at(*id);
            if (c.asking)
                rooms.Refused(*id);
            c.asking = false;
            c.working = false;
            c.answered = true;
            c.answeredAt = h.now;
            rooms.Answered(*id, h.now);
            break;
        }
        case 7: { // a connection closes (its peer goes, or the server stops)
            if (const auto id = pick([](const Connection &c) { return !c.working || c.answered; })) {
                rooms.Leave(*id);
                h.leave(*id);
            }
            break;
        }
        case 8: { // the asking take the held places to be had, then the parked the sessions
            std::vector<Id> gone;
            std::vector<Id> promoted;
            std::vector<Id> working;
            rooms.Promote(h.now, gone, promoted, working);
            // Before any parked one is promoted, the asking ones take what gives way
            // for a request; a listed device's greeting, also an idle session.
            const bool anyKnownParked =
                std::any_of(h.open.begin(), h.open.end(), [](const auto &c) { return c.second.parked && c.second.known; });
            for (const Id g : gone) {
                ASSERT_TRUE(h.open.count(g) > 0);
                EXPECT_TRUE(h.givesWay(h.open.at(g), true) || (anyKnownParked && h.givesWayToKnown(h.open.at(g))))
                    << "promotion: a connection gave way that costs its peer what it waits for";
            }
            for (const Id g : gone)
                h.leave(g);
            // The asking ones went to work in the order their heads came.
            for (const Id id : working) {
                ASSERT_TRUE(h.open.count(id) > 0);
                Connection &c = h.open.at(id);
                EXPECT_TRUE(c.asking) << "put to work without asking";
                EXPECT_EQ(rooms.PlaceOf(id), std::optional<Place>(Place::Held));
                c.asking = false;
                c.working = true;
                c.place = Place::Held;
            }
            for (const Id id : promoted) {
                ASSERT_TRUE(h.open.count(id) > 0);
                EXPECT_TRUE(h.open.at(id).parked) << "promoted without being parked";
                const std::optional<Place> place = rooms.PlaceOf(id);
                ASSERT_TRUE(place && *place != Place::Gate);
                takeSession(id, *place);
                h.open.at(id).fresh = true;
            }
            // None is left asking that could have a held place, nor parked that could have a session.
            for (const auto &[id, c] : h.open) {
                if (c.asking) {
                    EXPECT_FALSE(h.heldToBeHad(c.address, true)) << "asking with a held place to be had, after promotion";
                }
                if (c.parked) {
                    EXPECT_FALSE(c.known ? h.sessionToBeHadKnown(c.address) : h.sessionToBeHad(c.address))
                        << "parked with a session to be had, after promotion";
                }
            }
            for (const Id id : promoted)
                h.open.at(id).fresh = false;
            break;
        }
        case 9:
        case 10:
            h.now += std::chrono::milliseconds(random() % 400);
            break;
        case 11: { // an answered peer sends a next request on its connection
            if (const auto id = pick([](const Connection &c) { return c.answered; })) {
                rooms.NextRequest(*id);
                h.open.at(*id).movedOn = true;
            }
            break;
        }
        }
        // The places the rooms keep are the model's, within every bound.
        ASSERT_EQ(rooms.HeldCount(), h.count(Place::Held)) << "step " << step;
        ASSERT_EQ(rooms.WaitingCount(), h.count(Place::Waiting)) << "step " << step;
        ASSERT_EQ(rooms.GateCount(), h.count(Place::Gate)) << "step " << step;
        ASSERT_LE(h.count(Place::Held), h.limits.Held);
        ASSERT_LE(h.count(Place::Waiting), h.limits.Waiting);
        ASSERT_LE(h.total(), rooms.Total() + h.overflow());
        ASSERT_LE(h.overflow(), h.limits.Overflow);
        for (const auto &[id, c] : h.open) {
            ASSERT_EQ(rooms.PlaceOf(id), std::optional<Place>(c.place)) << "step " << step;
            ASSERT_EQ(rooms.IsParked(id), c.parked) << "step " << step;
            ASSERT_EQ(rooms.IsAsking(id), c.asking) << "step " << step;
            ASSERT_LE(h.heldFrom(c.address), h.limits.PerAddress);
            ASSERT_EQ(rooms.HeldFrom(c.address), h.heldFrom(c.address));
        }
    }
}

TEST(StoreConnectionRooms, GeneratedHistoriesKeepTheBoundsAndLetOnlyIdleConnectionsGiveWay)
{
    const int extra = qEnvironmentVariableIntValue("HESTOVA_ROOMS_SEEDS");
    for (unsigned seed = 1; seed <= 40u + unsigned(std::max(extra, 0)); ++seed) {
        RunHistory(seed, 4000);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Limits of the given places, the times as the rooms have them.
Rooms::Limits Places(int held, int perAddress, int waiting, int gate)
{
    Rooms::Limits limits;
    limits.Held = held;
    limits.PerAddress = perAddress;
    limits.Waiting = waiting;
    limits.Gate = gate;
    return limits;
}

// A small world of connections whose peers the test plays, on a clock of its own.
class RoomsWorld
{
public:
    explicit RoomsWorld(Rooms::Limits limits)
        : rooms(limits, [this](Id id) {
            ++asked;
            Rooms::PeerTime peer;
            if (!spoken.count(id))
                peer.Silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - made[id]);
            peer.Owed = owed[id];
            return peer;
        })
    {
    }
    // A connection accepted at the moment, made waited earlier; what gave way.
    std::vector<Id> arrive(Id id, const std::string &address, std::chrono::milliseconds waited = 0ms)
    {
        made[id] = now - waited;
        std::vector<Id> gone;
        rooms.Arrive(id, address, now, gone);
        return gone;
    }
    // The first bytes of its greeting come, and are read.
    void speak(Id id)
    {
        spoken.insert(id);
        rooms.Spoke(id);
    }
    std::optional<Place> greet(Id id, std::vector<Id> &gone)
    {
        spoken.insert(id);
        return rooms.Greeted(id, now, gone);
    }
    void at(std::chrono::milliseconds t) { now = Clock::time_point(t); }
    // A shop's address (a listed device was served from it) whose crowd holds
    // sessions 1 to count, greeted now.
    void shopSessions(const std::string &shop, Id count)
    {
        rooms.Served(shop, now);
        std::vector<Id> gone;
        for (Id id = 1; id <= count; ++id) {
            EXPECT_TRUE(arrive(id, shop).empty()) << id;
            EXPECT_TRUE(greet(id, gone).has_value()) << id;
        }
        EXPECT_TRUE(gone.empty());
    }

    Rooms rooms;
    Clock::time_point now {};
    std::map<Id, Clock::time_point> made;
    std::set<Id> spoken;
    std::map<Id, std::chrono::milliseconds> owed;
    // How often a peer's times were asked for (each a call into the kernel).
    long asked = 0;
};

// Every place is taken by silent connections at the gate and more wait in the
// listener's queue: each newcomer is taken, past the budget in the place of
// one silent there, at a cost that does not grow with the crowd: the
// connections that have sent nothing are not asked about one by one.
TEST(StoreConnectionRooms, ACrowdOfSilentConnectionsIsTakenWithoutAskingAboutEachOne)
{
    const Rooms::Limits limits = Places(40, 16, 10, 400);
    RoomsWorld w(limits);
    const int total = w.rooms.Total();
    std::vector<Id> gone;
    Id next = 0;
    for (; next < Id(total); ++next)
        ASSERT_TRUE(w.arrive(next + 1, "10.0.1." + std::to_string(next % 200)).empty());
    w.at(1s);
    ASSERT_EQ(w.rooms.GateCount(), total);
    // One that has begun its greeting is still seen for what it is.
    w.speak(5);
    w.owed[5] = 60ms;
    ASSERT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_EQ(w.arrive(++next, "10.0.2.1"), std::vector<Id> {5});
    const long before = w.asked;
    constexpr int newcomers = 200;
    int evicted = 0;
    for (int i = 0; i < newcomers; ++i) {
        ASSERT_TRUE(w.rooms.CanAccept(w.now)) << i;
        // Each was made a while ago and waited in the queue, silent.
        evicted += int(w.arrive(++next, "10.0.3." + std::to_string(i % 200), 500ms).size());
    }
    const double perNewcomer = double(w.asked - before) / newcomers;
    std::printf("[ figures  ] %d silent connections at the gate: %.1f peers asked about per newcomer\n", total,
                perNewcomer);
    // Past the budget, each newcomer but the first few took the place of one silent there.
    EXPECT_GE(evicted, newcomers - limits.Overflow);
    EXPECT_LT(perNewcomer, 10.0);
}

// The gate is full of peers that drip their greetings or say nothing: the
// listener goes on taking connections, each newcomer in the place of the one
// longest at the gate that gives way, and a real greeting takes a held session
// although the dripping addresses are at their cap.
TEST(StoreConnectionRooms, DrippingAndSilentPeersAtTheGateNeverStopTheListener)
{
    const Rooms::Limits limits = Places(4, 1, 1, 2);
    RoomsWorld w(limits);
    std::vector<Id> gone;
    // Two dripping addresses take their held places and the waiting room...
    for (Id id = 1; id <= 3; ++id) {
        EXPECT_TRUE(w.arrive(id, id == 2 ? "10.0.0.2" : "10.0.0.1").empty());
        EXPECT_TRUE(w.greet(id, gone));
    }
    EXPECT_EQ(w.rooms.HeldCount(), 2);
    EXPECT_EQ(w.rooms.WaitingCount(), 1);
    // ... and fill the gate with greetings begun and never ended.
    for (Id id = 4; id <= 7; ++id) {
        EXPECT_TRUE(w.arrive(id, id % 2 ? "10.0.0.1" : "10.0.0.2").empty());
        w.speak(id);
        w.owed[id] = 10ms;
    }
    EXPECT_EQ(w.rooms.GateCount(), 4);
    // Every place is taken by peers speaking in time: the listener waits.
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    // Once a greeting has kept the server waiting past its patience, its
    // connection makes way for the next; the server's own delay counts for nothing.
    w.at(5s);
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    w.owed[4] = 60ms;
    w.owed[6] = 60ms;
    EXPECT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_EQ(w.arrive(8, "10.0.0.1"), std::vector<Id> {4});
    EXPECT_EQ(w.arrive(9, "10.0.0.9"), std::vector<Id> {6});
    w.speak(9);
    // A silent connection makes way only for a newcomer that speaks: one that
    // may be silent itself (a client its machine holds back) comes in past the
    // budget, cutting no one, until its greeting shows it speaks.
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    w.at(5050ms);
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    w.at(5110ms);
    EXPECT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_TRUE(w.arrive(10, "10.0.0.2", 300ms).empty());
    EXPECT_TRUE(w.arrive(11, "10.0.0.2").empty());
    EXPECT_EQ(w.rooms.GateCount(), 6);
    // The real greeting of a third address takes a held session.
    EXPECT_EQ(w.greet(9, gone), std::optional<Place>(Place::Held));
    EXPECT_TRUE(gone.empty());
    // A newcomer past the budget speaks: the connection silent longest makes way.
    EXPECT_EQ(w.greet(11, gone), std::nullopt);
    EXPECT_EQ(gone, std::vector<Id> {8});
}

// The server is slow: its peers' greetings and handshakes wait on it, not it on
// them. However long the server takes, no session gives way, and a waiting
// one's time is not up; a peer that keeps the server waiting makes way once it
// has taken the patience of its own time.
TEST(StoreConnectionRooms, OnlyThePeersOwnTimeCountsAgainstIt)
{
    const Rooms::Limits limits = Places(1, 1, 1, 1);
    RoomsWorld w(limits);
    std::vector<Id> gone;
    w.arrive(1, "10.0.0.1");
    EXPECT_EQ(w.greet(1, gone), std::optional<Place>(Place::Held));
    w.arrive(2, "10.0.0.2");
    EXPECT_EQ(w.greet(2, gone), std::optional<Place>(Place::Waiting));
    w.arrive(3, "10.0.0.3");
    w.owed[1] = 200ms;
    w.owed[2] = 250ms;
    // Thirty seconds of the server's own time, a quarter of one of the peers':
    // the third greeting waits parked, and the listener with it.
    w.at(30s);
    EXPECT_EQ(w.greet(3, gone), std::nullopt);
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(w.rooms.IsParked(3));
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    // The held one's head comes; the waiting one's peer takes its time.
    EXPECT_TRUE(w.rooms.HeadArrived(1, w.now, gone));
    w.at(32s);
    w.owed[2] = 2000ms;
    std::vector<Id> promoted;
    std::vector<Id> working;
    w.rooms.Promote(w.now, gone, promoted, working);
    EXPECT_EQ(gone, std::vector<Id> {2});
    EXPECT_EQ(promoted, std::vector<Id> {3});
    EXPECT_EQ(w.rooms.PlaceOf(3), std::optional<Place>(Place::Waiting));
}

// An address whose sessions keep the server waiting and none of whose heads
// has come for a while is stuck: its connections parked at the gate make way
// for newcomers. One whose requests come keeps them parked, cut off from
// nothing: the listener takes a newcomer past the budget only (its waiting
// session has kept the server waiting, and would make way for a listed device).
TEST(StoreConnectionRooms, ParkedConnectionsOfAStuckAddressGiveWay)
{
    const Rooms::Limits limits = Places(8, 1, 1, 1);
    for (const bool progressing : {false, true}) {
        SCOPED_TRACE(progressing ? "requests come" : "stuck");
        RoomsWorld w(limits);
        std::vector<Id> gone;
        // One held, one waiting, and eight parked at the gate, all of one address.
        for (Id id = 1; id <= 10; ++id) {
            w.arrive(id, "10.0.0.1");
            const std::optional<Place> place = w.greet(id, gone);
            EXPECT_EQ(place.has_value(), id <= 2) << id;
        }
        EXPECT_EQ(w.rooms.ParkedCount(), 8);
        EXPECT_FALSE(w.rooms.CanAccept(w.now));
        w.at(600ms);
        w.owed[2] = 600ms;
        if (progressing) {
            EXPECT_TRUE(w.rooms.HeadArrived(1, w.now, gone));
        }
        EXPECT_TRUE(w.rooms.CanAccept(w.now));
        // Stuck, the parked one longest at the gate makes way for the newcomer;
        // else it comes in past the budget.
        EXPECT_EQ(w.arrive(11, "10.0.0.9"), progressing ? std::vector<Id> {} : std::vector<Id> {3});
        EXPECT_EQ(w.rooms.ParkedCount(), progressing ? 8 : 7);
        EXPECT_EQ(w.greet(11, gone), std::optional<Place>(Place::Held));
        EXPECT_TRUE(gone.empty());
    }
}

// A crowd that has just come is not stuck before it could ask: none of its heads
// has come, yet the while counts from its first connection, however long its
// many sessions have kept the server waiting in all.
TEST(StoreConnectionRooms, ACrowdThatHasJustComeIsNotStuckBeforeItCouldAsk)
{
    RoomsWorld w(Places(8, 1, 1, 1));
    std::vector<Id> gone;
    for (Id id = 1; id <= 10; ++id) {
        w.arrive(id, "10.0.0.1");
        w.greet(id, gone);
    }
    ASSERT_EQ(w.rooms.ParkedCount(), 8);
    w.at(200ms);
    w.owed[2] = 600ms;
    EXPECT_EQ(w.arrive(11, "10.0.0.9"), std::vector<Id> {});
    EXPECT_EQ(w.rooms.ParkedCount(), 8);
    w.at(400ms);
    EXPECT_EQ(w.arrive(12, "10.0.0.9"), std::vector<Id> {3});
    EXPECT_EQ(w.rooms.ParkedCount(), 7);
}

// A real request in the waiting room whose address holds all its places, each
// at work, asks for one: it never gives way to a newcomer, and takes the first
// place of its address that comes free before any parked greeting does.
TEST(StoreConnectionRooms, ARequestAsksForAHeldPlaceAndTakesTheFirstThatComesFree)
{
    const Rooms::Limits limits = Places(4, 1, 1, 1);
    RoomsWorld w(limits);
    std::vector<Id> gone;
    w.arrive(1, "10.0.0.1");
    EXPECT_EQ(w.greet(1, gone), std::optional<Place>(Place::Held));
    EXPECT_TRUE(w.rooms.HeadArrived(1, w.now, gone));
    w.arrive(2, "10.0.0.1");
    EXPECT_EQ(w.greet(2, gone), std::optional<Place>(Place::Waiting));
    EXPECT_FALSE(w.rooms.HeadArrived(2, w.now, gone));
    EXPECT_TRUE(w.rooms.IsAsking(2));
    // A greeting of the same address waits parked; the asking one gives way to
    // nobody, however long its peer has been waiting.
    w.arrive(3, "10.0.0.1");
    EXPECT_EQ(w.greet(3, gone), std::nullopt);
    w.at(10s);
    std::vector<Id> promoted;
    std::vector<Id> working;
    w.rooms.Promote(w.now, gone, promoted, working);
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(working.empty());
    EXPECT_TRUE(promoted.empty());
    EXPECT_TRUE(w.rooms.IsAsking(2));
    // The held one is answered and its peer has read: the asking one takes its place.
    w.rooms.Answered(1, w.now);
    w.at(11s);
    w.rooms.Promote(w.now, gone, promoted, working);
    EXPECT_EQ(gone, std::vector<Id> {1});
    EXPECT_EQ(working, std::vector<Id> {2});
    EXPECT_EQ(w.rooms.PlaceOf(2), std::optional<Place>(Place::Held));
    // The parked greeting takes the waiting place it left.
    EXPECT_EQ(promoted, std::vector<Id> {3});
    EXPECT_EQ(w.rooms.PlaceOf(3), std::optional<Place>(Place::Waiting));
    // One refused after asking long enough is answered from the waiting room.
    EXPECT_FALSE(w.rooms.HeadArrived(3, w.now, gone));
    w.rooms.Refused(3);
    EXPECT_FALSE(w.rooms.IsAsking(3));
    w.rooms.Leave(2);
    gone.clear();
    promoted.clear();
    working.clear();
    w.rooms.Promote(w.now, gone, promoted, working);
    EXPECT_TRUE(working.empty());
    EXPECT_EQ(w.rooms.PlaceOf(3), std::optional<Place>(Place::Waiting));
}

} // namespace

namespace {

const std::string RoomsShop = "10.0.0.1";

// Four held sessions, all of which one address may hold, one in the waiting
// room, and the gate and the room past the budget given.
Rooms::Limits ShopPlaces(int gate, int overflow)
{
    Rooms::Limits limits = Places(4, 4, 1, gate);
    limits.Overflow = overflow;
    return limits;
}

// A shop's address, where a listed device was served, held by another machine's
// idle sessions: a listed device's greeting (known by the session it resumes)
// takes the place of one of them at once, also when it came past the budget;
// an unknown newcomer past the budget is let go before its handshake, so that
// the listener goes on to the next; sessions that speak in time give way to
// neither, and an unknown newcomer of another address waits parked.
TEST(StoreConnectionRooms, AListedDeviceTakesAnIdleSessionsPlaceAndAShopsCrowdIsLetGo)
{
    RoomsWorld w(ShopPlaces(1, 2));
    w.shopSessions(RoomsShop, 5);
    std::vector<Id> gone;
    // The last place, at the gate, has a greeting under way.
    EXPECT_TRUE(w.arrive(6, RoomsShop).empty());
    w.speak(6);
    // The crowd's sessions speak in time: nothing gives way, nobody is let in.
    w.at(500ms);
    for (Id id = 1; id <= 5; ++id)
        w.owed[id] = 100ms;
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    // They have kept the server waiting 400 ms each for their heads: idle, not
    // yet past the shop's patience. A newcomer comes in past the budget.
    w.at(800ms);
    for (Id id = 1; id <= 5; ++id)
        w.owed[id] = 400ms;
    EXPECT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_TRUE(w.arrive(7, RoomsShop).empty());
    // Unknown: let go before its handshake.
    EXPECT_EQ(w.greet(7, gone), std::nullopt);
    EXPECT_EQ(gone, std::vector<Id> {7});
    EXPECT_FALSE(w.rooms.PlaceOf(7));
    // A listed device's greeting: the idle session held longest gives way to it.
    gone.clear();
    EXPECT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_TRUE(w.arrive(8, RoomsShop).empty());
    w.speak(8);
    EXPECT_EQ(w.rooms.Greeted(8, w.now, gone, true), std::optional<Place>(Place::Held));
    EXPECT_EQ(gone, std::vector<Id> {1});
    EXPECT_EQ(w.rooms.HeldFrom(RoomsShop), 4);
    // An unknown newcomer of another address past the budget is not let go: it waits.
    gone.clear();
    EXPECT_TRUE(w.arrive(9, "10.0.0.9").empty());
    EXPECT_EQ(w.greet(9, gone), std::nullopt);
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(w.rooms.IsParked(9));
}

// A crowd on a shop's address that comes back as soon as it is let go fills
// the gate with its greetings, parked, while its sessions sit idle: each of
// them makes way for the next newcomer (the one parked longest first), so the
// listener goes on through its queue to a listed device's connection, which
// takes an idle session's place. (Parked greetings that never gave way stopped
// the listener, and the device waited behind the crowd while the crowd's
// sessions turned over one a second.)
TEST(StoreConnectionRooms, AShopsCrowdParkedAtTheGateMakesWayForTheNextNewcomer)
{
    // No room past the budget: only what gives way lets the listener go on.
    RoomsWorld w(ShopPlaces(2, 0));
    w.shopSessions(RoomsShop, 5);
    std::vector<Id> gone;
    ASSERT_TRUE(w.arrive(6, RoomsShop).empty());
    EXPECT_EQ(w.greet(6, gone), std::nullopt);
    EXPECT_TRUE(w.rooms.IsParked(6));
    // The crowd's sessions have kept the server waiting 400 ms each for their
    // heads: idle, not yet past the shop's patience.
    w.at(500ms);
    for (Id id = 1; id <= 5; ++id)
        w.owed[id] = 400ms;
    // A listed device takes the place of the idle session held longest...
    ASSERT_TRUE(w.arrive(7, RoomsShop).empty());
    w.speak(7);
    EXPECT_EQ(w.rooms.Greeted(7, w.now, gone, true), std::optional<Place>(Place::Held));
    EXPECT_EQ(gone, std::vector<Id> {1});
    // ... and the crowd's next greeting, unknown, finds no session and parks.
    gone.clear();
    ASSERT_TRUE(w.arrive(8, RoomsShop).empty());
    EXPECT_EQ(w.greet(8, gone), std::nullopt);
    EXPECT_TRUE(w.rooms.IsParked(8));
    ASSERT_EQ(w.rooms.GateCount() + w.rooms.HeldCount() + w.rooms.WaitingCount(), w.rooms.Total());
    // Every place is taken, none past its patience: the parked greetings make
    // way, the one parked longest first.
    ASSERT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_EQ(w.arrive(9, RoomsShop), std::vector<Id> {6});
    w.speak(9);
    EXPECT_EQ(w.rooms.Greeted(9, w.now, gone, true), std::optional<Place>(Place::Held));
    EXPECT_EQ(gone, std::vector<Id> {2});
    EXPECT_TRUE(w.rooms.IsParked(8));
}

// A listed device's greeting parked at the gate (nothing gives way to it) takes
// the first session that comes free, before the greetings parked earlier.
TEST(StoreConnectionRooms, AParkedListedDeviceTakesTheFirstSessionThatComesFree)
{
    RoomsWorld w(Places(1, 1, 1, 2));
    std::vector<Id> gone;
    w.arrive(1, "10.0.0.1");
    EXPECT_EQ(w.greet(1, gone), std::optional<Place>(Place::Held));
    w.arrive(2, "10.0.0.2");
    EXPECT_EQ(w.greet(2, gone), std::optional<Place>(Place::Waiting));
    w.arrive(3, "10.0.0.3");
    EXPECT_EQ(w.greet(3, gone), std::nullopt);
    w.arrive(4, "10.0.0.4");
    w.speak(4);
    EXPECT_EQ(w.rooms.Greeted(4, w.now, gone, true), std::nullopt);
    EXPECT_TRUE(gone.empty());
    w.rooms.Leave(2);
    std::vector<Id> promoted;
    std::vector<Id> working;
    w.rooms.Promote(w.now, gone, promoted, working);
    EXPECT_EQ(promoted, std::vector<Id> {4});
    EXPECT_TRUE(w.rooms.IsParked(3));
}

// An answered connection keeps its place while its peer reads, but one whose
// peer sends a next request on it (a client that keeps its connections alive,
// on a connection the server ends) has read its answer: it gives way at once.
TEST(StoreConnectionRooms, AnAnsweredConnectionWhosePeerSendsANextRequestGivesWayAtOnce)
{
    RoomsWorld w(Places(2, 2, 1, 1));
    std::vector<Id> gone;
    for (Id id = 1; id <= 3; ++id) {
        w.arrive(id, "10.0.0.1");
        EXPECT_TRUE(w.greet(id, gone).has_value());
    }
    w.arrive(4, "10.0.0.2");
    w.speak(4);
    w.owed[4] = 10ms;
    EXPECT_TRUE(w.rooms.HeadArrived(1, w.now, gone));
    EXPECT_TRUE(w.rooms.HeadArrived(2, w.now, gone));
    w.rooms.Answered(1, w.now);
    w.rooms.Answered(2, w.now);
    EXPECT_FALSE(w.rooms.CanAccept(w.now));
    w.rooms.NextRequest(2);
    EXPECT_TRUE(w.rooms.CanAccept(w.now));
    EXPECT_EQ(w.arrive(5, "10.0.0.3"), std::vector<Id> {2});
}

// The peers of a crowd's sessions are asked what they owe (the kernel's view of
// each connection) only when it may have reached a patience since they were
// last asked: it grows no faster than time passes. Asked at every turn, a crowd
// of hundreds kept the server's one I/O thread from its other connections.
TEST(StoreConnectionRooms, PeersAreAskedWhatTheyOweOnlyWhenAPatienceMayBeUp)
{
    Rooms::Limits limits = Places(64, 64, 8, 8);
    std::map<Id, int> asked;
    Clock::time_point now {};
    std::map<Id, std::chrono::milliseconds> owed;
    Rooms rooms(limits, [&](Id id) {
        ++asked[id];
        Rooms::PeerTime peer;
        peer.Owed = owed[id];
        return peer;
    });
    const std::string shop = "10.0.0.1";
    rooms.Served(shop, now);
    std::vector<Id> gone;
    for (Id id = 1; id <= 80; ++id) {
        rooms.Arrive(id, shop, now, gone);
        rooms.Greeted(id, now, gone);
    }
    ASSERT_EQ(rooms.HeldCount() + rooms.WaitingCount(), 72);
    ASSERT_TRUE(gone.empty());
    const auto sessionsAsked = [&] {
        int count = 0;
        for (const auto &[id, times] : asked)
            count += id <= 72 ? times : 0;
        return count;
    };
    // Every place taken; the sessions' peers speak in time.
    asked.clear();
    now += 200ms;
    for (int turn = 0; turn < 20; ++turn)
        EXPECT_FALSE(rooms.CanAccept(now));
    EXPECT_EQ(sessionsAsked(), 0) << "no patience can be up 200 ms after the accept";
    // Past the shortest patience, each is asked once, and not again until it
    // may have owed that much more.
    now += 150ms;
    for (int turn = 0; turn < 20; ++turn)
        EXPECT_FALSE(rooms.CanAccept(now));
    EXPECT_LE(sessionsAsked(), 72);
    EXPECT_GT(sessionsAsked(), 0);
}

} // namespace
