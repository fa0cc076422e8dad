#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// Counts the session waits running on the UI thread. A wait lets the event loop run
// (paints, queued calls, transport notifications), but a timer that drives the session
// must not tick inside one: it would nest a second conversation with the scanner inside
// the first. Such a timer asks Postpone() and runs once the outermost wait has returned,
// from the event loop, exactly as if the loop had not run during the wait.
class SessionWait
{
public:
    SessionWait();
    ~SessionWait();
    SessionWait(const SessionWait &) = delete;
    SessionWait &operator=(const SessionWait &) = delete;

    static int Depth();
    // While a wait runs: keeps _Call for when the outermost wait returns (queued to the
    // event loop, skipped when _Context is gone) and answers true. Otherwise false: the
    // caller goes on at once.
    static bool Postpone(QObject *_Context, std::function<void()> _Call);
    // Calls kept so far and not yet released.
    static int Postponed();
};
