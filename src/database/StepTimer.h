#pragma once

#include <QTimer>
#include <QtGlobal>

#include <functional>

class Clock;

// A single-shot timer of a step machine, timed by the program's clock: Tag carries the next
// step, Start arms it for one interval, and it fires once when the interval has passed on the
// clock. On the real clock a Qt timer wakes it; on any other clock (tests) nothing fires by
// itself and the owner of the clock calls FireIfDue after moving the time.
class StepTimer
{
public:
    StepTimer(Clock &_clock, qint64 _intervalMs, std::function<void()> _onTimer);
    StepTimer(const StepTimer &) = delete;
    StepTimer &operator=(const StepTimer &) = delete;

    void Start();
    void Stop();
    bool Enabled() const { return FEnabled; }
    qint64 Interval() const { return FIntervalMs; }
    qint64 DueMs() const { return FDueMs; }
    // Stops the timer and runs its handler when it is enabled and due; true when it ran.
    bool FireIfDue();

    int Tag = 0;

private:
    void OnQtTimer();

    Clock &FClock;
    qint64 FIntervalMs;
    std::function<void()> FOnTimer;
    bool FEnabled = false;
    qint64 FDueMs = 0;
    QTimer FQtTimer;
};
