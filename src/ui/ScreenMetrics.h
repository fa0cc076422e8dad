#pragma once

#include <QRect>

// The screen every form is laid out for. Forms are designed for a 1280 x 800 screen; the
// scale turns design units into pixels. It is the smaller of width / 1280 and height / 800,
// so the design's height always fits (16:9 and small screens included); the spare width goes
// to the layouts, which stretch (title bar, footer and content span the whole screen).
// Taken from the primary screen on first use; tests may fix it.
class ScreenMetrics
{
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 800;

    static QRect Geometry();
    static double Scale();
    // Design units to pixels (rounded, at least 1 for a positive value).
    static int U(double _Units);

    // Fixes the geometry (and so the scale); an empty rectangle goes back to the screen's.
    static void SetGeometry(const QRect &_Geometry);
};
