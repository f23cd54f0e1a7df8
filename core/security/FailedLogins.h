#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>

// The failed log-ins of this process, by what tried (an operator "user:12", a
// handheld "device:...", an address "address:..."), and how long the next try
// of that one waits: the first tries none, then a wait that doubles with every
// further failure up to a cap. Nobody is locked out: the right password is
// still taken after the wait, and it clears the count; a count with no failure
// for a while is forgotten. Safe to use from any thread.
class TFailedLogins final
{
public:
    using Clock = std::chrono::steady_clock;

    struct TPolicy
    {
        // Failures that cost the next try nothing.
        int FreeTries = 3;
        // The wait after the first failure beyond them; it doubles up to Cap.
        std::chrono::milliseconds FirstWait{250};
        std::chrono::milliseconds Cap{8000};
        // A count whose last failure is this old starts again.
        std::chrono::milliseconds ForgetAfter{15 * 60 * 1000};
        // Counts kept at most; past it the oldest are dropped.
        int MaxKeys = 4096;
    };

    TFailedLogins() = default;
    explicit TFailedLogins(TPolicy policy) : m_policy(policy) { }

    // How long from now the next try of any of these keys must wait (the longest).
    std::chrono::milliseconds WaitBefore(const QStringList &keys) const;
    // A try of these keys failed; each counts it.
    void Failed(const QStringList &keys);
    // A try succeeded: the counts of these keys are cleared.
    void Succeeded(const QStringList &keys);
    // The failures counted for a key.
    int Failures(const QString &key) const;
    // Forgets every count (a test's fresh start).
    void Clear();
    // The wait that follows the given number of failures.
    std::chrono::milliseconds WaitAfter(int failures) const;

    // The clock the waits are measured with; tests give their own.
    std::function<Clock::time_point()> Now = [] { return Clock::now(); };

private:
    struct TCount
    {
        int Failures = 0;
        Clock::time_point Last;
    };
    bool forgotten(const TCount &count, Clock::time_point now) const;

    TPolicy m_policy;
    mutable std::mutex m_mutex;
    QHash<QString, TCount> m_counts;
};

// The program's failed log-ins: the back office, the till and the store server
// count the same operators here.
TFailedLogins &FailedLogins();

// Waits before a log-in is checked: on a thread with an event loop the loop
// runs meanwhile without taking user input (keys typed wait for the end), on
// any other thread the thread sleeps. Tests put a clock of their own here.
std::function<void(std::chrono::milliseconds)> &LoginWait();

// The key of an operator in FailedLogins().
QString OperatorLoginKey(qint64 userId);
