// The step machines' timer: due on the program's clock, fired by hand on a manual clock and
// by Qt on the real one.

#include "ManualClock.h"
#include "StepTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(StepTimerTest, FiresOnceWhenDueOnTheManualClock)
{
    ManualClock clock;
    int disparos = 0;
    StepTimer t(clock, 25, [&] { ++disparos; });
    EXPECT_FALSE(t.FireIfDue()); // not started
    t.Start();
    clock.advance(24);
    EXPECT_FALSE(t.FireIfDue());
    clock.advance(1);
    EXPECT_TRUE(t.FireIfDue());
    EXPECT_FALSE(t.Enabled());
    EXPECT_FALSE(t.FireIfDue());
    EXPECT_EQ(disparos, 1);

    t.Start();
    t.Stop();
    clock.advance(100);
    EXPECT_FALSE(t.FireIfDue());
    EXPECT_EQ(disparos, 1);
}

TEST(StepTimerTest, QtWakesItOnTheRealClock)
{
    int disparos = 0;
    StepTimer t(Clock::system(), 20, [&] { ++disparos; });
    t.Tag = 3;
    t.Start();
    QElapsedTimer relogio;
    relogio.start();
    while (disparos == 0 && relogio.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(disparos, 1);
    EXPECT_GE(relogio.elapsed(), 19);
    EXPECT_EQ(t.Tag, 3);
    EXPECT_FALSE(t.Enabled());
}

} // namespace
