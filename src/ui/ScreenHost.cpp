/*
 * Keeps the stack of open screens in opening order, each with the caller's continuation. Open
 * pushes and shows a screen. Closed removes it, first finishing every screen above it, then defers
 * the continuation and the deletion to the event loop so neither runs inside the finishing
 * screen's own handler.
 */
#include "ScreenHost.h"

#include "ScreenBase.h"
#include "ScreenMetrics.h"

#include <QTimer>

ScreenHost &ScreenHost::Instance()
{
    static ScreenHost host;
    return host;
}

ScreenBase *ScreenHost::Open(std::unique_ptr<ScreenBase> _Screen, OnClosed _OnClosed)
{
    // From here the host owns the screen; it is freed only through deleteLater in Closed.
    ScreenBase *screen = _Screen.release();
    // The new screen shows the time at once, not at the next tick of the clock.
    if (ScreenBase *below = Top())
        screen->UpdateClock(below->ClockText());
    FOpen.push_back({screen, std::move(_OnClosed)});
    screen->OpenedByHost();
    // Under a bare window system a full-screen request keeps the default size: set it first.
    screen->setGeometry(ScreenMetrics::Geometry());
    screen->setWindowModality(Qt::ApplicationModal);
    screen->showFullScreen();
    screen->activateWindow();
    screen->setFocus();
    return screen;
}

ScreenBase *ScreenHost::Top() const
{
    // Walks from the innermost entry and skips entries whose screen has already been deleted (null
    // QPointer).
    for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it)
        if (it->screen)
            return it->screen;
    return nullptr;
}

ScreenBase *ScreenHost::Above(const ScreenBase *_Screen) const
{
    for (std::size_t i = 0; i < FOpen.size(); ++i)
        if (FOpen[i].screen == _Screen)
            return i + 1 < FOpen.size() ? FOpen[i + 1].screen.data() : nullptr;
    return FOpen.empty() ? nullptr : FOpen.front().screen.data();
}

bool ScreenHost::IsOpen(const ScreenBase *_Screen) const
{
    for (const Entry &e : FOpen)
        if (e.screen == _Screen)
            return true;
    return false;
}

void ScreenHost::Closed(ScreenBase *_Screen)
{
    std::size_t pos = 0;
    while (pos < FOpen.size() && FOpen[pos].screen != _Screen)
        ++pos;
    // A screen not in the stack, never opened here or already closed, is ignored.
    if (pos == FOpen.size())
        return;
    // A screen cannot outlive the one that opened it.
    while (FOpen.size() > pos + 1) {
        ScreenBase *above = FOpen.back().screen;
        // Finish(0) re-enters Closed for that screen, which erases it; finished or deleted entries
        // are popped directly, so each pass shrinks the stack.
        if (above && !above->Finished())
            above->Finish(0);
        else
            FOpen.pop_back();
    }
    // Moved out before the erase so the continuation survives it.
    Entry entry = std::move(FOpen[pos]);
    FOpen.erase(FOpen.begin() + std::ptrdiff_t(pos));
    _Screen->hide();
    const int result = _Screen->Result();
    QPointer<ScreenBase> screen = _Screen;
    QTimer::singleShot(0, [screen, result, onClosed = std::move(entry.onClosed)] {
        if (onClosed)
            onClosed(result);
        if (screen)
            screen->deleteLater();
    });
    if (ScreenBase *top = Top()) {
        top->activateWindow();
        top->setFocus();
    }
}
