// The places of the store server's connections, driven by generated histories
// of arrivals, peers that speak or stay silent, heads, answers, closes and the
// passing of time, and checked against what must hold: the budget, the cap per
// address and the waiting room are kept; a connection gives way only when a
// place is wanted and only when it costs its peer nothing it waits for; a
// request is refused only when no place could be had. HESTOVA_ROOMS_SEEDS runs
// more histories than the suite's fixed ones.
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

// What the model knows of a connection.
struct Connection
{
    std::string address;
    Clock::time_point accepted;
    // When it was made: it may have waited to be accepted.
    Clock::time_point made;
    // When it took its place: the order in which connections give way.
    int placed = 0;
    Rooms::Place place = Rooms::Place::Waiting;
    bool spoken = false;
    bool head = false;
    bool working = false;
    bool answered = false;
    Clock::time_point answeredAt;
};

struct History
{
    Rooms::Limits limits;
    std::map<Id, Connection> open;
    Clock::time_point now{};
    Id next = 0;
    int placings = 0;

    int held() const
    {
        return int(std::count_if(open.begin(), open.end(), [](const auto &c) { return c.second.place == Rooms::Place::Held; }));
    }
    int waiting() const { return int(open.size()) - held(); }
    int heldFrom(const std::string &address) const
    {
        return int(std::count_if(open.begin(), open.end(), [&](const auto &c) {
            return c.second.place == Rooms::Place::Held && c.second.address == address;
        }));
    }
    // The rule a connection gives way by, as the rooms state it.
    bool givesWay(const Connection &c) const
    {
        if (c.working)
            return false;
        if (c.answered)
            return now - c.answeredAt >= limits.ReadingTime;
        return (!c.spoken && now - c.made >= limits.QuietTime)
            || (c.place == Rooms::Place::Held && now - c.accepted >= limits.HeadPatience);
    }
    // Connections that would give way among those that match, longest in their place first.
    template <typename Match> std::vector<Id> givingWay(Match match) const
    {
        std::vector<std::pair<int, Id>> found;
        for (const auto &[id, c] : open)
            if (match(c) && givesWay(c))
                found.emplace_back(c.placed, id);
        std::sort(found.begin(), found.end());
        std::vector<Id> ids;
        for (const auto &f : found)
            ids.push_back(f.second);
        return ids;
    }
    bool heldPlaceFree(const std::string &address) const
    {
        return held() < limits.Held && heldFrom(address) < limits.PerAddress;
    }
    // Held connections that may give way to a request of that address.
    std::vector<Id> heldScope(const std::string &address) const
    {
        const bool capped = heldFrom(address) >= limits.PerAddress;
        return givingWay([&](const Connection &c) {
            return c.place == Rooms::Place::Held && (!capped || c.address == address);
        });
    }
    std::vector<Id> waitingGivingWay() const
    {
        return givingWay([](const Connection &c) { return c.place == Rooms::Place::Waiting; });
    }
    bool anyCapped() const
    {
        std::set<std::string> addresses;
        for (const auto &entry : open)
            addresses.insert(entry.second.address);
        return std::any_of(addresses.begin(), addresses.end(), [&](const std::string &a) { return heldFrom(a) >= limits.PerAddress; });
    }
};

void CheckGone(const History &h, const std::vector<Id> &gone, const std::vector<Id> &candidates, const char *step)
{
    ASSERT_LE(gone.size(), 1u) << step;
    if (gone.empty())
        return;
    const Connection &c = h.open.at(gone.front());
    EXPECT_TRUE(h.givesWay(c)) << step << ": a connection gave way that costs its peer what it waits for";
    ASSERT_FALSE(candidates.empty()) << step;
    EXPECT_EQ(gone.front(), candidates.front()) << step << ": not the oldest that gives way";
}

