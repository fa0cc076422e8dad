#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Clock;

// A sequence run one step per tick (25 ms unless told otherwise). The timer's tag is the next step: each tick stops
// the timer and runs that step, and the step arms the next one (or does not, and the
// sequence rests). A step is never re-entered by recursion, only through the tag.
//
// The due time is read from the clock. Automatic running (a Qt timer wakes the step) is on
// with the system clock; on any other clock (tests) no Qt timer is started: the test
// advances its manual clock and calls RunDue(), so a sequence is driven step by step
// without waiting.
//
// A step drives the session, so it never runs inside a session wait (SessionWait): a
// step that comes due there runs once the outermost wait has returned.
class StepTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 25;

    StepTimer(std::function<void(int _Step)> _Step, Clock &_Clock, QObject *_Parent = nullptr,
              int _IntervalMs = kIntervalMs);

    // Tag := _NextStep and the timer on: the step runs one interval from now.
    void Arm(int _NextStep);
    void Stop();
    bool Enabled() const { return FEnabled; }
    int Tag() const { return FTag; }
    qint64 DueMs() const { return FDueMs; }

    // Runs the armed step when its time has come on the clock. True when a step ran.
    bool RunDue();
    // Off: Arm() starts no Qt timer (tests drive the sequence with RunDue()).
    void SetAutoRun(bool _AutoRun);

private:
    void Tick();

    std::function<void(int)> FStep;
    Clock &FClock;
    QTimer FTimer;
    int FTag = 0;
    bool FEnabled = false;
    int FIntervalMs;
    bool FAutoRun;
    bool FHeld = false;
    qint64 FDueMs = 0;
};
