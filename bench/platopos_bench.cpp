// A receipt of 100 sale lines (open, the lines, a payment, the close in cash)
// sent by the PlatoPos 210 driver (whose link the SureOne shares) and the
// Micro POS driver, each to its simulated device on a pty that paces both
// directions at the model's default rate (10 bits a byte). Neither protocol
// prescribes a pause, so the baseline is the bytes exchanged at that rate.
// Target: baseline / driver time ("ratio") at least 0.9.
// The receipt's lines: HESTOVA_BENCH_DOCUMENT_LINES.
#include "fiscalreceipt.h"

#include "devices/drivers/fiscal/platopos/MicroPosDM.h"
#include "devices/drivers/fiscal/platopos/PlatoPos210DM.h"
#include <testsupport/devices/microposdevice.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/platoposdevice.h>


#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);

template <typename Device, typename Driver>
void runPlatoPosReceipt(benchmark::State &state, Device &device, std::unique_ptr<Driver> driver, int baudIndex,
                        qint32 baud)
{
    device.Line.BaudRate = baud;
    qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
    // COM1 at the rate, no parity, 8 data bits, one stop bit: more than the five default bytes.
    QByteArray settings = QByteArray::fromHex("0000000101000000");
    settings[1] = char(baudIndex);
    if (!driver->Connect(settings, {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated device's port did not open");
        return;
    }
    Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.Line.ReceivedCount() + device.Line.SentCount;
        double seconds = 0;
        if (!SendBenchReceipt(*driver, kLines, seconds)) {
            state.SkipWithError("the receipt failed");
            break;
        }
        const qint64 bytes = device.Line.ReceivedCount() + device.Line.SentCount - bytesBefore;
        figures.Add(state, bytes, baud, seconds);
    }
    driver->Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}

void BM_PlatoPos210Receipt9600(benchmark::State &state)
{
    TPlatoPosDevice device;
    runPlatoPosReceipt(state, device, std::make_unique<TPlatoPos210DM>(), 6, 9600);
}
BENCHMARK(BM_PlatoPos210Receipt9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_MicroPosReceipt2400(benchmark::State &state)
{
    TMicroPosDevice device;
    runPlatoPosReceipt(state, device, std::make_unique<TMicroPosDM>(), 4, 2400);
}
BENCHMARK(BM_MicroPosReceipt2400)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