void RunHistory(unsigned seed, int steps)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    History h;
    h.limits.Held = 1 + int(random() % 6);
    h.limits.PerAddress = 1 + int(random() % 4);
    h.limits.Waiting = 1 + int(random() % 4);
    h.limits.HeadPatience = 2000ms;
    h.limits.ReadingTime = 1000ms;
    h.limits.QuietTime = 100ms;
    Rooms rooms(h.limits, [&h](Id id) -> std::optional<std::chrono::milliseconds> {
        const Connection &c = h.open.at(id);
        if (c.spoken)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(h.now - c.made);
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

    for (int step = 0; step < steps; ++step) {
        switch (random() % 7) {
        case 0:
        case 1: { // a new connection, when the listener would take one
            const bool expected = h.waiting() < h.limits.Waiting || !h.waitingGivingWay().empty()
                || (!h.anyCapped() && (h.held() < h.limits.Held || !h.heldScope("*").empty()));
            const bool can = rooms.CanAccept(h.now);
            EXPECT_EQ(can, expected) << "CanAccept at step " << step;
            if (!can)
                break;
            const std::string address = "10.0.0." + std::to_string(random() % 3);
            const bool heldFree = h.heldPlaceFree(address);
            const bool waitingFree = h.waiting() < h.limits.Waiting;
            const std::vector<Id> heldCandidates = h.heldScope(address);
            const std::vector<Id> waitingCandidates = h.waitingGivingWay();
            std::vector<Id> gone;
            const Id id = ++h.next;
            Connection &arrived = h.open[id];
            arrived.address = address;
            arrived.accepted = h.now;
            arrived.made = h.now - std::chrono::milliseconds(random() % 200);
            arrived.placed = ++h.placings;
            const Rooms::Place place = rooms.Arrive(id, address, h.now, gone);
            if (heldFree) {
                EXPECT_EQ(place, Rooms::Place::Held) << "a free held place was not taken";
            }
            if (heldFree || waitingFree) {
                EXPECT_TRUE(gone.empty()) << "a connection gave way while a place was free";
            }
            const bool tookHeld = !heldFree && place == Rooms::Place::Held;
            CheckGone(h, gone, tookHeld ? heldCandidates : waitingCandidates, "arrival");
            for (const Id g : gone)
                h.open.erase(g);
            h.open[id].place = place;
            break;
        }
        case 2: { // a peer sends its first bytes
            if (const auto id = pick([](const Connection &c) { return !c.spoken; }))
                h.open[*id].spoken = true;
            break;
        }
        case 3: { // a whole head arrives
            const auto id = pick([](const Connection &c) { return c.spoken && !c.head && !c.answered; });
            if (!id)
                break;
            Connection &c = h.open[*id];
            c.head = true;
            const bool heldFree = c.place == Rooms::Place::Held || h.heldPlaceFree(c.address);
            const std::vector<Id> candidates = h.heldScope(c.address);
            std::vector<Id> gone;
            const bool placed = rooms.HeadArrived(*id, h.now, gone);
            EXPECT_EQ(placed, heldFree || !candidates.empty()) << "a request refused with a place to be had";
            if (heldFree) {
                EXPECT_TRUE(gone.empty());
            }
            CheckGone(h, gone, candidates, "head");
            for (const Id g : gone)
                h.open.erase(g);
            if (placed) {
                if (h.open[*id].place == Rooms::Place::Waiting)
                    h.open[*id].placed = ++h.placings;
                h.open[*id].place = Rooms::Place::Held;
                h.open[*id].working = true;
            } else {
                // Refused (503): answered from the waiting room.
                h.open[*id].answered = true;
                h.open[*id].answeredAt = h.now;
                rooms.Answered(*id, h.now);
            }
            break;
        }
        case 4: { // an answer goes out: of work done, or of the waiting room's deadline
            const auto id = pick([](const Connection &c) { return c.working || (c.place == Rooms::Place::Waiting && c.spoken && !c.answered); });
            if (!id)
                break;
            Connection &c = h.open[*id];
            c.working = false;
            c.answered = true;
            c.answeredAt = h.now;
            rooms.Answered(*id, h.now);
            break;
        }
        case 5: { // a connection closes
            if (const auto id = pick([](const Connection &c) { return !c.working || c.answered; })) {
                rooms.Leave(*id);
                h.open.erase(*id);
            }
            break;
        }
        case 6:
            h.now += std::chrono::milliseconds(random() % 800);
            break;
        }
        // The places the rooms keep are the model's, within every bound.
        ASSERT_EQ(rooms.HeldCount(), h.held()) << "step " << step;
        ASSERT_EQ(rooms.WaitingCount(), h.waiting()) << "step " << step;
        ASSERT_LE(h.held(), h.limits.Held);
        ASSERT_LE(h.waiting(), h.limits.Waiting);
        for (const auto &[id, c] : h.open) {
            ASSERT_EQ(rooms.PlaceOf(id), std::optional<Rooms::Place>(c.place)) << "step " << step;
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

// The storm a real site sees: a request whose peer speaks in time keeps its place
// however many come after it, while a silent peer makes way.
TEST(StoreConnectionRooms, ARequestSpeakingInTimeKeepsItsPlaceWhileASilentOneMakesWay)
{
    std::set<Id> spoken;
    std::map<Id, Clock::time_point> made;
    Clock::time_point now {};
    Rooms::Limits limits;
    limits.Held = 2;
    limits.PerAddress = 16;
    limits.Waiting = 1;
    Rooms rooms(limits, [&](Id id) -> std::optional<std::chrono::milliseconds> {
        if (spoken.count(id) > 0)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - made[id]);
    });
    std::vector<Id> gone;
    // Each connection made at the moment it is accepted unless said otherwise.
    const auto arrive = [&](Id id, std::chrono::milliseconds at, std::chrono::milliseconds waited = 0ms) {
        now = Clock::time_point(at);
        made[id] = now - waited;
        return rooms.Arrive(id, std::to_string(id), now, gone);
    };
    const auto at = [&](std::chrono::milliseconds t) { return now = Clock::time_point(t); };
    ASSERT_EQ(arrive(1, 0ms), Rooms::Place::Held);
    ASSERT_EQ(arrive(2, 0ms), Rooms::Place::Held);
    spoken = { 1, 2 };
    ASSERT_EQ(arrive(3, 10ms), Rooms::Place::Waiting);
    // Every place is taken by a peer that speaks in time: the listener waits,
    // and a request that finds no place is refused, cutting off no one.
    spoken.insert(3);
    EXPECT_FALSE(rooms.CanAccept(at(20ms)));
    EXPECT_FALSE(rooms.HeadArrived(3, now, gone));
    EXPECT_TRUE(gone.empty());
    rooms.Answered(3, now);
    // Answered, it keeps its place while its peer reads; then it makes way.
    EXPECT_FALSE(rooms.CanAccept(at(500ms)));
    EXPECT_TRUE(rooms.CanAccept(at(1020ms)));
    EXPECT_EQ(arrive(4, 1020ms), Rooms::Place::Waiting);
    EXPECT_EQ(gone, std::vector<Id> { 3 });
    gone.clear();
    // A newcomer that stays silent makes way after a moment, not at once...
    EXPECT_FALSE(rooms.CanAccept(at(1030ms)));
    EXPECT_TRUE(rooms.CanAccept(at(1120ms)));
    EXPECT_EQ(arrive(5, 1120ms, 300ms), Rooms::Place::Waiting);
    EXPECT_EQ(gone, std::vector<Id> { 4 });
    gone.clear();
    // ... and at once when it had already been silent while it waited to be accepted.
    EXPECT_TRUE(rooms.CanAccept(at(1130ms)));
    EXPECT_EQ(arrive(6, 1130ms), Rooms::Place::Waiting);
    EXPECT_EQ(gone, std::vector<Id> { 5 });
    gone.clear();
    // A held peer whose head has not come within the patience makes way for a request.
    spoken.insert(6);
    EXPECT_TRUE(rooms.HeadArrived(6, at(2100ms), gone));
    EXPECT_EQ(gone, std::vector<Id> { 1 });
    EXPECT_EQ(rooms.PlaceOf(6), std::optional<Rooms::Place>(Rooms::Place::Held));
}

} // namespace
