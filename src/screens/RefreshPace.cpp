/*
 * Grants the first refresh, then one only once kIntervaloMs have passed on the clock since the
 * last one granted.
 */
#include "RefreshPace.h"

#include "Clock.h"

bool RefreshPace::Vez()
{
    const qint64 agora = FClock.nowMs();
    if (!FLivre && agora - FUltimaMs < kIntervaloMs)
        return false;
    FLivre = false;
    FUltimaMs = agora;
    return true;
}
