/*
 * Derives the design-unit scale from one geometry: a fixed rectangle when set, else the primary
 * screen, else the 1280 x 800 design, which gives scale 1.
 */
#include "ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
QRect gFixed;
}

QRect ScreenMetrics::Geometry()
{
    if (!gFixed.isEmpty())
        return gFixed;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, kDesignWidth, kDesignHeight);
}

double ScreenMetrics::Scale()
{
    const QRect g = Geometry();
    if (g.width() <= 0 || g.height() <= 0)
        return 1.0;
    // At 1920 x 1080 this is min(1.5, 1.35) = 1.35.
    return std::min(double(g.width()) / kDesignWidth, double(g.height()) / kDesignHeight);
}

int ScreenMetrics::U(double _Units)
{
    const int px = int(std::lround(_Units * Scale()));
    return (_Units > 0 && px < 1) ? 1 : px;
}

void ScreenMetrics::SetGeometry(const QRect &_Geometry)
{
    gFixed = _Geometry;
}
