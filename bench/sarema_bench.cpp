// A receipt of 100 sale lines, a payment and the close, typed by the Sarema
// XT on-line driver on a register simulated on a pty that paces both
// directions at 9600 baud (10 bits a byte) and repeats its status frame
// every 100 ms while it waits. Baseline: the bytes exchanged at that rate
// plus the one-tick (55 ms) silence the driver keeps after each ESC claim
// before it speaks. Target: baseline / driver time ("ratio") at least 0.9.
// Measured (8-core VM, load average under 1): 0.99, 18.0 s against a
// baseline of 17.8 s (11,734 bytes, 101 claims). On a machine loaded far
// beyond its cores (load average 21-23) it fell to 0.85: the process is
// stalled and takes a status frame 100 ms late.
// The receipt's lines: HESTOVA_BENCH_DOCUMENT_LINES.
#include "devices/drivers/fiscal/sarema/TSaremaOnLineDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/saremaxtdevice.h>

#include "fiscalreceipt.h"

#include <core/text/ticktimer.h>


#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);
constexpr qint32 kBaud = 9600;

QByteArray settingsAt9600()
{
    QByteArray settings(16, '\0');
    settings[1] = 6;
    settings[3] = 1;
    settings[4] = 1;
    return settings;
}

// Commands the host wrote after claiming the line (item records answer the
// register's requests and go without a claim).
qsizetype claimsIn(const QList<QByteArray> &commands)
{
    qsizetype claims = 0;
    for (const QByteArray &command : commands) {
        if (!command.startsWith('\x11'))
            ++claims;
    }
    return claims;
}

void BM_SaremaReceipt9600(benchmark::State &state)
{
    TSaremaXTDevice device;
    device.BaudRate = kBaud;
    device.StatusRepeatMs = 100;
    qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());

    TSaremaOnLineDM driver;
    if (!driver.Connect(settingsAt9600(), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated register's port did not open");
        return;
    }
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    // The driver's trace is kept so that a failed receipt can say where it stopped.
    EditSettings(driver)->DebugMode = 1;
    device.Start();

    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.ReceivedCount() + device.SentCount;
        const qsizetype commandsBefore = device.Commands.size();
        double seconds = 0;
        // The register opens the receipt with its first line.
        const bool done = SendBenchReceipt(driver, kLines, seconds);
        if (!done) {
            fprintf(stderr, "%s\n", qPrintable(driver.Status().TraceBuffer.right(6000)));
            state.SkipWithError("the receipt failed");
            break;
        }
        Planted(driver, &TPosDriverFields::TraceBuffer).clear();
        const qint64 bytes = device.ReceivedCount() + device.SentCount - bytesBefore;
        const qsizetype claims = claimsIn(device.Commands.mid(commandsBefore));
        figures.Add(state, bytes, kBaud, seconds, claims * (TickMilliseconds / 1000.0));
        state.counters["claims"] = double(claims);
    }
    driver.Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}
BENCHMARK(BM_SaremaReceipt9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
