#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <set>

// A device the operator is to be asked about: its id as sent and the address
// of the request that asked.
struct TStoreDeviceQuestion
{
    QString DeviceId;
    QString Address;
};

// The questions about unlisted devices that wait for the operator, asked one at
// a time in the order they came. The queue is bounded: a full queue lets its
// oldest question go (that device is queued again at its next request). A device
// is queued at most once, not while it is being asked about, and not for a
// pause after the operator refused it. Device ids are compared without regard
// to case. Not thread-safe: the server guards it.
class TStoreDeviceQuestions final
{
public:
    using Clock = std::chrono::steady_clock;

    TStoreDeviceQuestions(std::size_t capacity, std::chrono::milliseconds refusedPause);

    // Queues a question about the device; false when it is queued already, being
    // asked about or refused a moment ago.
    bool Offer(const QString &deviceId, const QString &address, Clock::time_point now);
    // The oldest question, out of the queue: it is being asked until Answered.
    std::optional<TStoreDeviceQuestion> Next();
    // The operator answered about the device; a refused one is not queued again
    // for the pause.
    void Answered(const QString &deviceId, bool refused, Clock::time_point now);
    // Forgets the questions still queued (nobody is there to answer them).
    void Clear();
    std::size_t Size() const { return m_queue.size(); }

private:
    const std::size_t m_capacity;
    const std::chrono::milliseconds m_refusedPause;
    // Oldest first.
    std::list<TStoreDeviceQuestion> m_queue;
    // Lower-case ids: those queued, those being asked about, those refused until a time.
    std::set<QString> m_queued;
    std::set<QString> m_asking;
    std::map<QString, Clock::time_point> m_refused;
};
