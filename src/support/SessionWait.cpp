/*
 * Keeps the wait counter and the queue of held calls in file-scope globals. Only the destructor of
 * the outermost wait releases the queue.
 */
#include "SessionWait.h"

#include <QMetaObject>

#include <utility>
#include <vector>

namespace {

struct Held
{
    QPointer<QObject> context;
    std::function<void()> call;
};

// UI thread only, like the session itself.
int g_depth = 0;
std::vector<Held> g_held;

} // namespace

SessionWait::SessionWait()
{
    ++g_depth;
}

SessionWait::~SessionWait()
{
    if (--g_depth > 0 || g_held.empty())
        return;
    std::vector<Held> held;
    // Swapped out, so g_held is already empty while the held calls are posted.
    held.swap(g_held);
    for (Held &h : held) {
        // The QPointer reads null once the context object is gone, so that call is dropped.
        if (h.context)
            QMetaObject::invokeMethod(h.context.data(), std::move(h.call), Qt::QueuedConnection);
    }
}

int SessionWait::Depth()
{
    return g_depth;
}

bool SessionWait::Postpone(QObject *_Context, std::function<void()> _Call)
{
    if (g_depth == 0)
        return false;
    g_held.push_back({_Context, std::move(_Call)});
    return true;
}

int SessionWait::Postponed()
{
    return int(g_held.size());
}
