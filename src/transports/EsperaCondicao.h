#pragma once

#include "Clock.h"
#include "EsperaLink.h"

// Waits in the event loop (the window stays alive, session-driving timers wait) until
// _pronto() holds or _ms have passed on _clock; true when it holds.
template <typename Pronto>
bool EsperaCondicao(Clock &_clock, qint64 _ms, Pronto _pronto)
{
    const qint64 inicio = _clock.nowMs();
    EsperaLink espera(_clock);
    while (!_pronto()) {
        const qint64 passado = _clock.nowMs() - inicio;
        if (passado >= _ms)
            return false;
        espera.Dormir(_ms - passado);
    }
    return true;
}
