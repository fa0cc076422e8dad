/*
 * Real clock: it counts milliseconds since construction, and its sleeps block the calling thread.
 * Clock::system() returns one shared instance.
 */
#include "SystemClock.h"

#include <chrono>
#include <thread>

SystemClock::SystemClock()
{
    m_timer.start();
}

qint64 SystemClock::nowMs() const
{
    return m_timer.elapsed();
}

void SystemClock::sleepMs(qint64 ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
