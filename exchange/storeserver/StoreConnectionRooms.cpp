#include "StoreConnectionRooms.h"

#include <algorithm>
#include <tuple>

TStoreConnectionRooms::TStoreConnectionRooms(Limits limits, PeerTimes peerTimes)
    : m_limits(limits), m_peerTimes(std::move(peerTimes))
{
}

bool TStoreConnectionRooms::idle(Id id, Entry &entry, std::chrono::milliseconds atLeast, Clock::time_point now)
{
    if (entry.state != State::Opening)
        return false;
    if (entry.owedSeen >= atLeast)
        return true;
    // What a peer owes grows no faster than time passes: its peer is not asked
    // while it cannot have come to atLeast since it was last asked.
    if (now - entry.owedSeenAt < atLeast - entry.owedSeen)
        return false;
    entry.owedSeen = m_peerTimes(id).Owed;
    entry.owedSeenAt = now;
    return entry.owedSeen >= atLeast;
}

void TStoreConnectionRooms::Served(const std::string &address, Clock::time_point now)
{
    if (m_shops.size() >= m_limits.Shops && m_shops.count(address) == 0) {
        // The shop served longest ago is forgotten.
        const auto oldest = std::min_element(m_shops.begin(), m_shops.end(),
                                             [](const auto &a, const auto &b) { return a.second < b.second; });
        m_shops.erase(oldest);
    }
    m_shops[address] = now;
}

bool TStoreConnectionRooms::IsShop(const std::string &address, Clock::time_point now) const
{
    const auto it = m_shops.find(address);
    return it != m_shops.end() && now - it->second < m_limits.ShopMemory;
}

bool TStoreConnectionRooms::givesWay(Id id, Entry &entry, Clock::time_point now, bool forSpeaking, bool silentToo,
                                     bool forKnown)
{
    // One that took its session at this moment keeps it through the moment.
    if (entry.placed == m_moment)
        return false;
    // A shop's sessions idle long enough give way to any newcomer, and any idle
    // session to a listed device.
    if (IsShop(entry.address, now) && idle(id, entry, m_limits.ShopPatience, now))
        return true;
    if (forKnown && idle(id, entry, m_limits.StuckTime, now))
        return true;
    switch (entry.state) {
    case State::Asking:
    case State::Working:
        return false;
    case State::Answered:
        return entry.movedOn || now - entry.answered >= m_limits.ReadingTime;
    case State::Greeting: {
        // Nothing of its greeting read yet, it makes way for no newcomer that may
        // be silent itself, whatever its peer's times: they are not asked. (A
        // gate full of silent peers was otherwise asked about, one by one, for
        // every newcomer the listener looked at, and under load a crowd waiting
        // in the listener's queue was taken so slowly that a real request
        // behind it was not accepted for seconds.) Bytes that came and are not
        // read yet wait one turn of the server's thread.
        if (!silentToo && !entry.spoke)
            return false;
        const PeerTime peer = m_peerTimes(id);
        if (peer.Silent)
            return silentToo && *peer.Silent >= m_limits.QuietTime;
        return peer.Dripping || peer.Owed >= m_limits.GreetingPatience;
    }
    case State::Parked:
        // Parked on a shop's address whose own sessions sit idle, its share or
        // more, an unknown greeting makes way for the next newcomer, which may
        // be a listed device's: a crowd that comes back as soon as it is let go
        // would otherwise fill the gate with its greetings, the listener would
        // stop, and a listed device's connection would wait in its queue behind
        // the crowd while the crowd's sessions turned over one a second.
        return stuck(entry.address, now) || (!entry.known && crowdedShop(entry.address, now));
    case State::Opening: {
        // A stuck address's sessions have the shorter patience, and none for a
        // connection whose own address is not stuck.
        return idle(id, entry, m_limits.Patience, now)
            || ((forSpeaking || idle(id, entry, m_limits.StuckTime, now)) && stuck(entry.address, now));
    }
    }
    return false;
}

