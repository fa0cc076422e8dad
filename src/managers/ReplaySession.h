#pragma once

#include "ReplayScanner.h"
#include "TClass_Brisel.h"

#include <memory>

class Clock;
class RecordingReader;

// A scanner session whose scanner plays a recording back: hand Sessao() to a parameter
// manager and the live-data screens, and drive the playback through Scanner().
class ReplaySession
{
public:
    ReplaySession(const RecordingReader &_gravacao, Clock &_clock);
    ~ReplaySession();
    ReplaySession(const ReplaySession &) = delete;
    ReplaySession &operator=(const ReplaySession &) = delete;

    TClass_Brisel &Sessao() { return *FSessao; }
    ReplayScanner &Scanner() { return *FScanner; }

private:
    std::unique_ptr<TClass_Brisel> FSessao;
    std::unique_ptr<ReplayScanner> FScanner;
};
