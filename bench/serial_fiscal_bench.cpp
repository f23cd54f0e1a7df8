// A receipt of 100 sale lines (open, the lines, a cash payment, close) sent by
// the SAM4S ER-420M, FASY FPU and Epson FP81 drivers, each to its simulated
// device on a pty that paces both directions at the model's default rate
// (10 bits a byte); and 100 item requests of a DSA4000 register, each answered
// and followed by its sale line, at 9600 baud. None of these protocols
// prescribes a pause, so the baseline is the bytes exchanged at that rate.
// Target: baseline / driver time ("ratio") at least 0.9.
// The receipt's lines and the item requests: HESTOVA_BENCH_DOCUMENT_LINES.
#include "devices/drivers/fiscal/serial/DataProcessDSA4000DM.h"
#include <testsupport/devices/possettings.h>
#include "devices/drivers/fiscal/serial/EpsonFP81DM.h"
#include "devices/drivers/fiscal/serial/FasyFPUDM.h"
#include "devices/drivers/fiscal/serial/SamsungFiscalDM.h"
#include <testsupport/devices/dsa4000device.h>
#include <testsupport/devices/epsondevice.h>
#include <testsupport/devices/fasydevice.h>
#include <testsupport/devices/samsungdevice.h>

#include "fiscalreceipt.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);

template <typename Device, typename Driver>
void runReceipt(benchmark::State &state, Device &device, std::unique_ptr<Driver> driver, qint32 baud)
{
    device.Line.BaudRate = baud;
    qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
    if (!driver->Connect(QByteArray(), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated device's port did not open");
        return;
    }
    Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.Line.ReceivedCount() + device.Line.SentCount;
        double seconds = 0;
        const bool done = SendBenchReceipt(*driver, kLines, seconds);
        if (!done) {
            const QByteArray error = ("the receipt failed: " + driver->GetLastError().Text).toUtf8();
            state.SkipWithError(error.constData());
            break;
        }
        const qint64 bytes = device.Line.ReceivedCount() + device.Line.SentCount - bytesBefore;
        figures.Add(state, bytes, baud, seconds);
    }
    driver->Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}

void BM_SamsungER420Receipt9600(benchmark::State &state)
{
    TSamsungDevice device;
    runReceipt(state, device, std::make_unique<TSamsungER420FiscalDM>(), 9600);
}
BENCHMARK(BM_SamsungER420Receipt9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_FasyReceipt19200(benchmark::State &state)
{
    TFasyDevice device;
    device.Answers[QStringLiteral("%S%")] = QStringLiteral("D01:0:0:0:0:0:0:12:");
    runReceipt(state, device, std::make_unique<TFasyFPUDM>(), 19200);
}
BENCHMARK(BM_FasyReceipt19200)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_EpsonFP81Receipt57600(benchmark::State &state)
{
    TEpsonDevice device;
    device.Answers["4201"] = TEpsonDevice::Body("4201", {{8, "1402261030"}});
    device.Answers["1074"] = TEpsonDevice::Body("1074", {{15, "1"}, {20, "00071"}});
    device.Answers["1084"] = TEpsonDevice::Body("1084", {{10, "0"}, {11, "000000000"}});
    device.Answers["1086"] = TEpsonDevice::Body("1086", {{10, "0"}, {11, "000000000"}});
    runReceipt(state, device, std::make_unique<TEpsonFiscalFP81FDM>(), 57600);
}
BENCHMARK(BM_EpsonFP81Receipt57600)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The register leads: an item request, the host's answer and ACK, the
// register's ACK of the answer, then the sale line of the item and its ACK.
void BM_Dsa4000ItemRequests9600(benchmark::State &state)
{
    TDsa4000Device device;
    device.Line.BaudRate = 9600;
    qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
    TDataProcessDSA4000DM driver;
    EditEvents(driver)->OnLookupItem = [&driver](const QString &code) {
        EditItemRecord(driver)->Found = 1;
        EditItemRecord(driver)->Code = code;
        EditItemRecord(driver)->Description = QStringLiteral("ΕΙΔΟΣ ") + code;
        EditItemRecord(driver)->Price = 1.25;
        EditItemRecord(driver)->Value = 1.25;
        EditItemRecord(driver)->Department = 2;
    };
    qint64 lines = 0;
    EditEvents(driver)->OnSaleLine = [&lines](qint32, double, double, double) { ++lines; };
    if (!driver.Connect(QByteArray(), {}, {}, {}, {}, {}, {})) {
        state.SkipWithError("the simulated register's port did not open");
        return;
    }
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    int sequence = 0;
    TLineRateFigures figures;
    for (auto _ : state) {
        const qint64 bytesBefore = device.Line.ReceivedCount() + device.Line.SentCount;
        const qint64 linesBefore = lines;
        QElapsedTimer clock;
        clock.start();
        bool done = true;
        for (int i = 0; i < kLines && done; ++i) {
            const QByteArray code = QByteArray::number(520000 + i);
            const int acks = device.Acks;
            const qsizetype answers = device.AnswerFrames.size();
            device.Send(TDsa4000Device::Request(++sequence, 300, code));
            QElapsedTimer limit;
            limit.start();
            while (device.AnswerFrames.size() <= answers && limit.elapsed() < 5000)
                QCoreApplication::processEvents();
            // The answer taken (its ACK on the way), the register sends the line.
            device.Send(TDsa4000Device::Request(++sequence, 203,
                                                TDsa4000Device::Data({{11, code}, {51, "0001000"}, {68, "000000125"},
                                                                      {77, "02"}})));
            while (device.Acks < acks + 2 && limit.elapsed() < 5000)
                QCoreApplication::processEvents();
            done = device.Acks >= acks + 2 && device.AnswerFrames.size() > answers;
        }
        QElapsedTimer limit;
        limit.start();
        while (lines < linesBefore + kLines && limit.elapsed() < 5000)
            QCoreApplication::processEvents();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!done || lines < linesBefore + kLines) {
            state.SkipWithError("the register's requests were not all answered");
            break;
        }
        const qint64 bytes = device.Line.ReceivedCount() + device.Line.SentCount - bytesBefore;
        figures.Add(state, bytes, 9600, seconds);
    }
    driver.Disconnect();
    qunsetenv("HESTOVA_COM1");
    figures.Report(state, "document_lines", kLines);
}
BENCHMARK(BM_Dsa4000ItemRequests9600)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

HESTOVA_DEVICE_BENCH_MAIN()
