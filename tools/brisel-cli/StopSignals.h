#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

// Ctrl-C (SIGINT) and SIGTERM for a console command that must end cleanly: while it lives
// the signals no longer kill the process. The handler only writes the signal's number to a
// pipe; the event loop reads it and calls `notify` (no Qt call and no allocation inside
// the handler). One instance at a time; the previous handlers come back when it goes.
class StopSignals
{
public:
    explicit StopSignals(std::function<void(int signal)> notify);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The first signal received, 0 while none.
    int Received() const { return m_received; }

private:
    void Drain();

    std::function<void(int)> m_notify;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_received = 0;
    // SIGINT and SIGTERM as they were before.
    struct sigaction m_previous[2] = {};
};