bool TStoreConnectionRooms::crowdedShop(const std::string &address, Clock::time_point now)
{
    if (!IsShop(address, now))
        return false;
    Address &of = m_addresses.at(address);
    if (of.crowdedMoment == m_moment)
        return of.crowded;
    of.crowdedMoment = m_moment;
    of.crowded = false;
    // Its share: its cap, or half the held sessions when the budget is small.
    const int share = std::max(std::min(m_limits.PerAddress, m_limits.Held / 2), 1);
    int idleSessions = 0;
    for (const std::list<Id> *sessions : {&of.held, &of.waiting})
        for (const Id id : *sessions)
            if (idle(id, m_entries.at(id), m_limits.StuckTime, now) && ++idleSessions >= share)
                return of.crowded = true;
    return false;
}

bool TStoreConnectionRooms::stuck(const std::string &address, Clock::time_point now)
{
    Address &of = m_addresses.at(address);
    if (of.stuckMoment == m_moment)
        return of.stuck;
    if (IsShop(address, now)) {
        of.stuckMoment = m_moment;
        of.stuck = false;
        return false;
    }
    of.stuckMoment = m_moment;
    of.stuck = false;
    if (of.lastHead && now - *of.lastHead < m_limits.StuckTime)
        return false;
    std::chrono::milliseconds owed = of.owedWithoutHead;
    for (const std::list<Id> *sessions : {&of.held, &of.waiting}) {
        for (const Id id : *sessions) {
            if (owed >= m_limits.StuckTime)
                break;
            if (m_entries.at(id).state == State::Opening)
                owed += m_peerTimes(id).Owed;
        }
    }
    of.stuck = owed >= m_limits.StuckTime;
    return of.stuck;
}

std::optional<TStoreConnectionRooms::Id> TStoreConnectionRooms::firstGivingWay(const std::list<Id> &ids,
                                                                               Clock::time_point now, bool forSpeaking,
                                                                               bool silentToo, bool forKnown)
{
    for (const Id id : ids)
        if (givesWay(id, m_entries.at(id), now, forSpeaking, silentToo, forKnown))
            return id;
    return std::nullopt;
}

std::optional<TStoreConnectionRooms::Id> TStoreConnectionRooms::firstSilent(Id id, bool pastBudget)
{
    for (const Id other : m_gate) {
        const Entry &entry = m_entries.at(other);
        if (other == id || entry.state != State::Greeting || (pastBudget && !entry.overflow))
            continue;
        const std::optional<std::chrono::milliseconds> silent = m_peerTimes(other).Silent;
        if (silent && *silent >= m_limits.QuietTime)
            return other;
    }
    return std::nullopt;
}

bool TStoreConnectionRooms::anyIdle(Clock::time_point now)
{
    for (const std::list<Id> *sessions : {&m_held, &m_waiting})
        for (const Id id : *sessions)
            if (givesWay(id, m_entries.at(id), now, true, true, true))
                return true;
    return false;
}

bool TStoreConnectionRooms::CanAccept(Clock::time_point now)
{
    ++m_moment;
    return places() < static_cast<size_t>(Total()) || firstGivingWay(m_gate, now, false, false)
        || firstGivingWay(m_held, now) || firstGivingWay(m_waiting, now)
        || (m_overflow < m_limits.Overflow && (firstSilent(0) || anyIdle(now))) || firstSilent(0, true);
}

