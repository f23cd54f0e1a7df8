// PLU transfers to label scales simulated at 9600 baud: the simulator carries
// every byte in both directions at the line rate (960 bytes per second) and
// answers at once, so a driver that keeps the line busy reaches a ratio of 1.
// The argument is the PLUs sent: 1,000 and 100, or HESTOVA_BENCH_DEVICE_RECORDS.
#include "benchsize.h"

#include <devices/scales/AthenaScale.h>
#include <devices/scales/CasScales.h>
#include <devices/scales/DigiRM40Scale.h>
#include <testsupport/devices/scalesimulator.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures how close each scale driver comes to filling the serial line when it sends a list of
// PLUs. Every benchmark names a driver, the simulated scale that answers it and a model number,
// and hands them to one shared template. That template wires simulator, scale and driver together
// afresh in each round, times the sending alone and turns the bytes carried into counters.
constexpr int LineRate = 960;

// The remainders keep the values in range for long lists: the first argument runs 1 to 999 and the
// price 8.5 to 14.5. Row 1 gets 2, row 999 gets 1 and row 1000 gets 2 again.
std::vector<TScaleItem> Items(int count)
{
    std::vector<TScaleItem> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(ScaleItem(i % 999 + 1, QStringLiteral("%1").arg(10000 + i % 90000),
                                 QStringLiteral("ΤΥΡΙ ΦΕΤΑ ΒΑΡΕΛΙΟΥ %1").arg(i), 8.5 + i % 7));
    return rows;
}

template <typename Driver, typename Scale>
void Transfer(benchmark::State &state, int model, const std::function<void(Driver &)> &prepare = {})
{
    const int count = int(state.range(0));
    qint64 bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        TScaleSimulator sim(LineRate);
        Scale scale;
        sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
        // Each round has a new simulator, so its path is published again before the driver
        // connects.
        qputenv("HESTOVA_COM8", sim.Path().toLocal8Bit());
        Driver driver;
        if (prepare)
            prepare(driver);
        if (!driver.ConnectScale(SerialScaleRow(model, 7))) {
            state.SkipWithError("the port did not open");
            return;
        }
        TScaleItemList items(Items(count));
        QElapsedTimer timer;
        timer.start();
        const bool sent = driver.SendItems(items);
        // Only SendItems counts here; building the rows and connecting stay outside the counters,
        // though the benchmark's own reported time includes them.
        seconds += timer.nsecsElapsed() / 1e9;
        if (!sent) {
            state.SkipWithError("the transfer failed");
            return;
        }
        bytes += sim.Received().size() + sim.BytesSent;
    }
    state.counters["bytes_per_s"] = bytes / seconds;
    // For example, 48,000 bytes in 100 seconds are 480 per second, a ratio of 0.5.
    state.counters["ratio_to_line"] = bytes / seconds / LineRate;
    ShowSize(state, "device_records", count);
}

void PluCounts(benchmark::internal::Benchmark *benchmark)
{
    // The fallback 0 means no size was set, so both default counts run.
    if (const int plus = BenchSize(BenchDeviceRecords, 0); plus > 0)
        benchmark->Arg(plus);
    else
        benchmark->Arg(1000)->Arg(100);
}

void BM_Athena(benchmark::State &state)
{
    Transfer<TProlineScaleDM, TAthenaScale>(state, 1);
}

void BM_DigiRM40(benchmark::State &state)
{
    Transfer<TDIGIRM40DM, TDigiScale>(state, 6, [](TDIGIRM40DM &driver) { driver.FontSize = [] { return 8; }; });
}

void BM_CasLP15R(benchmark::State &state)
{
    Transfer<TCAS_Scale15DM, TCas15Scale>(state, 7);
}

void BM_Dsp500(benchmark::State &state)
{
    Transfer<TDataProcess500DM, TDsp500Scale>(state, 8);
}

void BM_CasLP16(benchmark::State &state)
{
    Transfer<TCas16ScaleDM, TCas16Scale>(state, 9);
}

} // namespace

// Wall time is reported because CPU time would miss the waiting on the line.
BENCHMARK(BM_Athena)->Apply(PluCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DigiRM40)->Apply(PluCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CasLP15R)->Apply(PluCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Dsp500)->Apply(PluCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CasLP16)->Apply(PluCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The QCoreApplication exists before the benchmarks run, which BENCHMARK_MAIN would not arrange.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
