#pragma once

#include <core/text/ticktimer.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <functional>

// A tick clock that runs only while nothing is on its way between a driver and
// a simulated device (Quiet tells): a wait then ends by its time-out alone,
// never because the device was slower than the test's clock. Pauses pass at
// once. Something that stays on its way for 3 s lets time run rather than hang.
// Now may be read from a simulator's own thread.
class TQuietLineClock
{
public:
    std::function<bool()> Quiet;
    std::atomic<qint64> Now{0};
    qint64 Paused = 0; // milliseconds of pauses so far

    TTickClock Clock()
    {
        return TTickClock{[this] {
                              if (Quiet && Quiet()) {
                                  Now += TickMilliseconds;
                                  m_stuck.invalidate();
                              } else if (!m_stuck.isValid()) {
                                  m_stuck.start();
                              } else if (m_stuck.elapsed() > 3000) {
                                  Now += TickMilliseconds;
                              }
                              return Now.load();
                          },
                          [this](qint64 milliseconds) {
                              Now += milliseconds;
                              Paused += milliseconds;
                          }};
    }

private:
    QElapsedTimer m_stuck;
};

// Processes events until the condition holds, at most 3 s; whether it holds.
// For what a device sends or takes between two commands of the driver.
template <typename Condition>
bool PumpEventsUntil(Condition condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}
