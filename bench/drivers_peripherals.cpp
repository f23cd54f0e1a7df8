// 1,000 CD5220 line writes (HESTOVA_BENCH_DEVICE_RECORDS) to a pole display
// simulated on a pty whose far end reads at 9600 baud (10 bits a byte). Baseline:
// the bytes sent divided by the byte rate; ratio = baseline / the driver's time
// until the last byte was read (1 when the driver keeps the line busy all the
// time).
#include "benchsize.h"

#include <devices/drivers/peripherals/CustomerDisplays.h>
#include <devices/serial/PosSerialPort.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int BytesPerSecond = 960;
const int LineWrites = BenchSize(BenchDeviceRecords, 1000);

// The far end of the line: takes the bytes no faster than the byte rate.
class TPacedPeer
{
public:
    TPacedPeer()
    {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            Path = QString::fromLocal8Bit(name);
        m_reader = std::thread([this] { read(); });
    }
    ~TPacedPeer()
    {
        m_stop = true;
        m_reader.join();
        ::close(m_master);
        ::close(m_slave);
    }

    QString Path;
    std::atomic<qint64> Received{0};

private:
    void read()
    {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        char byte = 0;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        while (!m_stop) {
            // One byte each 1/960 s of line time, counted from the first.
            const auto due = start + microseconds(Received.load() * 1000000 / BytesPerSecond);
            std::this_thread::sleep_until(due);
            if (::read(m_master, &byte, 1) == 1)
                ++Received;
            else
                std::this_thread::sleep_for(microseconds(200));
        }
    }

    int m_master = -1;
    int m_slave = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

void BM_Cd5220LineWrites(benchmark::State &state)
{
    double baseline = 0;
    double driverTime = 0;
    for (auto _ : state) {
        TPacedPeer peer;
        qputenv("HESTOVA_COM9", peer.Path.toLocal8Bit());
        TCD5220DisplayDM display;
        if (!display.Connect(nullptr, QByteArray("\x08\x06\x00\x01\x01\x07\x00", 7))) {
            state.SkipWithError("the port did not open");
            return;
        }
        // The 18 start-up bytes are not part of the measure.
        while (peer.Received < 18)
            QCoreApplication::processEvents();
        const qint64 before = peer.Received;
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < LineWrites; ++n) {
            QString text = QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ %1").arg(n);
            display.WriteLine(n % 2 + 1, text, 0);
            QCoreApplication::processEvents();
        }
        const qint64 bytes = qint64(LineWrites) * 25; // 3 + 20 + 2 a line
        while (peer.Received - before < bytes) {
            display.ComPort->DrainOutput(10);
            QCoreApplication::processEvents();
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        driverTime += seconds;
        baseline += double(bytes) / BytesPerSecond;
        display.ComPort->Close();
        qunsetenv("HESTOVA_COM9");
    }
    state.counters["baseline_s"] = baseline / state.iterations();
    state.counters["ratio"] = driverTime > 0 ? baseline / driverTime : 0;
    ShowSize(state, "device_records", LineWrites);
}

} // namespace

BENCHMARK(BM_Cd5220LineWrites)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
