// A receipt of 100 sale lines (open, the lines, a cash payment, close) sent by
// the Ditron 258 driver to a letter-protocol device simulated on a pty that
// paces both directions at the line's rate (10 bits a byte). The link waits
// on the port without processing events, so the device runs on its own
// thread. Baseline: the bytes exchanged at that rate (the protocol asks for no
// pause on this path). Target: baseline / driver time ("ratio") at least 0.9.
// The receipt's lines: HESTOVA_BENCH_DOCUMENT_LINES.
#include "devices/drivers/fiscal/letter/LetterPrinterDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/letterdevice.h>

#include "fiscalreceipt.h"


#include <benchmark/benchmark.h>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);

QByteArray settingsAt(quint8 baudIndex)
{
    TDitron258FiscalDM defaults;
    QByteArray settings = defaults.Status().DefaultParams;
    settings[1] = char(baudIndex);
    return settings;
}

void runReceipt(benchmark::State &state, qint32 baud, quint8 baudIndex)
{
    TLetterDevice device;
    device.SetBaudRate(baud);
    qputenv("HESTOVA_COM1", device.SlavePath().toLocal8Bit());

    TDitron258FiscalDM driver;
    driver.SetVatRates({0, 6, 13, 24});
    if (!driver.Connect(settingsAt(baudIndex), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated device's port did not open");
        return;
    }
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;

    TLineRateFigures figures;
    for (auto _ : state) {
        device.SetStatus(0, 0, 0, 1);
        const qint64 bytesBefore = device.Received().size() + device.SentCount();
        double seconds = 0;
        const bool done = SendBenchReceipt(driver, kLines, seconds, [&] { device.SetStatus(0, 0, 1, 1); });
        if (!done) {
            state.SkipWithError("the receipt failed");
            break;
        }
        const qint64 bytes = device.Received().size() + device.SentCount() - bytesBefore;
        figures.Add(state, bytes, baud, seconds);
    }
    driver.Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}

void BM_Ditron258Receipt9600(benchmark::State &state)
{
    runReceipt(state, 9600, 6);
}
BENCHMARK(BM_Ditron258Receipt9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Ditron258Receipt57600(benchmark::State &state)
{
    runReceipt(state, 57600, 9);
}
BENCHMARK(BM_Ditron258Receipt57600)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
