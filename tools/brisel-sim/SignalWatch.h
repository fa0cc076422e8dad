#pragma once

#include <csignal>
#include <initializer_list>

// Turns signals into a readable descriptor for a poll() loop: while it lives the signals
// are blocked for the process (create it before any thread) and Fd() becomes readable
// when one arrives. Signals still pending at the end are consumed, not delivered.
// Throws std::system_error.
class SignalWatch
{
public:
    explicit SignalWatch(std::initializer_list<int> watched);
    ~SignalWatch();
    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

    int Fd() const { return m_fd; }
    // The next signal that arrived, or 0 when none is waiting.
    int Next();

private:
    int m_fd = -1;
    sigset_t m_previous{};
};
