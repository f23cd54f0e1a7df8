/*
 * Supplies statements that keep a server busy and the means to measure how a run of them is
 * stopped. RunStoppedAfter ties the parts together: a watchdog thread limits the run, a timer on
 * the event loop calls stop, and TEventLoopWatch records how long that loop stood still.
 * OpenWorkOf looks from a separate connection at what is left on the server afterwards. The
 * statements read system tables only, so they need no test data.
 */
#include "longstatement.h"

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <chrono>

QString LongCatalogueProductSql()
{
    // A count gives its single row only after the whole product has been read, so nothing can be
    // fetched early.
    return QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(20)) AS IT_CODE, '' AS IT_DESC FROM RDB$RELATION_FIELDS A, "
                          "RDB$RELATION_FIELDS B, RDB$RELATION_FIELDS C");
}

namespace {

// Some 22 million rows: the catalogue's columns twice over, ten times.
const QString Product = QStringLiteral(
    "FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B, (SELECT FIRST 10 1 AS X FROM RDB$TYPES) C");

} // namespace

QString LongSortedProductSql()
{
    // The sort needs every row before it can give the first, which keeps the time in the server
    // and not in fetching.
    return QStringLiteral("SELECT A.RDB$FIELD_ID AS IT_CODE, B.RDB$FIELD_ID AS IT_DESC ") + Product
        + QStringLiteral(" ORDER BY 1 DESC, 2");
}

QList<TLongStatement> LongStatementKinds()
{
    const QString &product = Product;
    // In the recursive kind the join with two rows doubles each level: N = 1 has one row, N = 2
    // two, N = 3 four, and N = 40 would have 2 to the power 39.
    return {
        {"Count", LongCatalogueProductSql()},
        {"Sorted", LongSortedProductSql()},
        {"Grouped", QStringLiteral("SELECT A.RDB$FIELD_ID AS IT_CODE, COUNT(*) AS IT_DESC ") + product
                        + QStringLiteral(" GROUP BY A.RDB$FIELD_ID, B.RDB$FIELD_ID")},
        {"Union", QStringLiteral("SELECT A.RDB$FIELD_ID AS IT_CODE, B.RDB$FIELD_ID AS IT_DESC ") + product
                      + QStringLiteral(" UNION SELECT 0, 0 FROM RDB$DATABASE")},
        {"Recursive",
         QStringLiteral("WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT R.N + 1 FROM R, "
                        "(SELECT FIRST 2 1 AS X FROM RDB$TYPES) T WHERE R.N < 40) "
                        "SELECT N AS IT_CODE, -N AS IT_DESC FROM R ORDER BY 2")},
    };
}

TEventLoopWatch::TEventLoopWatch()
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.elapsed();
        // A tick that comes late shows the time the loop was blocked: ticks at 20 and then 520 ms
        // give a gap of 500.
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    });
}

void TEventLoopWatch::Start()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_ticks = 0;
    m_timer.start();
}

void TEventLoopWatch::Stop()
{
    m_timer.stop();
    // Counts the time since the last tick too. A run that blocks the loop for 3000 ms throughout
    // has no tick at all, and only this line reports the 3000.
    m_longest = qMax(m_longest, m_clock.elapsed() - m_last);
}

TStatementWatchdog::TStatementWatchdog(const QString &database, const QStringList &params, int seconds)
{
    m_thread = std::thread([this, database, params, seconds] {
        std::unique_lock lock(m_mutex);
        // True as soon as the destructor has set m_ended, false when the seconds have run out; the
        // condition also covers a wake-up without cause.
        if (m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_ended; }))
            return;
        // Set before connecting, so it tells that the time ran out, even if the connection then
        // fails.
        m_fired = true;
        // Released before the database work, so the destructor can take the mutex meanwhile; it
        // then waits in join until that work is over.
        lock.unlock();
        try {
            fb::Connection connection;
            connection.setDatabaseName(database);
            connection.setParams(params);
            connection.open();
            fb::Transaction transaction(&connection);
            transaction.start();
            fb::Query stop(&transaction,
                           QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                          "AND MON$ATTACHMENT_ID IN (SELECT MON$ATTACHMENT_ID FROM MON$STATEMENTS "
                                          "WHERE MON$STATE = 1)"));
            stop.execute();
            transaction.commit();
        } catch (const std::exception &) {
            // The test fails on its own account.
        }
    });
}

TStatementWatchdog::~TStatementWatchdog()
{
    {
        // Changed under the mutex, so the thread cannot miss it between testing the condition and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool TStatementWatchdog::Fired() const
{
    return m_fired;
}

TStoppedRun RunStoppedAfter(int stopAfter, const std::function<void()> &stop, const std::function<bool()> &run)
{
    TStoppedRun outcome;
    const TStatementWatchdog watchdog(DataMod->IBase.databaseName(), DataMod->IBase.params(), 15);
    TEventLoopWatch watch;
    QElapsedTimer clock;
    // Destroyed on return, it takes a pending timer with it. When run ends before stopAfter, the
    // lambda with its references to these locals is never called and StopAt stays -1.
    QObject context;
    QTimer::singleShot(stopAfter, &context, [&] {
        outcome.StopAt = clock.elapsed();
        stop();
    });
    clock.start();
    watch.Start();
    outcome.Result = run();
    outcome.EndAt = clock.elapsed();
    watch.Stop();
    outcome.LongestGap = watch.LongestGap();
    outcome.WatchdogFired = watchdog.Fired();
    return outcome;
}

int OpenWorkOf(const QString &user)
{
    fb::Connection connection;
    connection.setDatabaseName(DataMod->IBase.databaseName());
    connection.setParams(DataMod->IBase.params());
    connection.open();
    fb::Transaction transaction(&connection);
    transaction.start();
    // One statement running in one transaction gives 2; an open transaction that runs nothing
    // still gives 1.
    const int open =
        fb::SelectValue(transaction,
                        QStringLiteral("SELECT (SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                       "MON$ATTACHMENT_ID <> CURRENT_CONNECTION) + (SELECT COUNT(*) FROM "
                                       "MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                                       "T.MON$ATTACHMENT_ID WHERE A.MON$USER = :USR) FROM RDB$DATABASE"),
                        {{QStringLiteral("USR"), user}})
            .toInt();
    transaction.rollback();
    return open;
}
