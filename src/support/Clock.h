#pragma once

#include <QtGlobal>

// The one source of time for time-outs, ages and pauses. Monotonic: never jumps with the
// wall clock. Tests hand a ManualClock to the objects under test so that long waits run
// in microseconds.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed origin; never decreases.
    virtual qint64 nowMs() const = 0;
    virtual void sleepMs(qint64 ms) = 0;

    // The process-wide real clock.
    static Clock &system();
};