void TStoreConnectionRooms::Arrive(Id id, const std::string &address, Clock::time_point now, std::vector<Id> &gone)
{
    ++m_moment;
    if (places() >= static_cast<size_t>(Total())) {
        // A silent connection is not cut for a newcomer that may be silent
        // itself: the newcomer comes in past the budget until it speaks. Nor is
        // an idle session cut for a newcomer that may not be a listed device's:
        // it comes in past the budget until its greeting shows who it is.
        std::optional<Id> other = firstGivingWay(m_gate, now, false, false);
        if (!other)
            other = firstGivingWay(m_held, now);
        if (!other)
            other = firstGivingWay(m_waiting, now);
        if (other) {
            evict(*other, gone);
        } else if (m_overflow >= m_limits.Overflow || (!firstSilent(0) && !anyIdle(now))) {
            // Past the budget, one that stayed silent there makes way for the
            // newcomer, which takes its place there: silent peers that keep
            // coming cannot shut out a client that speaks.
            if (const std::optional<Id> silent = firstSilent(0, true))
                evict(*silent, gone);
        }
    }
    Entry &entry = m_entries[id];
    entry.address = address;
    entry.order = ++m_order;
    entry.owedSeenAt = now;
    // Past the budget as long as the places taken are more than it.
    if (places() >= static_cast<size_t>(Total()))
        flagPast(id, entry);
    give(id, entry, Place::Gate);
    // An address none of whose heads has come yet counts its while from its first
    // connection: a crowd that has just come is not stuck before it could ask.
    Address &of = m_addresses.at(address);
    if (!of.lastHead)
        of.lastHead = now;
}

std::optional<TStoreConnectionRooms::Place> TStoreConnectionRooms::Greeted(Id id, Clock::time_point now,
                                                                           std::vector<Id> &gone, bool known)
{
    ++m_moment;
    Entry &entry = m_entries.at(id);
    if (entry.state != State::Greeting)
        return entry.state == State::Parked ? std::nullopt : std::optional<Place>(entry.place);
    entry.known = known;
    // It speaks: come in past the budget, a silent connection gives its place up to it.
    if (entry.overflow)
        if (const std::optional<Id> silent = firstSilent(id))
            evict(*silent, gone);
    const std::optional<Place> place = takeSession(entry.address, now, gone, nullptr, known);
    if (!place && !known && entry.overflow && crowdedShop(entry.address, now)) {
        // Past the budget on a shop's address whose own sessions sit idle, more
        // than its share: it is let go before its handshake, so that the
        // listener goes on to the next newcomer, which may be a listed device.
        evict(id, gone);
        return std::nullopt;
    }
    if (!place) {
        entry.state = State::Parked;
        ++m_parked;
        return std::nullopt;
    }
    takeOut(entry);
    give(id, entry, *place);
    entry.state = State::Opening;
    return place;
}

bool TStoreConnectionRooms::HeadArrived(Id id, Clock::time_point now, std::vector<Id> &gone)
{
    ++m_moment;
    Entry &entry = m_entries.at(id);
    // Its address's stuck sessions, if any, give way to it before the head counts.
    const bool placed = entry.place == Place::Held || takeHeldPlace(entry.address, true, now, gone);
    Address &of = m_addresses.at(entry.address);
    of.lastHead = now;
    of.owedWithoutHead = std::chrono::milliseconds(0);
    of.stuckMoment = 0;
    if (!placed) {
        entry.state = State::Asking;
        entry.askingAt = m_asking.insert(m_asking.end(), id);
        return false;
    }
    if (entry.place == Place::Waiting) {
        takeOut(entry);
        give(id, entry, Place::Held);
    }
    entry.state = State::Working;
    return true;
}

void TStoreConnectionRooms::Refused(Id id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.state != State::Asking)
        return;
    m_asking.erase(it->second.askingAt);
    it->second.state = State::Working;
}

bool TStoreConnectionRooms::IsAsking(Id id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.state == State::Asking;
}

void TStoreConnectionRooms::Spoke(Id id)
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end() && it->second.state == State::Greeting)
        it->second.spoke = true;
}

void TStoreConnectionRooms::Answered(Id id, Clock::time_point now)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second.state = State::Answered;
    it->second.answered = now;
}

void TStoreConnectionRooms::NextRequest(Id id)
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end() && it->second.state == State::Answered)
        it->second.movedOn = true;
}

void TStoreConnectionRooms::Leave(Id id)
{
    if (m_entries.count(id) > 0)
        remove(id);
}

