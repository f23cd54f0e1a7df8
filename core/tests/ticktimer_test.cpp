/*
 * Tests the tick timers and delays on a clock the test sets by hand, so expiry and pause lengths
 * can be checked exactly without waiting. Only the last test uses the program's own clock.
 */
#include "core/text/environment.h"
#include "core/text/ticktimer.h"

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand; a pause moves it too.
struct TManualClock
{
    qint64 now = 0;
    QList<qint64> pauses;

    TTickClock Clock()
    {
        return TTickClock{[this] { return now; },
                          [this](qint64 milliseconds) {
                              pauses << milliseconds;
                              now += milliseconds;
                          }};
    }
};

TEST(TickTimer, ExpiresOnceTheClockHasPassedTheEndTick)
{
    TManualClock manual;
    manual.now = 10 * 55 + 20; // tick 10
    // The clock's functions point into manual, which is declared first so that it outlives the
    // hook.
    const TScopedHook clockHook(TickClock(), manual.Clock());
    TTickTimer timer;
    NewTimer(timer, 108);
    EXPECT_EQ(timer.StartTick, 10);
    EXPECT_EQ(timer.EndTick, 118);
    manual.now = 118 * 55;
    EXPECT_FALSE(TimerExpired(timer)); // still at the end tick
    manual.now = 119 * 55;
    EXPECT_TRUE(TimerExpired(timer));

    // Lengths are clamped: too long becomes MaxTimerTicks, and a negative one becomes zero.
    NewTimer(timer, MaxTimerTicks + 1000);
    EXPECT_EQ(timer.EndTick - timer.StartTick, MaxTimerTicks);
    NewTimer(timer, -5);
    EXPECT_EQ(timer.EndTick, timer.StartTick);
}

TEST(TickTimer, DelayTicksPausesOnTheSameClock)
{
    TManualClock manual;
    const TScopedHook clockHook(TickClock(), manual.Clock());
    DelayTicks(9);
    DelayTicks(1);
    DelayTicks(0);
    // Nine ticks give 500 ms, one gives 56, and zero ticks make no pause at all. Together that is
    // 556 ms, which lies in tick 10.
    EXPECT_EQ(manual.pauses, QList<qint64>({500, 56}));
    EXPECT_EQ(CurrentTick(), 556 / 55);
}

TEST(TickTimer, TheProgramClockOnlyGrows)
{
    const qint64 first = TickClock().Milliseconds();
    DelayTicks(1);
    EXPECT_GE(TickClock().Milliseconds() - first, 55);
}

} // namespace
