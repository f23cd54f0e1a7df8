#include "StoreConnectionRooms.h"

#include <algorithm>

TStoreConnectionRooms::TStoreConnectionRooms(Limits limits, Silence silentFor)
    : m_limits(limits), m_silentFor(std::move(silentFor))
{
}

bool TStoreConnectionRooms::givesWay(Id id, const Entry &entry, Clock::time_point now)
{
    switch (entry.state) {
    case State::Working:
        return false;
    case State::Answered:
        return now - entry.answered >= m_limits.ReadingTime;
    case State::Opening:
        // A waiting connection's time is up at the head's patience: it is
        // answered then (or let go without TLS), not cut off.
        if (entry.place == Place::Held && now - entry.accepted >= m_limits.HeadPatience)
            return true;
        const std::optional<std::chrono::milliseconds> silence = m_silentFor(id);
        return silence && *silence >= m_limits.QuietTime;
    }
    return false;
}

std::optional<TStoreConnectionRooms::Id> TStoreConnectionRooms::firstGivingWay(const std::list<Id> &ids,
                                                                               Clock::time_point now)
{
    for (const Id id : ids)
        if (givesWay(id, m_entries.at(id), now))
            return id;
    return std::nullopt;
}

bool TStoreConnectionRooms::CanAccept(Clock::time_point now)
{
    if (m_waiting.size() < static_cast<size_t>(std::max(m_limits.Waiting, 0)) || firstGivingWay(m_waiting, now))
        return true;
    // With an address at its cap, a connection from it finds no held place here.
    return m_capped == 0
        && (m_held.size() < static_cast<size_t>(std::max(m_limits.Held, 1)) || firstGivingWay(m_held, now));
}

TStoreConnectionRooms::Place TStoreConnectionRooms::Arrive(Id id, const std::string &address, Clock::time_point now,
                                                           std::vector<Id> &gone)
{
    Entry &entry = m_entries[id];
    entry.address = address;
    entry.accepted = now;
    const bool heldFree = HeldFrom(address) < std::max(m_limits.PerAddress, 1)
        && m_held.size() < static_cast<size_t>(std::max(m_limits.Held, 1));
    const bool waitingFree = m_waiting.size() < static_cast<size_t>(std::max(m_limits.Waiting, 0));
    if (heldFree || (!waitingFree && takeHeldPlace(address, now, gone))) {
        hold(id, entry);
        return Place::Held;
    }
    if (!waitingFree) {
        if (const std::optional<Id> other = firstGivingWay(m_waiting, now)) {
            remove(*other);
            gone.push_back(*other);
        }
    }
    // Past the room only when an accept was under way as the last place went.
    entry.place = Place::Waiting;
    entry.at = m_waiting.insert(m_waiting.end(), id);
    return Place::Waiting;
}

bool TStoreConnectionRooms::HeadArrived(Id id, Clock::time_point now, std::vector<Id> &gone)
{
    Entry &entry = m_entries.at(id);
    if (entry.place == Place::Waiting) {
        if (!takeHeldPlace(entry.address, now, gone))
            return false;
        m_waiting.erase(entry.at);
        hold(id, entry);
    }
    entry.state = State::Working;
    return true;
}

void TStoreConnectionRooms::Answered(Id id, Clock::time_point now)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second.state = State::Answered;
    it->second.answered = now;
}

void TStoreConnectionRooms::Leave(Id id)
{
    if (m_entries.count(id) > 0)
        remove(id);
}

std::optional<TStoreConnectionRooms::Place> TStoreConnectionRooms::PlaceOf(Id id) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.place;
}

int TStoreConnectionRooms::HeldFrom(const std::string &address) const
{
    const auto it = m_addresses.find(address);
    return it == m_addresses.end() ? 0 : static_cast<int>(it->second.size());
}

bool TStoreConnectionRooms::takeHeldPlace(const std::string &address, Clock::time_point now, std::vector<Id> &gone)
{
    std::optional<Id> other;
    if (HeldFrom(address) >= std::max(m_limits.PerAddress, 1)) {
        // One of its own address's gives way: that frees the budget's place too.
        other = firstGivingWay(m_addresses.at(address), now);
        if (!other)
            return false;
    } else if (m_held.size() >= static_cast<size_t>(std::max(m_limits.Held, 1))) {
        other = firstGivingWay(m_held, now);
        if (!other)
            return false;
    }
    if (other) {
        remove(*other);
        gone.push_back(*other);
    }
    return true;
}

void TStoreConnectionRooms::hold(Id id, Entry &entry)
{
    entry.place = Place::Held;
    entry.at = m_held.insert(m_held.end(), id);
    AddressList &ofAddress = m_addresses[entry.address];
    entry.addressAt = ofAddress.insert(ofAddress.end(), id);
    if (ofAddress.size() == static_cast<size_t>(std::max(m_limits.PerAddress, 1)))
        ++m_capped;
}

void TStoreConnectionRooms::remove(Id id)
{
    const auto it = m_entries.find(id);
    Entry &entry = it->second;
    if (entry.place == Place::Held) {
        m_held.erase(entry.at);
        const auto ofAddress = m_addresses.find(entry.address);
        if (ofAddress->second.size() == static_cast<size_t>(std::max(m_limits.PerAddress, 1)))
            --m_capped;
        ofAddress->second.erase(entry.addressAt);
        if (ofAddress->second.empty())
            m_addresses.erase(ofAddress);
    } else {
        m_waiting.erase(entry.at);
    }
    m_entries.erase(it);
}
