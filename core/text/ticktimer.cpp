/*
 * Measures waits in whole ticks of a replaceable millisecond clock. NewTimer stores an end tick
 * and TimerExpired compares the present tick with it, so both depend on TickClock() staying the
 * same clock while a timer runs.
 */
#include "ticktimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
TTickClock systemClock()
{
    return TTickClock{[] {
                          static QElapsedTimer clock = [] {
                              QElapsedTimer started;
                              started.start();
                              return started;
                          }();
                          return clock.elapsed();
                      },
                      [](qint64 milliseconds) {
                          if (milliseconds > 0)
                              std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                      }};
}
} // namespace

TTickClock &TickClock()
{
    static TTickClock clock = systemClock();
    return clock;
}

qint64 CurrentTick()
{
    return TickClock().Milliseconds() / TickMilliseconds;
}

void NewTimer(TTickTimer &timer, qint64 ticks)
{
    timer.StartTick = CurrentTick();
    // A negative count is raised to 0, so the end never lies before the start.
    timer.EndTick = timer.StartTick + std::clamp<qint64>(ticks, 0, MaxTimerTicks);
}

bool TimerExpired(const TTickTimer &timer)
{
    // Strictly later than the end: 2 ticks set at tick 10 end at 12 and expire at tick 13, 111 to
    // 165 ms after the start.
    return CurrentTick() > timer.EndTick;
}
