#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A statement that runs for minutes: the count of a three-fold product of the
// catalogue's column table (some ten thousand million rows), as the report
// columns IT_CODE and IT_DESC.
QString LongCatalogueProductSql();

// A sorted product of some 22 million rows, as the report columns IT_CODE and
// IT_DESC: half a minute of sorting on a server before its first row, which the
// server's cancel does not reach.
QString LongSortedProductSql();

// Statements of each kind a report may be that run for half a minute or more,
// over a server too, as the report columns IT_CODE and IT_DESC: the count of a
// product, a sorted product, a grouped one, a UNION over one, and a recursive
// one whose rows are sorted. A server's cancel does not reach the sort of the
// sorting ones before it has ended.
struct TLongStatement
{
    const char *Kind;
    QString Sql;
};
QList<TLongStatement> LongStatementKinds();

// How free the UI thread stays while something runs: a tick of the event loop
// every 20 ms, and the longest time between two ticks (a blocked thread shows as
// one long gap).
class TEventLoopWatch final
{
public:
    TEventLoopWatch();
    void Start();
    void Stop();
    qint64 LongestGap() const { return m_longest; }
    int Ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// After seconds, ends every other attachment of the database that runs a
// statement (deleting its MON$ATTACHMENTS row as the administrator of params,
// which stops a sort too), so that a test of a run that should have stopped
// earlier ends instead of running for minutes. Ends (without stopping anything)
// when destroyed earlier.
class TStatementWatchdog final
{
public:
    TStatementWatchdog(const QString &database, const QStringList &params, int seconds);
    ~TStatementWatchdog();
    TStatementWatchdog(const TStatementWatchdog &) = delete;
    TStatementWatchdog &operator=(const TStatementWatchdog &) = delete;
    // Whether it had to stop anything.
    bool Fired() const;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ended = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// A run a user stopped, as it went (times in ms from the run's start).
struct TStoppedRun
{
    bool Result = false;      // what the run returned
    qint64 StopAt = -1;       // when stop was called; -1: never while the run lasted
    qint64 EndAt = 0;         // when the run returned
    qint64 LongestGap = 0;    // of the event loop meanwhile (TEventLoopWatch)
    bool WatchdogFired = false; // the run had to be stopped after 15 s instead
};

// Runs run on DataMod's database; stopAfter ms into it, stop is called from the
// event loop (when the UI thread answers by then). A watchdog stops the
// database's statements after 15 s.
TStoppedRun RunStoppedAfter(int stopAfter, const std::function<void()> &stop, const std::function<bool()> &run);

// What user's attachments have open on DataMod's database, read through an
// attachment of its own: running statements of any other attachment and
// transactions of user.
int OpenWorkOf(const QString &user);
