#include "StoreDeviceQuestions.h"

TStoreDeviceQuestions::TStoreDeviceQuestions(std::size_t capacity, std::chrono::milliseconds refusedPause)
    : m_capacity(capacity > 0 ? capacity : 1), m_refusedPause(refusedPause)
{
}

bool TStoreDeviceQuestions::Offer(const QString &deviceId, const QString &address, Clock::time_point now)
{
    const QString key = deviceId.toLower();
    std::erase_if(m_refused, [now](const auto &refused) { return refused.second <= now; });
    if (m_queued.count(key) > 0 || m_asking.count(key) > 0 || m_refused.count(key) > 0)
        return false;
    if (m_queue.size() >= m_capacity) {
        m_queued.erase(m_queue.front().DeviceId.toLower());
        m_queue.pop_front();
    }
    m_queue.push_back({deviceId, address});
    m_queued.insert(key);
    return true;
}

std::optional<TStoreDeviceQuestion> TStoreDeviceQuestions::Next()
{
    if (m_queue.empty())
        return std::nullopt;
    TStoreDeviceQuestion question = std::move(m_queue.front());
    m_queue.pop_front();
    const QString key = question.DeviceId.toLower();
    m_queued.erase(key);
    m_asking.insert(key);
    return question;
}

void TStoreDeviceQuestions::Answered(const QString &deviceId, bool refused, Clock::time_point now)
{
    const QString key = deviceId.toLower();
    m_asking.erase(key);
    if (refused)
        m_refused[key] = now + m_refusedPause;
}

void TStoreDeviceQuestions::Clear()
{
    m_queue.clear();
    m_queued.clear();
}