void TStoreConnectionRooms::Promote(Clock::time_point now, std::vector<Id> &gone, std::vector<Id> &promoted,
                                    std::vector<Id> &working)
{
    ++m_moment;
    // What was found not to give way stays so for this moment.
    Unwilling none;
    for (auto it = m_asking.begin(); it != m_asking.end();) {
        const Id id = *it;
        Entry &entry = m_entries.at(id);
        if (!takeHeldPlace(entry.address, true, now, gone, &none)) {
            ++it;
            continue;
        }
        it = m_asking.erase(it);
        takeOut(entry);
        give(id, entry, Place::Held);
        entry.state = State::Working;
        working.push_back(id);
    }
    if (m_parked == 0)
        return;
    // The listed devices first, then the addresses with the fewest sessions,
    // each in the order its connections came: one address's crowd does not keep
    // another's out.
    std::vector<std::tuple<bool, std::size_t, std::uint64_t, Id>> parked;
    for (const Id id : m_gate) {
        const Entry &entry = m_entries.at(id);
        if (entry.state == State::Parked) {
            const Address &of = m_addresses.at(entry.address);
            parked.emplace_back(!entry.known, of.held.size() + of.waiting.size(), entry.order, id);
        }
    }
    std::sort(parked.begin(), parked.end());
    // What gave way to none of the known stays so for them; the others have their own.
    Unwilling noneKnown;
    for (const auto &[unknown, sessions, order, id] : parked) {
        // Only sessions give way here: the parked stay as they were listed.
        Entry &entry = m_entries.at(id);
        const std::optional<Place> place =
            takeSession(entry.address, now, gone, unknown ? &none : &noneKnown, !unknown);
        if (!place)
            continue;
        --m_parked;
        takeOut(entry);
        give(id, entry, *place);
        entry.state = State::Opening;
        entry.placed = m_moment;
        promoted.push_back(id);
        if (m_parked == 0)
            break;
    }
}

std::optional<TStoreConnectionRooms::Place> TStoreConnectionRooms::PlaceOf(Id id) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.place;
}

bool TStoreConnectionRooms::IsParked(Id id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.state == State::Parked;
}

int TStoreConnectionRooms::HeldFrom(const std::string &address) const
{
    const auto it = m_addresses.find(address);
    return it == m_addresses.end() ? 0 : static_cast<int>(it->second.held.size());
}

bool TStoreConnectionRooms::takeHeldPlace(const std::string &address, bool speaking, Clock::time_point now,
                                          std::vector<Id> &gone, Unwilling *none, bool known)
{
    std::optional<Id> other;
    const int cap = std::max(m_limits.PerAddress, 1);
    if (IsShop(address, now) && HeldFrom(address) >= cap) {
        // A shop's idle sessions do not count in its share: with fewer than its
        // share at work or speaking in time, it takes a place of the budget.
        int busy = 0;
        for (const Id id : m_addresses.at(address).held)
            if (!idle(id, m_entries.at(id), m_limits.StuckTime, now) && ++busy >= cap)
                break;
        if (busy < cap) {
            if (m_held.size() < static_cast<size_t>(std::max(m_limits.Held, 1)))
                return true;
            other = firstGivingWay(m_held, now, speaking, true, known);
            if (!other)
                return false;
            evict(*other, gone);
            return true;
        }
    }
    if (HeldFrom(address) >= cap) {
        // One of its own address's gives way: that frees the budget's place too.
        if (none && none->addresses.count(address) > 0)
            return false;
        other = firstGivingWay(m_addresses.at(address).held, now, speaking, true, known);
        if (!other) {
            if (none)
                none->addresses.insert(address);
            return false;
        }
    } else if (m_held.size() >= static_cast<size_t>(std::max(m_limits.Held, 1))) {
        if (none && none->held)
            return false;
        other = firstGivingWay(m_held, now, speaking, true, known);
        if (!other) {
            if (none)
                none->held = true;
            return false;
        }
    }
    if (other)
        evict(*other, gone);
    return true;
}

