#pragma once

#include <QtGlobal>

class Clock;

// Paces a live-data screen's refreshes: the values are stored as they arrive, and the screen
// shows them at most every kIntervaloMs. At the line's full rate a frame comes every ten
// milliseconds or so; painting each one, not reading it, is what would cost, and the eye
// follows no faster than this anyway.
class RefreshPace
{
public:
    static constexpr qint64 kIntervaloMs = 100;

    explicit RefreshPace(Clock &_Clock) : FClock(_Clock) {}

    // True when a refresh may run now; the interval then starts again.
    bool Vez();

private:
    Clock &FClock;
    qint64 FUltimaMs = 0;
    bool FLivre = true;
};
