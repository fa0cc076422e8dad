#pragma once

#include "Clock.h"

// A clock that moves only when told to, or when someone sleeps on it. A sleep advances
// the time at once, so code that polls while sleeping 1 ms runs at full speed.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1000) : m_now(startMs) {}

    qint64 nowMs() const override { return m_now; }
    void sleepMs(qint64 ms) override { advance(ms); }

    void advance(qint64 ms)
    {
        if (ms > 0)
            m_now += ms;
    }

private:
    qint64 m_now;
};
