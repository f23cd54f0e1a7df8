#pragma once

#include "benchsize.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// The receipt the fiscal driver benchmarks send: lines sales of 2 x 1.25 at
// VAT category 3 in department 3, a cash payment of the total and the close
// in cash; afterOpen runs once the receipt is open. True when every step
// succeeded; seconds is the driver's time. Afterwards the events run for
// 50 ms so that the device takes the last acknowledgement before counting.
inline bool SendBenchReceipt(T_PointOfSalesDM &driver, int lines, double &seconds,
                             const std::function<void()> &afterOpen = {})
{
    QElapsedTimer clock;
    clock.start();
    bool done = driver.BeginReceipt({}, {}, {});
    if (afterOpen)
        afterOpen();
    for (int i = 0; i < lines && done; ++i) {
        TFiscCmdRec line;
        line.Description = QStringLiteral("ΕΙΔΟΣ ΠΑΝΤΟΠΩΛΕΙΟΥ %1").arg(i);
        line.Quantity = 2;
        line.Price = 1.25;
        line.Value = 2.5;
        line.VatCode = QStringLiteral("3");
        line.Department = 3;
        done = driver.SendLine(FiscalLineKind::Sale, line);
    }
    done = done && driver.AddPayment({}, 1, 0, {}, {}, true, lines * 2.5) && driver.FinishReceiptInCash();
    seconds = clock.nsecsElapsed() / 1e9;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents();
    return done;
}

// The figures of a bench measured against the line's rate. Each iteration adds
// the bytes exchanged (10 bits a byte at baud) and the pauses the baseline
// allows, and the driver's time, which becomes the iteration's time; Report
// gives the mean baseline ("baseline_s"), baseline / driver time ("ratio") and the
// size the bench ran at (a counter of the size's name).
class TLineRateFigures
{
public:
    void Add(benchmark::State &state, qint64 bytes, double baud, double seconds, double pauseSeconds = 0)
    {
        m_baselineSeconds += double(bytes) * 10.0 / baud + pauseSeconds;
        m_driverSeconds += seconds;
        state.SetIterationTime(seconds);
        state.counters["bytes"] = double(bytes);
    }
    void Report(benchmark::State &state, const std::string &sizeName, int size) const
    {
        ShowSize(state, sizeName, size);
        if (m_driverSeconds <= 0)
            return;
        state.counters["baseline_s"] = m_baselineSeconds / double(state.iterations());
        state.counters["ratio"] = m_baselineSeconds / m_driverSeconds;
    }

private:
    double m_baselineSeconds = 0;
    double m_driverSeconds = 0;
};

// The main of the device benches: the drivers need an application object, the
// simulated devices none of a screen.
#define HESTOVA_DEVICE_BENCH_MAIN()                                                                        \
    int main(int argc, char **argv)                                                                        \
    {                                                                                                      \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                           \
        QApplication app(argc, argv);                                                                      \
        benchmark::Initialize(&argc, argv);                                                                \
        benchmark::RunSpecifiedBenchmarks();                                                               \
        benchmark::Shutdown();                                                                             \
        return 0;                                                                                          \
    }
