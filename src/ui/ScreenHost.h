#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class ScreenBase;

// The one way screens are opened: the caller creates and prepares a screen and hands it
// here; the host shows it full screen and modal over the application and returns at once.
// When the screen finishes, the host hides it, runs the caller's continuation with the
// result after the screen's own handler has returned, then frees the screen. So no screen
// is freed while it is still running code, and tests open, drive and close screens without
// blocking.
class ScreenHost
{
public:
    using OnClosed = std::function<void(int _Result)>;

    static ScreenHost &Instance();

    // Shows _Screen (ownership taken). Returns it for the caller's convenience.
    ScreenBase *Open(std::unique_ptr<ScreenBase> _Screen, OnClosed _OnClosed = {});

    // The innermost open screen, or null.
    ScreenBase *Top() const;
    // The screen opened above _Screen; for a screen not opened here (the main menu), the
    // first open screen.
    ScreenBase *Above(const ScreenBase *_Screen) const;
    int Depth() const { return int(FOpen.size()); }
    bool IsOpen(const ScreenBase *_Screen) const;

    // Called by ScreenBase::Finish. Screens opened above _Screen finish first (result 0).
    void Closed(ScreenBase *_Screen);

private:
    struct Entry
    {
        QPointer<ScreenBase> screen;
        OnClosed onClosed;
    };
    ScreenHost() = default;
    std::vector<Entry> FOpen;
};
