#pragma once

#include "SessionWait.h"

#include <QTimer>

class Clock;

// A cancel request for the waits of one operation: the progress dialog's Cancel sets it,
// the session's waits end with reCancelado when they see it.
class CancelamentoEspera
{
public:
    void Cancelar() { FCancelado = true; }
    bool Cancelado() const { return FCancelado; }

private:
    bool FCancelado = false;
};

// The one way the session waits longer than a poll. While it lives, session-driving
// timers are held back (SessionWait). Dormir() sleeps in the event loop until something
// happens (bytes on the transport, a queued call, a paint, a timer) or the time is up, so
// the window stays alive and an idle wait costs next to nothing.
//
// On the system clock it really sleeps. On any other clock (tests) it delivers what is
// already posted and moves the clock by one millisecond per call, as the polling waits
// did, so a 60 s wait on a manual clock runs at once and replies keep their timing.
class EsperaLink
{
public:
    explicit EsperaLink(Clock &_Clock);
    EsperaLink(const EsperaLink &) = delete;
    EsperaLink &operator=(const EsperaLink &) = delete;

    // The longest real sleep without looking at the link: transports that only deliver
    // when read (no notification) are read at least this often.
    static constexpr qint64 kPassoMaxMs = 20;
    // On a manual clock every call advances it by this.
    static constexpr qint64 kPassoManualMs = 1;
    // Manual clock: posted events are delivered once per this much manual time.
    static constexpr qint64 kEventosManualMs = 10;

    // Sleeps at most _Ms (never less than one step when _Ms > 0); may return earlier.
    void Dormir(qint64 _Ms);

private:
    Clock &FClock;
    SessionWait FScope;
    QTimer FDespertador;
    bool FTempoReal;
    qint64 FUltimosEventos = -1;
};