std::optional<TStoreConnectionRooms::Place> TStoreConnectionRooms::takeSession(const std::string &address,
                                                                               Clock::time_point now,
                                                                               std::vector<Id> &gone, Unwilling *none,
                                                                               bool known)
{
    // A stuck address's newcomers take only free sessions: its own that keep
    // the server waiting make no way for more of the same. A listed device's
    // takes what gives way to it wherever it comes from.
    if (!known && stuck(address, now)) {
        if (HeldFrom(address) < std::max(m_limits.PerAddress, 1)
            && m_held.size() < static_cast<size_t>(std::max(m_limits.Held, 1)))
            return Place::Held;
        if (m_waiting.size() < static_cast<size_t>(std::max(m_limits.Waiting, 0)))
            return Place::Waiting;
        return std::nullopt;
    }
    // A held place first, also of a session that gives way: in the waiting
    // room a request could only be told to come back.
    if (takeHeldPlace(address, known, now, gone, none, known))
        return Place::Held;
    if (m_waiting.size() < static_cast<size_t>(std::max(m_limits.Waiting, 0)))
        return Place::Waiting;
    if (none && none->waiting)
        return std::nullopt;
    if (const std::optional<Id> other = firstGivingWay(m_waiting, now, known, true, known)) {
        evict(*other, gone);
        return Place::Waiting;
    }
    if (none)
        none->waiting = true;
    return std::nullopt;
}

void TStoreConnectionRooms::give(Id id, Entry &entry, Place place)
{
    entry.place = place;
    Address &of = m_addresses[entry.address];
    ++of.places;
    switch (place) {
    case Place::Gate:
        entry.at = m_gate.insert(m_gate.end(), id);
        break;
    case Place::Held:
        entry.at = m_held.insert(m_held.end(), id);
        entry.addressAt = of.held.insert(of.held.end(), id);
        break;
    case Place::Waiting:
        entry.at = m_waiting.insert(m_waiting.end(), id);
        entry.addressAt = of.waiting.insert(of.waiting.end(), id);
        break;
    }
}

void TStoreConnectionRooms::takeOut(Entry &entry)
{
    Address &of = m_addresses.at(entry.address);
    --of.places;
    switch (entry.place) {
    case Place::Gate:
        m_gate.erase(entry.at);
        break;
    case Place::Held:
        m_held.erase(entry.at);
        of.held.erase(entry.addressAt);
        break;
    case Place::Waiting:
        m_waiting.erase(entry.at);
        of.waiting.erase(entry.addressAt);
        break;
    }
}

void TStoreConnectionRooms::remove(Id id)
{
    const auto it = m_entries.find(id);
    Entry &entry = it->second;
    if (entry.overflow)
        unflagPast(entry);
    if (entry.state == State::Parked)
        --m_parked;
    if (entry.state == State::Asking)
        m_asking.erase(entry.askingAt);
    // What a session that never sent its head kept the server waiting stays its address's.
    if (entry.state == State::Opening)
        m_addresses.at(entry.address).owedWithoutHead += m_peerTimes(id).Owed;
    takeOut(entry);
    if (const auto of = m_addresses.find(entry.address); of != m_addresses.end() && of->second.places == 0)
        m_addresses.erase(of);
    m_entries.erase(it);
    // A place of the budget came free: the one past it longest is within it now.
    while (m_overflow > 0 && places() < static_cast<size_t>(Total() + m_overflow))
        unflagPast(m_entries.at(m_pastBudget.front()));
}

void TStoreConnectionRooms::flagPast(Id id, Entry &entry)
{
    entry.overflow = true;
    entry.pastAt = m_pastBudget.insert(m_pastBudget.end(), id);
    ++m_overflow;
}

void TStoreConnectionRooms::unflagPast(Entry &entry)
{
    entry.overflow = false;
    m_pastBudget.erase(entry.pastAt);
    --m_overflow;
}

void TStoreConnectionRooms::evict(Id id, std::vector<Id> &gone)
{
    remove(id);
    gone.push_back(id);
}
