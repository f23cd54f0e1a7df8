#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

// A device the operator is to be asked about: its id as sent and the address
// of the request that asked.
struct TStoreDeviceQuestion
{
    QString DeviceId;
    QString Address;
};

// The questions about unlisted devices that wait for the operator, asked one at
// a time, the device that has been asking longest first. The queue is bounded,
// and so is each address's share of it (a quarter): a newcomer takes the place
// of the queued device that began asking last (of its own address when that is
// at its share) when it began asking before it, else it waits for its next
// request. A device begins asking at its first request and asks still while it
// asks again within the staleness; the askers of a while back are remembered
// beyond the queue (a bounded number, each address a bounded share), so that a
// device that keeps asking reaches the operator in its turn whatever crowd of
// new ids a few addresses send, while an id that asked once and no more goes
// stale and is never asked about. A device is queued at most once, not while it
// is being asked about, and not for a pause after the operator refused it.
// Device ids are compared without regard to case. Not thread-safe: the server
// guards it.
class TStoreDeviceQuestions final
{
public:
    using Clock = std::chrono::steady_clock;

    TStoreDeviceQuestions(std::size_t capacity, std::chrono::milliseconds refusedPause,
                          std::chrono::milliseconds staleAfter = std::chrono::seconds(30));

    // A request of the device asks: queues its question; false when it is
    // queued already, being asked about, refused a moment ago, or waits for
    // another request to find a place.
    bool Offer(const QString &deviceId, const QString &address, Clock::time_point now);
    // The question of the device that has been asking longest and asks still,
    // out of the queue: it is being asked until Answered.
    std::optional<TStoreDeviceQuestion> Next(Clock::time_point now);
    // The operator answered about the device; a refused one is not queued again
    // for the pause.
    void Answered(const QString &deviceId, bool refused, Clock::time_point now);
    // Forgets the questions and the askers (nobody is there to answer them).
    void Clear();
    std::size_t Size() const { return m_queue.size(); }

private:
    struct Asker
    {
        QString address;
        Clock::time_point firstAsked;
        Clock::time_point lastAsked;
        std::list<QString>::iterator at;
        std::list<QString>::iterator atOfAddress;
    };
    struct Queued
    {
        TStoreDeviceQuestion question;
        QString key;
        Clock::time_point firstAsked;
    };

    // Notes the device's request; when it began asking (now, or at an earlier
    // request it asked again within the staleness).
    Clock::time_point noteAsker(const QString &key, const QString &address, Clock::time_point now);
    bool stale(const QString &key, Clock::time_point now) const;
    void dropStale(Clock::time_point now);
    void forgetAsker(const QString &key);

    const std::size_t m_capacity;
    const std::chrono::milliseconds m_refusedPause;
    const std::chrono::milliseconds m_staleAfter;
    std::list<Queued> m_queue;
    // Lower-case ids: those being asked about, those refused until a time.
    std::set<QString> m_asking;
    std::map<QString, Clock::time_point> m_refused;
    // The askers remembered, least recently asking first, and of each address.
    std::unordered_map<QString, Asker> m_askers;
    std::list<QString> m_askersInOrder;
    std::unordered_map<QString, std::list<QString>> m_askersOf;
};
