#include "EsperaLink.h"

#include "Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// Events can be delivered only on the application's thread with a running dispatcher.
bool PodeProcessarEventos()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && QAbstractEventDispatcher::instance() != nullptr;
}

} // namespace

EsperaLink::EsperaLink(Clock &_Clock) : FClock(_Clock), FTempoReal(&_Clock == &Clock::system())
{
    FDespertador.setSingleShot(true);
    FDespertador.setTimerType(Qt::PreciseTimer);
}

void EsperaLink::Dormir(qint64 _Ms)
{
    if (_Ms <= 0)
        return;
    if (!FTempoReal) {
        const qint64 agora = FClock.nowMs();
        if ((FUltimosEventos < 0 || agora - FUltimosEventos >= kEventosManualMs) && PodeProcessarEventos()) {
            FUltimosEventos = agora;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        FClock.sleepMs(kPassoManualMs);
        return;
    }
    if (!PodeProcessarEventos()) {
        FClock.sleepMs(std::min(_Ms, kPassoMaxMs));
        return;
    }
    // The timer only wakes the dispatcher; whatever event comes first ends the sleep.
    FDespertador.start(int(std::min(_Ms, kPassoMaxMs)));
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    FDespertador.stop();
}
