/*
 * Keeps a failure count and the time of the last failure for each key, and turns them into a delay
 * before the next try. WaitBefore reads the delay still left, LoginWait carries a delay out, and
 * Failed or Succeeded records the outcome. One mutex guards the table and is released before any
 * waiting. An expired count reads as absent even while its entry is still stored.
 */
#include "FailedLogins.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <thread>

bool TFailedLogins::forgotten(const TCount &count, Clock::time_point now) const
{
    return now - count.Last >= m_policy.ForgetAfter;
}

std::chrono::milliseconds TFailedLogins::WaitAfter(int failures) const
{
    // With the default policy 3 failures give no wait, the 4th gives 250 ms, the 5th 500 ms and
    // the 9th reaches 8000 ms.
    const int beyond = failures - m_policy.FreeTries;
    if (beyond < 1)
        return std::chrono::milliseconds(0);
    std::chrono::milliseconds wait = m_policy.FirstWait;
    // Doubling stops at the cap, so a very large count cannot overflow the wait.
    for (int i = 1; i < beyond && wait < m_policy.Cap; ++i)
        wait *= 2;
    return std::min(wait, m_policy.Cap);
}

std::chrono::milliseconds TFailedLogins::WaitBefore(const QStringList &keys) const
{
    const Clock::time_point now = Now();
    std::lock_guard lock(m_mutex);
    std::chrono::milliseconds longest(0);
    for (const QString &key : keys) {
        const auto it = m_counts.constFind(key);
        if (it == m_counts.constEnd() || forgotten(*it, now))
            continue;
        // The wait runs from the last failure, so time already passed is deducted. Rounding up
        // keeps a remainder below one millisecond from becoming zero.
        const Clock::time_point due = it->Last + WaitAfter(it->Failures);
        if (due > now)
            longest = std::max(longest, std::chrono::ceil<std::chrono::milliseconds>(due - now));
    }
    return longest;
}

void TFailedLogins::Failed(const QStringList &keys)
{
    const Clock::time_point now = Now();
    std::lock_guard lock(m_mutex);
    for (const QString &key : keys) {
        TCount &count = m_counts[key];
        // A new key starts at zero either way; an expired one restarts, so its next failure counts
        // as the first.
        if (forgotten(count, now))
            count.Failures = 0;
        ++count.Failures;
        count.Last = now;
    }
    // A flood of keys (addresses, ids that name nobody) keeps the table bounded:
    // the counts forgotten go first, then the oldest.
    if (m_counts.size() > m_policy.MaxKeys) {
        for (auto it = m_counts.begin(); it != m_counts.end();)
            it = forgotten(*it, now) ? m_counts.erase(it) : std::next(it);
        while (m_counts.size() > m_policy.MaxKeys) {
            // Each pass scans the whole table, but runs only while unexpired counts still exceed
            // MaxKeys.
            auto oldest = std::min_element(m_counts.begin(), m_counts.end(),
                                           [](const TCount &a, const TCount &b) { return a.Last < b.Last; });
            m_counts.erase(oldest);
        }
    }
}

void TFailedLogins::Succeeded(const QStringList &keys)
{
    std::lock_guard lock(m_mutex);
    for (const QString &key : keys)
        m_counts.remove(key);
}

int TFailedLogins::Failures(const QString &key) const
{
    const Clock::time_point now = Now();
    std::lock_guard lock(m_mutex);
    const auto it = m_counts.constFind(key);
    return it == m_counts.constEnd() || forgotten(*it, now) ? 0 : it->Failures;
}

void TFailedLogins::Clear()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
}

TFailedLogins &FailedLogins()
{
    static TFailedLogins logins;
    return logins;
}

std::function<void(std::chrono::milliseconds)> &LoginWait()
{
    static std::function<void(std::chrono::milliseconds)> wait = [](std::chrono::milliseconds time) {
        if (time <= std::chrono::milliseconds(0))
            return;
        if (QThread::currentThread()->eventDispatcher()) {
            QEventLoop loop;
            // The timer is armed before the loop starts, and its quit is what ends exec.
            QTimer::singleShot(time, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            return;
        }
        std::this_thread::sleep_for(time);
    };
    return wait;
}

QString OperatorLoginKey(qint64 userId)
{
    return QStringLiteral("user:") + QString::number(userId);
}
