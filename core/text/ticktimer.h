#pragma once

#include <QtGlobal>

#include <functional>

// The clock behind the serial drivers' waits: a millisecond count that only
// grows and a pause that processes no events. The program uses the system's
// monotonic clock and a real sleep; a test may put a clock of its own in
// place (through TScopedHook) so that long device time-outs pass at once.
struct TTickClock
{
    std::function<qint64()> Milliseconds;
    std::function<void(qint64 milliseconds)> Pause;
};

// The program-wide clock; DelayTicks, NewTimer and TimerExpired read it.
TTickClock &TickClock();

// A wait counted in ticks of 55 ms: NewTimer notes the tick it starts at and
// the tick it ends at (at most 39,045,157 ticks later); TimerExpired is true
// once the clock has passed the end tick.
struct TTickTimer
{
    qint64 StartTick = 0;
    qint64 EndTick = 0;
};

constexpr qint64 TickMilliseconds = 55;
constexpr qint64 MaxTimerTicks = 39045157;

// The clock's milliseconds divided by 55.
qint64 CurrentTick();
void NewTimer(TTickTimer &timer, qint64 ticks);
bool TimerExpired(const TTickTimer &timer);
