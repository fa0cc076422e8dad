#include "StepTimer.h"

#include "Clock.h"
#include "SessionWait.h"

StepTimer::StepTimer(std::function<void(int)> _Step, Clock &_Clock, QObject *_Parent, int _IntervalMs)
    : QObject(_Parent), FStep(std::move(_Step)), FClock(_Clock), FIntervalMs(_IntervalMs),
      FAutoRun(&_Clock == &Clock::system())
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(FIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void StepTimer::Arm(int _NextStep)
{
    FTag = _NextStep;
    FEnabled = true;
    FDueMs = FClock.nowMs() + FIntervalMs;
    if (FAutoRun)
        FTimer.start();
}

void StepTimer::Stop()
{
    FEnabled = false;
    FTimer.stop();
}

void StepTimer::SetAutoRun(bool _AutoRun)
{
    FAutoRun = _AutoRun;
    if (!FAutoRun)
        FTimer.stop();
    else if (FEnabled)
        FTimer.start(int(qBound<qint64>(0, FDueMs - FClock.nowMs(), qint64(FIntervalMs))));
}

void StepTimer::Tick()
{
    // The Qt timer is the real-time trigger; the clock still decides (a manual clock that
    // has not moved keeps the step waiting).
    if (!RunDue() && FEnabled && FAutoRun && !FHeld)
        FTimer.start(int(qBound<qint64>(1, FDueMs - FClock.nowMs(), qint64(FIntervalMs))));
}

bool StepTimer::RunDue()
{
    if (!FEnabled || FClock.nowMs() < FDueMs)
        return false;
    if (SessionWait::Depth() > 0) {
        // Inside a session wait: the step runs once the outermost wait has returned.
        if (!FHeld) {
            FHeld = true;
            FTimer.stop();
            // Tick, not RunDue: a step armed again during the wait may not be due yet.
            SessionWait::Postpone(this, [this] {
                FHeld = false;
                Tick();
            });
        }
        return false;
    }
    FEnabled = false;
    FTimer.stop();
    if (FStep)
        FStep(FTag);
    return true;
}
