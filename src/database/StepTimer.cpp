/*
 * Arms a single-shot deadline on the injected clock. Only on the system clock does a precise Qt
 * timer also wake it, and each wake checks the clock again before firing.
 */
#include "StepTimer.h"

#include "Clock.h"

StepTimer::StepTimer(Clock &_clock, qint64 _intervalMs, std::function<void()> _onTimer)
    : FClock(_clock)
    , FIntervalMs(_intervalMs)
    , FOnTimer(std::move(_onTimer))
{
    FQtTimer.setSingleShot(true);
    FQtTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FQtTimer, &QTimer::timeout, [this] { OnQtTimer(); });
}

void StepTimer::Start()
{
    FEnabled = true;
    FDueMs = FClock.nowMs() + FIntervalMs;
    // On any other clock nothing is scheduled, and the owner must call FireIfDue after moving the
    // time.
    if (&FClock == &Clock::system())
        FQtTimer.start(int(FIntervalMs));
}

void StepTimer::Stop()
{
    FEnabled = false;
    FQtTimer.stop();
}

bool StepTimer::FireIfDue()
{
    if (!FEnabled || FClock.nowMs() < FDueMs)
        return false;
    // Stops before the handler runs, so the handler may call Start to arm the timer again.
    Stop();
    if (FOnTimer)
        FOnTimer();
    return true;
}

void StepTimer::OnQtTimer()
{
    if (!FEnabled)
        return;
    // Qt may wake a little early: wait out the rest on the clock's terms.
    const qint64 resto = FDueMs - FClock.nowMs();
    if (resto > 0) {
        FQtTimer.start(int(resto));
        return;
    }
    FireIfDue();
}
