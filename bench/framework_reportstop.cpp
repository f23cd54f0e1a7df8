// A user SQL report's stop, as the report list and the designer run it (TUserSqlSession::OpenOffThread):
// a statement of minutes (the count of a three-fold product of the catalogue's columns) run off the UI
// thread on the report's own attachment, the stop asked from the event loop 300 ms in, as the stop button
// or Escape asks it. Measured: "stop_ms", from the stop asked to the run's end (the cancel, then the
// attachment's end when the statement has not ended within the grace); "gap_ms", the longest pause of the
// UI thread's event loop while the report ran (a tick every 20 ms), against "raw_gap_ms", the longest pause
// of the same event loop left idle for as long in the same run; "ratio" is gap / raw gap. What a user
// meets: a report that answers while it runs (a ratio near 1; a thread blocked by the run shows as a pause
// of seconds) and a stop well within a second or two. The suite's tests check only that the stop is had
// while the report runs and ends it; these figures depend on the machine's load.
#include "benchdatabase.h"

#include <framework/output/UserSql.h>

#include <core/data/fibdataset.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int kStopAfter = 300; // ms into the run
constexpr int kTick = 20;       // ms between two ticks of the watch

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "framework_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The longest time between two ticks of a 20 ms timer of the event loop while it is started.
class TLoopWatch final
{
public:
    TLoopWatch()
    {
        m_timer.setInterval(kTick);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start()
    {
        m_longest = m_last = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 Stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_clock.elapsed() - m_last);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void BM_ReportStop(benchmark::State &state)
{
    application();
    BenchDatabase db(QStringLiteral("REPORTSTOP.FDB"));
    TUserSqlSession session(&db.connection);
    const QString sql = QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(20)) AS IT_CODE FROM RDB$RELATION_FIELDS A, "
                                       "RDB$RELATION_FIELDS B, RDB$RELATION_FIELDS C");
    TLoopWatch watch;
    double stopMs = 0, gapMs = 0, rawGapMs = 0;
    for (auto _ : state) {
        TFIBDataSet report;
        report.SetTransaction(&session.Transaction());
        report.SetSelectSQL(sql);
        QElapsedTimer clock;
        qint64 stopAt = -1;
        QObject context;
        QTimer::singleShot(kStopAfter, &context, [&] {
            stopAt = clock.elapsed();
            session.Cancel();
        });
        clock.start();
        watch.Start();
        const bool done = session.OpenOffThread(report, true);
        const qint64 ran = clock.elapsed();
        const qint64 gap = watch.Stop();
        if (done || stopAt < 0) {
            state.SkipWithError("the report was not stopped while it ran");
            break;
        }
        // The bare baseline: the same event loop, idle for as long.
        QEventLoop idle;
        QTimer::singleShot(int(ran), &idle, &QEventLoop::quit);
        watch.Start();
        idle.exec();
        const qint64 rawGap = watch.Stop();
        state.SetIterationTime(double(ran) / 1e3);
        stopMs += double(ran - stopAt);
        gapMs += double(gap);
        rawGapMs += double(rawGap);
    }
    const double runs = double(qMax<qint64>(state.iterations(), 1));
    state.counters["stop_ms"] = stopMs / runs;
    state.counters["gap_ms"] = gapMs / runs;
    state.counters["raw_gap_ms"] = rawGapMs / runs;
    state.counters["ratio"] = rawGapMs > 0 ? gapMs / rawGapMs : 0.0;
}
BENCHMARK(BM_ReportStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
