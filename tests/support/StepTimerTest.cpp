// The step machines' timer: the tag is the next step, the clock decides when it runs.

#include "ManualClock.h"
#include "StepTimer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

TEST(StepTimerTest, StepsRunEvery25MsOfTheClockThroughTheTag)
{
    ManualClock clock;
    std::vector<int> ran;
    StepTimer *self = nullptr;
    StepTimer timer(
        [&](int step) {
            ran.push_back(step);
            if (step < 3)
                self->Arm(step + 1);
        },
        clock);
    self = &timer;
    EXPECT_FALSE(timer.RunDue()) << "not armed";
    timer.Arm(1);
    EXPECT_EQ(timer.Tag(), 1);
    clock.advance(24);
    EXPECT_FALSE(timer.RunDue());
    clock.advance(1);
    EXPECT_TRUE(timer.RunDue());
    EXPECT_FALSE(timer.RunDue()) << "step 2 is due 25 ms after step 1 armed it";
    clock.advance(25);
    EXPECT_TRUE(timer.RunDue());
    clock.advance(25);
    EXPECT_TRUE(timer.RunDue());
    clock.advance(25);
    EXPECT_FALSE(timer.RunDue()) << "step 3 armed nothing";
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    timer.Arm(9);
    timer.Stop();
    clock.advance(100);
    EXPECT_FALSE(timer.RunDue());
}

TEST(StepTimerTest, RunsOnItsOwnWithTheSystemClock)
{
    std::vector<int> ran;
    StepTimer *self = nullptr;
    StepTimer timer(
        [&](int step) {
            ran.push_back(step);
            if (step == 0)
                self->Arm(5);
        },
        Clock::system());
    self = &timer;
    timer.Arm(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 2000));
    EXPECT_EQ(ran, (std::vector<int>{0, 5}));
    EXPECT_FALSE(timer.Enabled());
}

TEST(StepTimerTest, LongerIntervalIsCountedOnTheClock)
{
    ManualClock clock;
    int ran = 0;
    StepTimer timer([&](int) { ++ran; }, clock, nullptr, 1000);
    timer.Arm(0);
    clock.advance(999);
    EXPECT_FALSE(timer.RunDue());
    clock.advance(1);
    EXPECT_TRUE(timer.RunDue());
    EXPECT_EQ(ran, 1);
}

// Lets the event loop deliver every Qt timer started so far with a shorter interval than
// 20 ms: a precise 20 ms single shot started now fires after them.
void DeliverEarlierTimers()
{
    bool delivered = false;
    QObject context;
    QTimer::singleShot(20, Qt::PreciseTimer, &context, [&] { delivered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, 60000));
}

TEST(StepTimerTest, NoQtTimerRunsAStepOnAManualClock)
{
    ManualClock clock;
    int ran = 0;
    StepTimer timer([&](int) { ++ran; }, clock, nullptr, 1);
    timer.Arm(0);
    clock.advance(1); // due: any tick from now on would run the step
    DeliverEarlierTimers();
    EXPECT_EQ(ran, 0) << "a Qt timer ran the step";

    // Automatic running switched on starts one, and the same wait sees it.
    timer.SetAutoRun(true);
    DeliverEarlierTimers();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(timer.Enabled());
}
