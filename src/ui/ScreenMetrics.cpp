#include "ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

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
    const int width = Geometry().width();
    return width > 0 ? double(width) / kDesignWidth : 1.0;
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
