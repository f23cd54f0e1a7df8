#pragma once

#include "benchmeter.h"

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A private copy of the template database (HESTOVA_TEMPLATE_DB of the benchmark)
// in a temporary folder (under TMPDIR), connected, with a read-committed transaction.
struct BenchDatabase
{
    QTemporaryDir dir;
    fb::Connection connection;
    fb::Transaction transaction;

    explicit BenchDatabase(const QString &fileName)
    {
        const QString path = dir.filePath(fileName);
        QFile::copy(QStringLiteral(HESTOVA_TEMPLATE_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        connection.setDatabaseName(path);
        connection.setParams({QStringLiteral("user_name=SYSDBA")});
        connection.open();
        transaction.setConnection(&connection);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }
};

// Runs list and bare paths in turn on every iteration, so that both see the same
// cache state; the iteration time is the list's, "raw_ms" the bare path's, "ratio"
// list / bare. prepare runs untimed before each iteration, between untimed after
// the first of the two paths (to undo its writes when both paths write the same
// rows). With alternate the list path runs first on every other iteration (bare
// first otherwise), for paths whose first run after prepare pays for what it left
// (its dirty pages, its garbage). What each path cost the process is reported by
// TPathMeter: "cpu_s", "peak_mb", "rise_mb" for the list, "raw_cpu_s", "raw_rise_mb"
// for the bare path, and "cpu_ratio" list CPU / bare CPU.
inline void NothingToPrepare() {}
template<typename List, typename Raw, typename Prepare = void (*)(), typename Between = void (*)()>
inline void RunRatio(benchmark::State &state, List list, Raw raw, Prepare prepare = NothingToPrepare,
    Between between = NothingToPrepare, bool alternate = false)
{
    qint64 listNs = 0;
    qint64 rawNs = 0;
    QElapsedTimer timer;
    TPathMeter listMeter;
    TPathMeter rawMeter;
    bool listFirst = false;
    for (auto _ : state) {
        prepare();
        qint64 listTime = 0;
        if (listFirst) {
            listMeter.Start();
            timer.start();
            benchmark::DoNotOptimize(list());
            listTime = timer.nsecsElapsed();
            listMeter.Stop();
            between();
        }
        rawMeter.Start();
        timer.start();
        benchmark::DoNotOptimize(raw());
        const qint64 rawTime = timer.nsecsElapsed();
        rawMeter.Stop();
        if (!listFirst) {
            between();
            listMeter.Start();
            timer.start();
            benchmark::DoNotOptimize(list());
            listTime = timer.nsecsElapsed();
            listMeter.Stop();
        }
        listFirst = alternate && !listFirst;
        state.SetIterationTime(static_cast<double>(listTime) / 1e9);
        rawNs += rawTime;
        listNs += listTime;
    }
    state.counters["raw_ms"] =
        benchmark::Counter(static_cast<double>(rawNs) / 1e6 / static_cast<double>(state.iterations()));
    state.counters["ratio"] =
        benchmark::Counter(rawNs > 0 ? static_cast<double>(listNs) / static_cast<double>(rawNs) : 0.0);
    listMeter.Report(state, "");
    rawMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, listMeter, rawMeter);
}
