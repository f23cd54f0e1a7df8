/*
 * Decides which unlisted device the operator is asked about next. Offer turns away a device that
 * is being asked about or was refused; otherwise it has noteAsker tell when the device began
 * asking, and queues the question by that time or lets it wait. Next takes out the oldest question
 * and marks its device as being asked about, and Answered lifts that mark. Each question Next
 * gives out needs its Answered, since Offer turns the device away until then.
 */
#include "StoreDeviceQuestions.h"

#include <algorithm>

namespace {

// The askers remembered beyond the queue, and of them from one address.
constexpr std::size_t RememberedAskers = 4096;
// 4096 / 4 = 1024: a new id from an address that has this many pushes out that address's own least
// recent asker, not another's.
constexpr std::size_t RememberedPerAddress = RememberedAskers / 4;

} // namespace

TStoreDeviceQuestions::TStoreDeviceQuestions(std::size_t capacity, std::chrono::milliseconds refusedPause,
                                             std::chrono::milliseconds staleAfter)
    : m_capacity(capacity > 0 ? capacity : 1), m_refusedPause(refusedPause), m_staleAfter(staleAfter)
{
}

TStoreDeviceQuestions::Clock::time_point TStoreDeviceQuestions::noteAsker(const QString &key, const QString &address,
                                                                          Clock::time_point now)
{
    // Each asker stands once in m_askersInOrder and once in the list of its address, and holds its
    // place in both, so the three containers must change together.
    auto it = m_askers.find(key);
    if (it != m_askers.end() && it->second.address != address) {
        // The same device from another address: it goes on asking from there.
        Asker &asker = it->second;
        const auto from = m_askersOf.find(asker.address);
        from->second.erase(asker.atOfAddress);
        if (from->second.empty())
            m_askersOf.erase(from);
        asker.address = address;
        std::list<QString> &to = m_askersOf[address];
        asker.atOfAddress = to.insert(to.end(), key);
    }
    if (it == m_askers.end()) {
        std::list<QString> &ofAddress = m_askersOf[address];
        if (ofAddress.size() >= RememberedPerAddress)
            forgetAsker(ofAddress.front());
        else if (m_askers.size() >= RememberedAskers)
            forgetAsker(m_askersInOrder.front());
        Asker asker;
        asker.address = address;
        asker.firstAsked = now;
        asker.lastAsked = now;
        asker.at = m_askersInOrder.insert(m_askersInOrder.end(), key);
        // Looked up anew: forgetting the oldest asker may have emptied this address's list and
        // erased it, which would leave ofAddress dangling.
        std::list<QString> &of = m_askersOf[address];
        asker.atOfAddress = of.insert(of.end(), key);
        m_askers.emplace(key, asker);
        return now;
    }
    Asker &asker = it->second;
    // One that stopped asking for a while begins again.
    if (now - asker.lastAsked > m_staleAfter)
        asker.firstAsked = now;
    asker.lastAsked = now;
    // Splicing moves the node without copying it, so the iterators kept in the asker stay valid.
    m_askersInOrder.splice(m_askersInOrder.end(), m_askersInOrder, asker.at);
    std::list<QString> &of = m_askersOf[address];
    of.splice(of.end(), of, asker.atOfAddress);
    // With a staleness of 30 s, requests at 0, 20 and 45 s give 0 each time; one at 80 s comes
    // after a gap of 35 s and gives 80.
    return asker.firstAsked;
}

void TStoreDeviceQuestions::forgetAsker(const QString &key)
{
    // The key may refer to an element of the very lists erased from below, so it is not used after
    // this search.
    const auto it = m_askers.find(key);
    if (it == m_askers.end())
        return;
    m_askersInOrder.erase(it->second.at);
    const auto of = m_askersOf.find(it->second.address);
    of->second.erase(it->second.atOfAddress);
    if (of->second.empty())
        m_askersOf.erase(of);
    m_askers.erase(it);
}

bool TStoreDeviceQuestions::stale(const QString &key, Clock::time_point now) const
{
    const auto it = m_askers.find(key);
    // An asker no longer remembered counts as stale, so its queued question goes too.
    return it == m_askers.end() || now - it->second.lastAsked > m_staleAfter;
}

void TStoreDeviceQuestions::dropStale(Clock::time_point now)
{
    m_queue.remove_if([&](const Queued &queued) { return stale(queued.key, now); });
}

bool TStoreDeviceQuestions::Offer(const QString &deviceId, const QString &address, Clock::time_point now)
{
    const QString key = deviceId.toLower();
    std::erase_if(m_refused, [now](const auto &refused) { return refused.second <= now; });
    if (m_asking.count(key) > 0 || m_refused.count(key) > 0)
        return false;
    // Noted before the stale ones are dropped, so that this device's own queued question is kept.
    const Clock::time_point firstAsked = noteAsker(key, address, now);
    dropStale(now);
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const Queued &q) { return q.key == key; });
    if (queued != m_queue.end()) {
        queued->question.Address = address;
        queued->firstAsked = firstAsked;
        return false;
    }
    // Where there is no room, the question of the device that began asking last
    // (of this address, when it is at its share) gives way to one that began before it.
    const std::size_t share = std::max<std::size_t>(m_capacity / 4, 1);
    const bool addressFull =
        static_cast<std::size_t>(std::count_if(m_queue.begin(), m_queue.end(), [&](const Queued &q) {
            return q.question.Address == address;
        })) >= share;
    // Taking one question out is enough in either case. If the queued ones began at 10 and 20, a
    // newcomer of 15 replaces the 20, while one of 25 waits; its time stays with its asker for the
    // next request.
    if (addressFull || m_queue.size() >= m_capacity) {
        auto last = m_queue.end();
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (addressFull && it->question.Address != address)
                continue;
            if (last == m_queue.end() || it->firstAsked >= last->firstAsked)
                last = it;
        }
        if (last == m_queue.end() || last->firstAsked <= firstAsked)
            return false;
        m_queue.erase(last);
    }
    m_queue.push_back({{deviceId, address}, key, firstAsked});
    return true;
}

std::optional<TStoreDeviceQuestion> TStoreDeviceQuestions::Next(Clock::time_point now)
{
    dropStale(now);
    if (m_queue.empty())
        return std::nullopt;
    // The queue is in order of arrival, not of age, so the oldest is searched for.
    const auto first = std::min_element(m_queue.begin(), m_queue.end(),
                                        [](const Queued &a, const Queued &b) { return a.firstAsked < b.firstAsked; });
    TStoreDeviceQuestion question = std::move(first->question);
    m_asking.insert(first->key);
    m_queue.erase(first);
    return question;
}

void TStoreDeviceQuestions::Answered(const QString &deviceId, bool refused, Clock::time_point now)
{
    const QString key = deviceId.toLower();
    m_asking.erase(key);
    if (refused)
        m_refused[key] = now + m_refusedPause;
    // A device asked about begins asking anew.
    forgetAsker(key);
}

void TStoreDeviceQuestions::Clear()
{
    // m_asking and m_refused are kept: an open question still awaits Answered, and the refusal
    // pauses run on.
    m_queue.clear();
    m_askers.clear();
    m_askersInOrder.clear();
    m_askersOf.clear();
}
