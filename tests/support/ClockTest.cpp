/*
 * Checks both clocks: a manual clock that moves only when advanced or slept and never goes back,
 * and the shared system clock, which must never decrease and must sleep at least the time asked.
 */
#include "ManualClock.h"
#include "SystemClock.h"

#include <gtest/gtest.h>

TEST(ManualClockTest, MovesOnlyForwardAndSleepAdvancesExactly)
{
    ManualClock clock(500);
    EXPECT_EQ(clock.nowMs(), 500);

    clock.sleepMs(250);
    EXPECT_EQ(clock.nowMs(), 750);

    // Negative and zero steps are ignored, so the time stays at 750.
    clock.advance(-100);
    clock.sleepMs(-5);
    clock.advance(0);
    EXPECT_EQ(clock.nowMs(), 750);

    clock.advance(1);
    EXPECT_EQ(clock.nowMs(), 751);
}

TEST(SystemClockTest, NeverGoesBackAndSleepTakesAtLeastTheRequestedTime)
{
    Clock &clock = Clock::system();
    EXPECT_EQ(&clock, &Clock::system());

    qint64 previous = clock.nowMs();
    for (int i = 0; i < 10000; ++i) {
        const qint64 now = clock.nowMs();
        ASSERT_GE(now, previous);
        previous = now;
    }

    const qint64 before = clock.nowMs();
    clock.sleepMs(20);
    EXPECT_GE(clock.nowMs() - before, 20);

    const qint64 beforeNoop = clock.nowMs();
    // A negative sleep on a fresh instance returns at once; 500 ms leaves room for a slow machine.
    SystemClock().sleepMs(-1000);
    EXPECT_LT(clock.nowMs() - beforeNoop, 500);
}
