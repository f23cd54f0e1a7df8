// 100 PLU writes of the Sharp ER-455 driver to its simulated register on a
// pty that paces both directions at 9600 baud (10 bits a byte). The protocol
// prescribes no pause, so the baseline is the bytes exchanged at that rate
// (960 bytes a second). Target: baseline / driver time ("ratio") at least 0.9.
// The PLU writes: HESTOVA_BENCH_DEVICE_RECORDS.
#include "devices/drivers/fiscal/serial/SharpER455DM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/sharpdevice.h>

#include "fiscalreceipt.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const int kWrites = BenchSize(BenchDeviceRecords, 100);
constexpr qint32 kBaud = 9600;

void BM_SharpPluWrites9600(benchmark::State &state)
{
    TSharpER455Device device;
    device.Line.BaudRate = kBaud;
    qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
    TSharpER455BatchDM driver;
    if (!driver.Connect(QByteArray(), {}, {}, {}, {}, {}, {}) || !driver.StartDevice()) {
        state.SkipWithError("the simulated register's port did not open");
        return;
    }
    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.Line.ReceivedCount() + device.Line.SentCount;
        QElapsedTimer clock;
        clock.start();
        bool done = true;
        for (int i = 0; i < kWrites && done; ++i) {
            driver.SetItemRecord(TOnlineItemRec());
            EditItemRecord(driver)->PluNumber = 1000 + i;
            EditItemRecord(driver)->Department = 1 + i % 20;
            EditItemRecord(driver)->PluFlags = 1 + i % 4;
            EditItemRecord(driver)->Price = 0.5 + i;
            EditItemRecord(driver)->Description = QStringLiteral("ΕΙΔΟΣ %1").arg(i);
            done = driver.ProgramPlu();
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        // Let the register take the last EOT before counting.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50)
            QCoreApplication::processEvents();
        if (!done || device.Plus.size() < kWrites) {
            state.SkipWithError("a PLU write failed");
            break;
        }
        const qint64 bytes = device.Line.ReceivedCount() + device.Line.SentCount - bytesBefore;
        figures.Add(state, bytes, kBaud, seconds);
    }
    driver.Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "device_records", kWrites);
}
BENCHMARK(BM_SharpPluWrites9600)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
