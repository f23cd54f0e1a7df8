// A receipt of 100 sale lines (open, the lines, a cash payment, close) sent by
// the Micrelec driver to a simulated device on a pty that paces both
// directions at the line's rate (10 bits a byte). Baseline: the bytes
// exchanged at that rate plus the one-tick pause the driver makes after each
// fiscal sale line. Target: baseline / driver time ("ratio") at least 0.9.
// The "Wire" runs skip the pauses (a clock whose pause does not wait) and
// compare the driver with the bytes alone. Every sale line's answer equals
// the one before; the link takes each at once, as the device has
// acknowledged the line first. Measured (8-core VM, load average 8-11): 0.99
// at 9600 and 0.98 at 115200 baud; without the pauses 0.99 and 0.96.
// The receipt's lines: HESTOVA_BENCH_DOCUMENT_LINES; the journal's lines below:
// HESTOVA_BENCH_DEVICE_RECORDS.
#include "devices/drivers/fiscal/micrelec/ErgoSpeed.h"
#include <testsupport/devices/possettings.h>
#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"
#include <testsupport/devices/micrelecdevice.h>

#include "fiscalreceipt.h"

#include <core/text/ticktimer.h>

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);

QByteArray settingsAt(quint8 baudIndex)
{
    QByteArray settings(16, '\0');
    settings[1] = char(baudIndex);
    settings[3] = 1;
    settings[4] = 1;
    settings[12] = 1;
    return settings;
}

void runReceipt(benchmark::State &state, qint32 baud, quint8 baudIndex, bool pauses)
{
    TMicrelecDevice device;
    device.BaudRate = baud;
    qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
    const TTickClock saved = TickClock();
    if (!pauses)
        TickClock().Pause = [](qint64) {};

    TMicrelecDM driver;
    driver.SetVatRates({0, 6, 13, 24});
    if (!driver.Connect(settingsAt(baudIndex), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated device's port did not open");
        TickClock() = saved;
        return;
    }
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    device.Answers[QStringLiteral("t/")] = QStringLiteral("010124/120000/");
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/15/0.00/");

    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.ReceivedCount() + device.SentCount;
        double seconds = 0;
        const bool done = SendBenchReceipt(driver, kLines, seconds);
        if (!done) {
            state.SkipWithError("the receipt failed");
            break;
        }
        const qint64 bytes = device.ReceivedCount() + device.SentCount - bytesBefore;
        figures.Add(state, bytes, baud, seconds, pauses ? kLines * (1.0 / 18.0) : 0.0);
    }
    driver.Disconnect();
    TickClock() = saved;
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}

void BM_Receipt9600(benchmark::State &state)
{
    runReceipt(state, 9600, 6, true);
}
BENCHMARK(BM_Receipt9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Receipt115200(benchmark::State &state)
{
    runReceipt(state, 115200, 10, true);
}
BENCHMARK(BM_Receipt115200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReceiptWire9600(benchmark::State &state)
{
    runReceipt(state, 9600, 6, false);
}
BENCHMARK(BM_ReceiptWire9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ReceiptWire115200(benchmark::State &state)
{
    runReceipt(state, 115200, 10, false);
}
BENCHMARK(BM_ReceiptWire115200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The Z report of an ErgoSpeed 3 whose journal holds one file of 5,000
// lines: the "Q/" polls, one a line, against the device simulated at 115200
// baud, without the 15 s pause of the Z start (a clock whose pause does not
// wait). Baseline: the bytes exchanged at the line's rate. Target: baseline /
// driver time ("ratio") at least 0.9. Measured on an 8-core VM at load
// average 6: 0.93, no time-out and no NAK (0.39 to 0.49 at load average 25-37).
void BM_JournalZTransfer115200(benchmark::State &state)
{
    const int journalLines = BenchSize(BenchDeviceRecords, 5000);
    constexpr qint32 baud = 115200;
    TMicrelecDevice device;
    device.BaudRate = baud;
    device.Journal = true;
    qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
    const TTickClock saved = TickClock();
    TickClock().Pause = [](qint64) {};

    TProlineErgoSpeed3DM driver;
    if (!driver.Connect(settingsAt(10), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated device's port did not open");
        TickClock() = saved;
        return;
    }
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    qint64 linesStored = 0;
    EditEvents(driver)->OnEJournalLine = [&linesStored](const QString &, const QString &) {
        ++linesStored;
        return true;
    };
    QStringList lines;
    for (int i = 0; i < journalLines; ++i)
        lines << QStringLiteral("%1 ΕΙΔΟΣ ΠΑΝΤΟΠΩΛΕΙΟΥ      2 x 1,25      2,50 Γ").arg(i, 5, 10, QLatin1Char('0'));

    TLineRateFigures figures;
    for (auto _ : state) {
        device.QueueJournalFiles({{QStringLiteral("EJ0001.TXT"), lines}});
        linesStored = 0;
        const qint64 bytesBefore = device.ReceivedCount() + device.SentCount;
        QElapsedTimer clock;
        clock.start();
        const bool done = driver.PrintZReport();
        const double seconds = clock.nsecsElapsed() / 1e9;
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50)
            QCoreApplication::processEvents();
        if (!done || linesStored != journalLines) {
            state.SkipWithError("the Z report failed");
            break;
        }
        const qint64 bytes = device.ReceivedCount() + device.SentCount - bytesBefore;
        figures.Add(state, bytes, baud, seconds);
    }
    // Time-outs and refused frames of the link, which the baseline has none of.
    state.counters["timeouts"] = driver.TimeoutCount();
    state.counters["naks"] = driver.NakCount();
    driver.Disconnect();
    TickClock() = saved;
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "device_records", journalLines);
}
BENCHMARK(BM_JournalZTransfer115200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
